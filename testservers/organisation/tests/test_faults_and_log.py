import http.client

from tests.org_client import ServerTestCase, new_user

PASSWORD = "correct horse"


class FaultsAndLogTest(ServerTestCase):
    SERVER_ARGS = ("--fault", "action=error,status=503,endpoint=url-list,times=0")

    def test_a_fault_from_the_command_line_and_at_run_time(self):
        device = new_user(self.server, self.email("ana"), PASSWORD)
        self.assertEqual(device.call("url-list").status, 503)
        self.server.control("DELETE", "faults")
        self.assertEqual(device.call("url-list").status, 200)
        self.server.control("POST", "faults", {"action": "error", "status": 401, "endpoint": "get-vault-data",
                                               "body": {"error": "badDeviceSession"}})
        self.assertEqual([device.call("get-vault-data").status for _ in range(2)], [401, 200])

    def test_a_reply_lost_after_the_change_was_made(self):
        device = new_user(self.server, self.email("ben"), PASSWORD)
        self.server.control("POST", "faults", {"action": "drop", "phase": "after", "endpoint": "create-shared-vault"})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            device.call("create-shared-vault", encryptedData="d", sharedVaultName="n", encryptedSharedVaultKey="k")
        self.assertEqual(len(device.call("get-vault-data").payload["sharedVaults"]), 1)

    def test_the_log_names_requests_and_never_their_secrets(self):
        device = new_user(self.server, self.email("cai"), PASSWORD)
        device.authenticate(PASSWORD)
        log = self.server.stderr_text()
        self.assertIn("POST /1/api2/authenticate 200", log)
        for secret in (device.session, device.email, "formatP003"):
            self.assertNotIn(secret, log)
