from tests.org_client import ServerTestCase, new_user  # also puts the shared server modules on the path

from organisation_server import accounts, openid, shamir, shared_vaults, vault_data  # noqa: F401,I100 (they register)
from organisation_server.routes import _ROUTES  # noqa: I100


class MalformedRequestTest(ServerTestCase):
    def test_every_endpoint_refuses_what_it_cannot_read(self):
        device = new_user(self.server, self.email("mal"))
        identity = device.identity(deviceSession=device.session, deviceOnlySession=device.session)
        bodies = [b"", b"[]", b"not json", b'{"userEmail": 5, "deviceId": []}', b"{}",
                  ('{"userEmail": "%s", "deviceId": "%s", "deviceSession": "%s", "deviceOnlySession": "%s", '
                   '"sharedVaultId": "1", "shamirConfigId": null, "recipientIds": [true], "backups": {}, '
                   '"deviceChallengeResponse": "!!", "holderShares": [1], "openShares": 3}'
                   % (identity["userEmail"], identity["deviceId"], device.session, device.session)).encode()]
        for name in sorted(_ROUTES):
            for raw in bodies:
                with self.subTest(endpoint=name, body=raw[:40]):
                    reply = self.server.request("POST", f"/1/api2/{name}", raw=raw)
                    self.assertLess(reply.status, 500, reply)
                    self.assertNotEqual(reply.status, 404, reply)
