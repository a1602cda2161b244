from tests.server_process import ServerTestCase, Vault

# Every endpoint that authenticates a vault, with the keys it needs besides the vault's own.
# "sync": vaultSyncId/syncAuthCode, "member": vaultId/vaultAuthCode, "revoke": vaultId/syncAuthCode.
AUTHENTICATED = [
    ("get-perso-vault-events", "sync", {"lastEventIndex": -1}),
    ("update-perso-vault-events", "sync", {"encryptedEventsQueue": [{"tempId": 0, "encryptedData": "x"}],
                                           "encryptedMissingEvents": []}),
    ("update-device-sync-status", "sync", {"lastEventIndex": 0, "missingEventIds": []}),
    ("get-device-sync-statuses", "sync", {}),
    ("revoke-device", "revoke", {"deviceToRevokeIndex": 5}),
    ("create-shared-vault", "member", {}),
    ("get-shared-vault-events", "member", {"lastSharedEventIndex": -1, "sharedVaultId": "sv"}),
    ("update-shared-vault-events", "member", {"sharedVaultId": "sv", "encryptedEventsQueue": [],
                                              "encryptedMissingEvents": []}),
    ("update-shared-vault-device-sync-status", "member", {"sharedVaultId": "sv", "lastEventIndex": 0,
                                                          "missingEventIds": []}),
    ("acknowledge-shared-vault-revocation", "member", {"sharedVaultId": "sv"}),
    ("create-trusted-contact-relationship", "member", {}),
    ("get-contact-messages", "member", {"contactRelationshipId": "r"}),
    ("send-message-to-trusted-contact", "member", {"contactRelationshipId": "r", "encryptedMessage": "m"}),
    ("clean-up-contact-relationship", "member", {"contactRelationshipId": "r"}),
    ("sendEncryptedDataForOneTimeSync", "transfer", {"encryptedData": "d", "syncCode": "c",
                                                     "syncType": "NEW_DEVICE"}),
]


def keys(style, vault_id, code, device):
    if style == "sync":
        return {"vaultSyncId": vault_id, "syncAuthCode": code, "deviceIndex": device}
    if style == "revoke":
        return {"vaultId": vault_id, "syncAuthCode": code, "deviceIndex": device}
    if style == "transfer":
        return {"vaultSyncId": vault_id, "vaultAuthCode": code, "deviceIndex": device}
    return {"vaultId": vault_id, "vaultAuthCode": code, "deviceIndex": device}


class AuthenticationTest(ServerTestCase):
    def test_a_wrong_code_or_an_unknown_vault_is_refused_everywhere(self):
        vault = Vault(self.server)
        for endpoint, style, extra in AUTHENTICATED:
            for vault_id, code in ((vault.id, vault.code + "x"), ("unknown", vault.code)):
                with self.subTest(endpoint=endpoint, vault_id=vault_id):
                    reply = self.server.post(endpoint, {**keys(style, vault_id, code, 1), **extra})
                    self.assertRefused(reply, "unauthorized")
        reply = self.server.post("get-all-perso-vault-events", {"vaultSyncId": vault.id, "syncAuthCode": "nope"})
        self.assertRefused(reply, "unauthorized")
        # Nothing went through: no event stored, no device revoked.
        self.assertEqual(vault.events(), {"events": [], "otherDevicesMissingEventIds": []})
        self.assertEqual(vault.on_device(5).events()["events"], [])

    def test_a_revoked_device_is_refused_everywhere_and_the_others_go_on(self):
        vault = Vault(self.server)
        vault.upload(["a"])
        reply = self.server.post("revoke-device", keys("revoke", vault.id, vault.code, 1) | {"deviceToRevokeIndex": 2})
        self.assertEqual(reply.status, 204)
        for endpoint, style, extra in AUTHENTICATED:
            with self.subTest(endpoint=endpoint):
                reply = self.server.post(endpoint, {**keys(style, vault.id, vault.code, 2), **extra})
                self.assertRefused(reply, "device_revoked")
        self.assertEqual(len(vault.events()["events"]), 1)

    def test_a_device_withdrawing_itself_is_refused_afterwards(self):
        vault = Vault(self.server)
        reply = self.server.post("revoke-device", keys("revoke", vault.id, vault.code, 1) | {"deviceToRevokeIndex": 1})
        self.assertEqual((reply.status, reply.raw), (204, b""))
        self.assertRefused(self.server.post("get-perso-vault-events", vault.sync_keys(lastEventIndex=-1)),
                           "device_revoked")

    def test_the_log_never_holds_auth_codes(self):
        vault = Vault(self.server)
        vault.upload(["secret-event"])
        log = self.server.stderr_text()
        self.assertIn("POST /api2/create-perso-vault 200", log)
        self.assertIn("POST /api2/update-perso-vault-events 200", log)
        self.assertNotIn(vault.code, log)
        self.assertNotIn("secret-event", log)


