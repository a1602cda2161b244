from tests.server_process import ServerTestCase, Vault


class OneTimeTransferTest(ServerTestCase):
    SERVER_ARGS = ("--transfer-lifetime", "300")

    def setUp(self):
        self.vault = Vault(self.server)

    def publish(self, data="payload", code="P1code00", sync_type="NEW_DEVICE"):
        reply = self.server.post("sendEncryptedDataForOneTimeSync", {
            "encryptedData": data, "syncCode": code, "syncType": sync_type,
            "vaultSyncId": self.vault.id, "vaultAuthCode": self.vault.code, "deviceIndex": 1})
        self.assertEqual(reply.status, 201, reply)
        return reply.payload

    def fetch(self, sync_id, code="P1code00", sync_type="NEW_DEVICE"):
        return self.server.post("getEncryptedDataForOneTimeSync",
                                {"syncId": sync_id, "syncCode": code, "syncType": sync_type}, prefix="api")

    def status(self, sync_id, code="P1code00"):
        return self.server.post("getOneTimeSyncStatus",
                                {"syncId": sync_id, "syncCode": code, "syncType": "NEW_DEVICE"}, prefix="api")

    def test_publication_gives_an_identifier_without_dash_and_the_configured_expiry(self):
        published = self.publish()
        self.assertEqual(list(published), ["syncId", "expirationDate"])
        self.assertNotIn("-", published["syncId"])
        self.assertAlmostEqual(self.server.seconds_until(published["expirationDate"]), 300, delta=5)

    def test_a_transfer_is_read_once(self):
        sync_id = self.publish()["syncId"]
        self.assertEqual(self.status(sync_id).payload, {"syncStatus": "PENDING"})
        self.assertEqual(self.fetch(sync_id).payload, {"data": "payload"})
        self.assertRefused(self.fetch(sync_id), "already_consumed")
        self.assertEqual(self.status(sync_id).payload, {"syncStatus": "COMPLETE"})

    def test_wrong_identifier_code_or_type(self):
        sync_id = self.publish(sync_type="DATA_RECOVERY")
        sync_id = sync_id["syncId"]
        self.assertRefused(self.fetch("unknown", sync_type="DATA_RECOVERY"), "bad_sync_id")
        self.assertRefused(self.fetch(sync_id, sync_type="NEW_DEVICE"), "bad_sync_id")
        self.assertRefused(self.fetch(sync_id, code="P1code01", sync_type="DATA_RECOVERY"), "bad_sync_code")
        # A wrong attempt does not use the transfer up.
        self.assertEqual(self.fetch(sync_id, sync_type="DATA_RECOVERY").payload, {"data": "payload"})

    def test_a_transfer_expires(self):
        sync_id = self.publish()["syncId"]
        self.server.control("POST", "clock", {"advanceSeconds": 301})
        self.assertEqual(self.status(sync_id).payload, {"syncStatus": "EXPIRED"})
        self.assertRefused(self.fetch(sync_id), "expired")

    def test_a_cancelled_transfer_is_gone(self):
        sync_id = self.publish()["syncId"]
        cancel = {"syncId": sync_id, "syncCode": "wrong", "syncType": "NEW_DEVICE"}
        self.assertRefused(self.server.post("cancelOneTimeSync", cancel, prefix="api"), "bad_sync_code")
        reply = self.server.post("cancelOneTimeSync", {**cancel, "syncCode": "P1code00"}, prefix="api")
        self.assertEqual((reply.status, reply.raw), (204, b""))
        self.assertRefused(self.fetch(sync_id), "bad_sync_id")
        self.assertRefused(self.status(sync_id), "bad_sync_id")

    def test_publication_refusals_are_never_a_201(self):
        cases = [
            ("unknown type", {"syncType": "PAIRING"}),
            ("wrong auth code", {"vaultAuthCode": "nope"}),
            ("empty code", {"syncCode": ""}),
        ]
        for name, change in cases:
            with self.subTest(name):
                body = {"encryptedData": "d", "syncCode": "c", "syncType": "NEW_DEVICE",
                        "vaultSyncId": self.vault.id, "vaultAuthCode": self.vault.code, "deviceIndex": 1, **change}
                self.assertNotEqual(self.server.post("sendEncryptedDataForOneTimeSync", body).status, 201)
