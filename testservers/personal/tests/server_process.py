"""Starts the server as a subprocess on a free port with a temporary data folder."""

import os
import secrets
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, os.pardir, "common"))

from server_common import testing  # noqa: E402

SERVER = os.path.join(ROOT, "server.py")
APP_VERSION = "7.5.0"


class ServerProcess(testing.ServerProcess):
    def __init__(self, *args, config=None):
        super().__init__(SERVER, *args, config=config)

    def post(self, endpoint, keys=None, prefix="api2", app_version=APP_VERSION):
        body = {"appVersion": app_version}
        body.update(keys or {})
        return self.request("POST", f"/{prefix}/{endpoint}", body)


class Vault:
    """A personal vault registered on the server, seen from one of its devices."""

    def __init__(self, server, device=1):
        self.server = server
        self.code = secrets.token_urlsafe(16)
        reply = server.post("create-perso-vault", {"syncAuthCode": self.code})
        assert reply.status == 200, reply
        self.id = reply.payload["vaultSyncId"]
        self.device = device

    def on_device(self, device):
        other = object.__new__(Vault)
        other.__dict__.update(self.__dict__, device=device)
        return other

    def sync_keys(self, **extra):
        return {"vaultSyncId": self.id, "syncAuthCode": self.code, "deviceIndex": self.device, **extra}

    def member_keys(self, **extra):
        return {"vaultId": self.id, "vaultAuthCode": self.code, "deviceIndex": self.device, **extra}

    def upload(self, datas, missing=()):
        reply = self.server.post("update-perso-vault-events", self.sync_keys(
            encryptedEventsQueue=[{"tempId": i, "encryptedData": d} for i, d in enumerate(datas)],
            encryptedMissingEvents=[{"eventIndex": i, "encryptedData": d} for i, d in missing]))
        assert reply.status == 200, reply
        return reply.payload["insertedEventIdsMap"]

    def events(self, last_index=-1):
        reply = self.server.post("get-perso-vault-events", self.sync_keys(lastEventIndex=last_index))
        assert reply.status == 200, reply
        return reply.payload

    def report(self, last_index, missing):
        reply = self.server.post("update-device-sync-status",
                                 self.sync_keys(lastEventIndex=last_index, missingEventIds=list(missing)))
        assert reply.status == 204, reply

    def contact_call(self, endpoint, relationship_id, **extra):
        return self.server.post(endpoint, self.member_keys(contactRelationshipId=relationship_id, **extra))


def befriend(inviter, invitee):
    """Runs the trusted-contact handshake; answers the relationship identifier."""
    server = inviter.server
    relationship_id = server.post("create-trusted-contact-relationship",
                                  inviter.member_keys()).payload["contactRelationshipId"]
    invitation = server.post("generate-contact-invitation", inviter.member_keys(
        encryptedContactData="sealed", invitationAuthCode="P1P1P1P1", contactRelationshipId=relationship_id))
    fetched = server.post("get-contact-invitation-data", invitee.member_keys(
        invitationId=invitation.payload["invitationId"], invitationAuthCode="P1P1P1P1"))
    assert fetched.status == 200, fetched
    bound = invitee.contact_call("get-contact-vault-id", relationship_id)
    assert bound.payload == {"contactVaultId": inviter.id}, bound
    return relationship_id


class ServerTestCase(testing.ServerTestCase):
    """One server for the whole class; each test makes vaults of its own."""

    SERVER_CLASS = ServerProcess

    def assertRefused(self, reply, error):
        self.assertEqual(reply.error, error, reply)
        self.assertFalse(200 <= reply.status < 300, reply)