class AppVersionTest(ServerTestCase):
    SERVER_ARGS = ("--min-app-version", "7.4")

    def test_apps_older_than_the_minimum_are_refused_on_vault_endpoints_only(self):
        vault = Vault(self.server)
        cases = [("7.3.9", "deprecated_app"), ("7.4", None), ("7.4.0+1203", None), ("7.10.0", None)]
        for version, error in cases:
            with self.subTest(version=version):
                reply = self.server.post("get-perso-vault-events", vault.sync_keys(lastEventIndex=-1),
                                         app_version=version)
                self.assertEqual(reply.error, error, reply)
        old = "6.0.0"
        self.assertRefused(self.server.post("create-perso-vault", {"syncAuthCode": "c"}, app_version=old),
                           "deprecated_app")
        self.assertRefused(self.server.post("getOneTimeSyncStatus", {"syncId": "x", "syncCode": "c",
                                                                     "syncType": "NEW_DEVICE"},
                                            prefix="api", app_version=old), "bad_sync_id")
        self.assertEqual(self.server.post("get-app-versions", app_version=old).status, 200)


class RequestFrameTest(ServerTestCase):
    def test_malformed_requests_are_refused(self):
        vault = Vault(self.server)
        cases = [
            ("not JSON", b"{", "bad_request"),
            ("not an object", b"[1]", "bad_request"),
            ("index as text", None, {"lastEventIndex": "3"}),
            ("index as boolean", None, {"lastEventIndex": True}),
            ("missing index", None, {}),
        ]
        for name, raw, extra in cases:
            with self.subTest(name):
                if raw is not None:
                    reply = self.server.request("POST", "/api2/get-perso-vault-events", raw=raw)
                else:
                    body = {"appVersion": "7.5.0", **vault.sync_keys(), **extra}
                    reply = self.server.request("POST", "/api2/get-perso-vault-events", body)
                self.assertEqual((reply.status, reply.error), (400, "bad_request"))

    def test_malformed_events_are_refused_and_none_is_stored(self):
        vault = Vault(self.server)
        good = {"tempId": 0, "encryptedData": "x"}
        cases = [
            ("event not an object", ["x"]), ("event as a list", [[0, "x"]]),
            ("temporary id as text", [{"tempId": "0", "encryptedData": "x"}]),
            ("temporary id as boolean", [{"tempId": False, "encryptedData": "x"}]),
            ("temporary id as number", [{"tempId": 0.0, "encryptedData": "x"}]),
            ("no temporary id", [{"encryptedData": "x"}]),
            ("data as number", [{"tempId": 0, "encryptedData": 1}]), ("no data", [{"tempId": 0}]),
            ("data null", [{"tempId": 0, "encryptedData": None}]),
            ("one bad among good ones", [good, {"tempId": 1, "encryptedData": ["x"]}]),
        ]
        for name, queue in cases:
            for queue_key, missing_key in (("encryptedEventsQueue", "encryptedMissingEvents"),
                                           ("encryptedMissingEvents", "encryptedEventsQueue")):
                with self.subTest(name, key=queue_key):
                    items = queue if queue_key == "encryptedEventsQueue" else [
                        {("eventIndex" if k == "tempId" else k): v for k, v in item.items()} if isinstance(item, dict)
                        else item for item in queue]
                    reply = self.server.post("update-perso-vault-events", vault.sync_keys(**{queue_key: items, missing_key: []}))
                    self.assertEqual((reply.status, reply.error), (400, "bad_request"))
        self.assertEqual(vault.events()["events"], [])

    def test_endpoints_live_under_the_version_the_app_uses(self):
        cases = [
            ("/api/checkIsPro", 200), ("/api2/checkIsPro", 404),
            ("/api2/sendEncryptedDataForOneTimeSync", 400), ("/api/sendEncryptedDataForOneTimeSync", 404),
            ("/api2/get-app-versions", 200), ("/api/get-app-versions", 404),
            ("/api3/get-app-versions", 404), ("/get-app-versions", 404),
        ]
        for path, status in cases:
            with self.subTest(path):
                self.assertEqual(self.server.request("POST", path, {"appVersion": "7.5.0", "proUrl": "u"}).status,
                                 status)

    def test_only_post_is_served(self):
        reply = self.server.request("GET", "/api2/get-app-versions")
        self.assertEqual((reply.status, reply.error), (405, "method_not_allowed"))
