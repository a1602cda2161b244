import subprocess
import sys
import tempfile

from tests.org_client import SERVER, Device, ServerTestCase, b64, encrypt_with_password, new_user

PASSWORD = "correct horse"
STATS = {"nbAccounts": 1, "nbCodes": 0}


class VaultDataTest(ServerTestCase):
    def update(self, device, stamp, content="{}", password=PASSWORD, backups=()):
        return device.call("update-vault-data", newEncryptedData=encrypt_with_password(content, password),
                           lastUpdatedAt=stamp, vaultStats=STATS, backups=list(backups))

    def test_first_upload_answers_the_organisation_settings(self):
        self.server.admin("bank", {"id": 1, "allowedOffline": False, "defaultAutolockDelay": 300,
                                   "maxAutolockDelay": 900, "allowedToExport": False})
        try:
            device = Device(self.server, self.email("ada")).enrol()
            created = device.create_vault(PASSWORD)
            self.assertEqual({k: created[k] for k in ("allowedOffline", "allowedToExport", "defaultAutolockDelay",
                                                      "maxAutolockDelay")},
                             {"allowedOffline": False, "allowedToExport": False, "defaultAutolockDelay": 300,
                              "maxAutolockDelay": 900})
            data = device.call("get-vault-data").payload
            self.assertEqual(data["lastUpdatedAt"], created["lastUpdatedAt"])
            self.assertEqual((data["allowedOffline"], data["maxAutolockDelay"], data["sharedVaults"]), (False, 900, []))
        finally:
            self.server.admin("bank", {"id": 1, "allowedOffline": True, "defaultAutolockDelay": None,
                                       "maxAutolockDelay": None, "allowedToExport": True})

    def test_a_second_first_upload_is_refused(self):
        device = new_user(self.server, self.email("ben"), PASSWORD)
        challenge = device.challenges().payload
        reply = device.post("add-new-data", newEncryptedData=encrypt_with_password("{}", PASSWORD),
                            sharingPublicKey=b64(bytes(32)), signingPublicKey=b64(bytes(32)), deviceChallengeResponse=device.sign(challenge["deviceChallenge"]),
                            backups=[])
        self.assertRefused(reply, "data_already_exists")

    def test_an_upload_based_on_an_older_stamp_is_outdated(self):
        device = new_user(self.server, self.email("cy"), PASSWORD)
        other = Device(self.server, device.email).enrol()
        other.authenticate(PASSWORD)
        base = device.call("get-vault-data").payload["lastUpdatedAt"]

        first = self.update(device, base, content="mine")
        self.assertEqual(first.status, 200)
        self.assertGreater(first.payload["lastUpdatedAt"], base)
        late = self.update(other, base, content="theirs")
        self.assertRefused(late, "outdated", 409)
        fresh = other.call("get-vault-data").payload
        self.assertEqual(fresh["lastUpdatedAt"], first.payload["lastUpdatedAt"])
        self.assertEqual(self.update(other, fresh["lastUpdatedAt"]).status, 200)

    def test_content_without_a_password_challenge_is_refused(self):
        device = new_user(self.server, self.email("dan"), PASSWORD)
        stamp = device.call("get-vault-data").payload["lastUpdatedAt"]
        text = encrypt_with_password("{}", PASSWORD).split("-")
        text[5] = text[6] = ""
        reply = device.call("update-vault-data", newEncryptedData="-".join(text), lastUpdatedAt=stamp,
                            vaultStats=STATS, backups=[])
        self.assertRefused(reply, "bad_request", 400)

    def test_a_new_master_password_answers_the_next_challenge(self):
        device = new_user(self.server, self.email("eli"), PASSWORD)
        stamp = device.call("get-vault-data").payload["lastUpdatedAt"]
        self.assertEqual(self.update(device, stamp, password="new password").status, 200)
        self.assertEqual(device.authenticate(PASSWORD).error, "bad_password")
        self.assertEqual(device.authenticate("new password").status, 200)

    def test_password_backups_per_device(self):
        device = new_user(self.server, self.email("flo"), PASSWORD)
        self.assertTrue(device.call("get-vault-data").payload["needsPasswordBackup"])
        stamp = device.call("get-vault-data").payload["lastUpdatedAt"]
        backups = [{"deviceId": device.device_id, "encryptedPassword": "sealed"},
                   {"deviceId": "not-a-device-of-this-user", "encryptedPassword": "sealed"}]
        self.assertEqual(self.update(device, stamp, backups=backups).status, 200)
        self.assertFalse(device.call("get-vault-data").payload["needsPasswordBackup"])
        self.assertTrue(device.challenges().payload["hasPasswordBackup"])

    def test_public_keys_are_compared_with_those_of_the_first_upload(self):
        device = new_user(self.server, self.email("gil"), PASSWORD)
        mine = device.call("check-user-public-keys", sharingPublicKey=b64(bytes(device.sharing.public_key)),
                           signingPublicKey=b64(bytes(device.signing.verify_key))).payload
        self.assertEqual(mine, {"matchesSharingPublicKey": True, "matchesSigningPublicKey": True})
        other = device.call("check-user-public-keys", sharingPublicKey=b64(bytes(device.sharing.public_key)),
                            signingPublicKey="B" * 43 + "=").payload
        self.assertEqual(other, {"matchesSharingPublicKey": True, "matchesSigningPublicKey": False})


