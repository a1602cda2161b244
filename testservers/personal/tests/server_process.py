"""Starts the server as a subprocess on a free port with a temporary data folder."""

import http.client
import json
import os
import secrets
import select
import subprocess
import sys
import tempfile
import unittest
from datetime import datetime

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "server.py")
APP_VERSION = "7.5.0"


class Response:
    def __init__(self, status, raw):
        self.status = status
        self.raw = raw
        try:
            self.payload = json.loads(raw) if raw else None
        except ValueError:
            self.payload = None  # an injected page

    @property
    def error(self):
        return self.payload.get("error") if isinstance(self.payload, dict) else None

    def __repr__(self):
        return f"Response({self.status}, {self.raw!r})"


class ServerProcess:
    def __init__(self, *args, config=None):
        self._folder = tempfile.TemporaryDirectory()
        argv = [sys.executable, SERVER, "--port", "0", "--data", os.path.join(self._folder.name, "data"), *args]
        if config is not None:
            path = os.path.join(self._folder.name, "config.json")
            with open(path, "w", encoding="utf-8") as stream:
                json.dump(config, stream)
            argv += ["--config", path]
        self._stderr_path = os.path.join(self._folder.name, "stderr.log")
        self._stderr = open(self._stderr_path, "wb")
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=self._stderr)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        line = self.process.stdout.readline() if ready else b""
        if not line.strip():
            self.stop()
            raise RuntimeError("the server did not start")
        self.port = int(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process.stdout.close()
        self._stderr.close()
        self._folder.cleanup()

    def stderr_text(self):
        with open(self._stderr_path, encoding="utf-8") as stream:
            return stream.read()

    def request(self, method, path, body=None, raw=None, timeout=10):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            data = raw if raw is not None else (None if body is None else json.dumps(body).encode("utf-8"))
            connection.request(method, path, body=data, headers={"Content-Type": "application/json"})
            reply = connection.getresponse()
            return Response(reply.status, reply.read())
        finally:
            connection.close()

    def post(self, endpoint, keys=None, prefix="api2", app_version=APP_VERSION):
        body = {"appVersion": app_version}
        body.update(keys or {})
        return self.request("POST", f"/{prefix}/{endpoint}", body)

    def control(self, method, name, body=None):
        return self.request(method, f"/__test__/{name}", body)

    def seconds_until(self, iso_date):
        """Seconds from the server's clock, which tests may have moved on, to the given date."""
        now = self.control("POST", "clock", {"advanceSeconds": 0}).payload["now"]
        return (datetime.fromisoformat(iso_date) - datetime.fromisoformat(now)).total_seconds()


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


class ServerTestCase(unittest.TestCase):
    """One server for the whole class; each test makes vaults of its own."""

    SERVER_ARGS = ()
    CONFIG = None

    @classmethod
    def setUpClass(cls):
        cls.server = ServerProcess(*cls.SERVER_ARGS, config=cls.CONFIG)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def tearDown(self):
        self.server.control("DELETE", "faults")

    def assertRefused(self, reply, error):
        self.assertEqual(reply.error, error, reply)
        self.assertFalse(200 <= reply.status < 300, reply)