class OrganisationTest(ServerTestCase):
    CONFIG = {"banks": [
        {"id": 1, "publicId": "acme", "name": "Acme", "urlList": [{"name": "Intranet", "url": "https://intra.acme"}]},
        {"id": 7, "publicId": "moved", "name": "Moved Corp", "newUrl": "https://elsewhere.example/7",
         "preventUpdatePopup": True, "ssoConfigs": [{"openid_configuration_url": "https://idp.example/.well-known/x",
                                                     "client_id": "abc"}], "adminForceSafeBrowserSetup": True},
    ]}

    def test_configuration_by_path(self):
        cases = [("1", {"bankName": "Acme", "newUrl": None, "preventUpdatePopup": False, "ssoConfigs": []}),
                 (None, {"bankName": "Acme", "newUrl": None, "preventUpdatePopup": False, "ssoConfigs": []}),
                 ("acme", {"bankName": "Acme", "newUrl": None, "preventUpdatePopup": False, "ssoConfigs": []}),
                 ("7", {"bankName": "Moved Corp", "newUrl": "https://elsewhere.example/7", "preventUpdatePopup": True,
                        "ssoConfigs": [{"openid_configuration_url": "https://idp.example/.well-known/x",
                                        "client_id": "abc"}]})]
        for bank, expected in cases:
            with self.subTest(bank=bank):
                reply = self.server.post("bank-config", {}, bank=bank)
                self.assertEqual((reply.status, reply.payload), (200, expected))
        self.assertEqual(self.server.post("bank-config", {}, bank="unknown").status, 404)
        self.assertEqual(self.server.request("POST", "/1/api2/no-such-endpoint", {}).status, 404)

    def test_organisations_are_apart(self):
        device = new_user(self.server, self.email("hub"), PASSWORD, bank="acme")
        self.assertEqual(device.call("url-list").payload, {"urlList": [{"name": "Intranet", "url": "https://intra.acme"}]})
        elsewhere = self.server.post("get-vault-data", device.identity(deviceSession=device.session), bank="7")
        self.assertRefused(elsewhere, "badDeviceSession", 401)

    def test_browser_setup_preference(self):
        device = new_user(self.server, self.email("ivy"), PASSWORD, bank="7")
        read = lambda: device.post("get-browser-setup-preference", appVersion="7.5.0").payload  # noqa: E731
        self.assertEqual(read(), {"adminForceSafeBrowserSetup": True, "userUseSafeBrowserSetup": False})
        self.assertEqual(device.call("set-browser-setup-preference", forceUseSafeBrowserSetup=True).status, 200)
        self.assertEqual(read(), {"adminForceSafeBrowserSetup": True, "userUseSafeBrowserSetup": True})
        self.assertRefused(Device(self.server, device.email, bank="7").post("get-browser-setup-preference"),
                           "unknown_device")

    def test_a_bad_configuration_stops_the_start(self):
        for bad in ('{"banks": []}', '{"banks": [{"id": 1, "name": "No public id"}]}',
                    '{"banks": [{"id": 1, "publicId": "a", "name": "A", "deviceEnrolment": "MAYBE"}]}'):
            with self.subTest(bad):
                with tempfile.NamedTemporaryFile("w", suffix=".json") as config, tempfile.TemporaryDirectory() as data:
                    config.write(bad)
                    config.flush()
                    done = subprocess.run([sys.executable, SERVER, "--data", data, "--config", config.name],
                                          capture_output=True, timeout=10)
                self.assertEqual(done.returncode, 2, done.stderr)
