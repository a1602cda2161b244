from tests.org_client import ServerTestCase, new_user

STATS = {"nbAccounts": 0}
DETAILS = {"accounts": [{"id": "1", "urls": ["https://a.example"], "name": "A", "login": "me"}], "codes": []}


class SharedVaultTest(ServerTestCase):
    def setUp(self):
        self.owner = new_user(self.server, self.email("owner"))
        self.colleague = new_user(self.server, self.email("colleague"))
        created = self.owner.call("create-shared-vault", encryptedData="k002", sharedVaultName="Team",
                                  encryptedSharedVaultKey="sealed-for-owner")
        self.assertEqual(created.status, 200, created)
        self.id = created.payload["sharedVaultId"]
        self.stamp = created.payload["lastUpdatedAt"]

    def invite(self, level="blind"):
        found = self.owner.call("get-recipient-public-key", emailAddress=self.colleague.email.upper()).payload
        self.assertEqual(found["id"], self.colleague.vault_id())
        reply = self.owner.call("add-recipient-to-shared-vault", sharedVaultId=self.id, recipientId=found["id"],
                                encryptedSharedVaultKey="sealed-for-colleague", accessLevel=level)
        self.assertEqual(reply.status, 200, reply)
        return found["id"]

    def recipients(self, device=None):
        reply = (device or self.owner).call("get-recipients-for-shared-vault", sharedVaultId=self.id)
        return [(r["email"], r["accessLevel"]) for r in reply.payload["recipients"]]

    def rights(self, ids, level, device=None):
        return (device or self.owner).call("update-recipients-rights-on-shared-vault", sharedVaultId=self.id,
                                           recipientIds=ids, updatedAccessLevel=level)

    def update(self, device, stamp):
        return device.call("update-shared-vault-data", sharedVaultId=self.id, newEncryptedData="k002-new",
                           lastUpdatedAt=stamp, vaultStats=STATS, contentDetails=DETAILS)

    def test_invitation_gives_the_colleague_its_own_sealed_key(self):
        self.invite()
        self.assertEqual(self.recipients(), [(self.owner.email, "owner"), (self.colleague.email, "blind")])
        listed = self.colleague.call("get-vault-data").payload["sharedVaults"]
        self.assertEqual([(v["id"], v["name"], v["accessLevel"], v["encryptedKey"]) for v in listed],
                         [(self.id, "Team", "blind", "sealed-for-colleague")])
        seen = self.colleague.call("get-shared-vault-data", sharedVaultId=self.id).payload["sharedVault"]
        self.assertEqual((seen["encryptedData"], seen["lastUpdatedAt"]), ("k002", self.stamp))

    def test_only_owners_and_editors_write_and_stamps_must_be_current(self):
        colleague_id = self.invite()
        self.assertRefused(self.update(self.colleague, self.stamp), "insufficient_rights")
        self.assertEqual(self.rights([colleague_id], "editor").status, 200)
        written = self.update(self.colleague, self.stamp)
        self.assertEqual(written.status, 200, written)
        self.assertRefused(self.update(self.owner, self.stamp), "outdated", 409)
        self.assertEqual(self.update(self.owner, written.payload["lastUpdatedAt"]).status, 200)

    def test_last_owner_rule(self):
        colleague_id = self.invite()
        owner_id = self.owner.vault_id()
        self.assertRefused(self.rights([owner_id], "editor"), "last_owner_error")
        self.assertRefused(self.owner.call("remove-recipients-from-shared-vault", sharedVaultId=self.id,
                                           recipientIds=[owner_id]), "last_owner_error")
        self.assertEqual(self.recipients()[0], (self.owner.email, "owner"))
        # With a second owner, the first may step down or leave.
        self.assertEqual(self.rights([colleague_id], "owner").status, 200)
        self.assertEqual(self.rights([owner_id], "reader").status, 200)
        self.assertEqual(self.recipients(self.colleague), [(self.owner.email, "reader"), (self.colleague.email, "owner")])

    def test_leaving_and_exclusion(self):
        colleague_id = self.invite()
        self.assertRefused(self.colleague.call("remove-recipients-from-shared-vault", sharedVaultId=self.id,
                                               recipientIds=[self.owner.vault_id()]), "insufficient_rights")
        self.assertEqual(self.colleague.call("remove-recipients-from-shared-vault", sharedVaultId=self.id,
                                             recipientIds=[colleague_id]).status, 200)
        self.assertRefused(self.colleague.call("get-shared-vault-data", sharedVaultId=self.id),
                           "shared_vault_access_revoked", 401)
        self.assertEqual(self.colleague.call("get-vault-data").payload["sharedVaults"], [])
        # The last recipient leaving deletes the shared vault.
        self.owner.call("remove-recipients-from-shared-vault", sharedVaultId=self.id, recipientIds=[self.owner.vault_id()])
        self.assertRefused(self.owner.call("get-shared-vault-data", sharedVaultId=self.id),
                           "shared_vault_access_revoked", 401)

    def test_owner_only_management(self):
        self.invite("editor")
        for endpoint, keys in (("rename-shared-vault", {"newName": "X"}), ("delete-shared-vault", {})):
            with self.subTest(endpoint):
                self.assertRefused(self.colleague.call(endpoint, sharedVaultId=self.id, **keys), "insufficient_rights")
        self.assertEqual(self.owner.call("rename-shared-vault", sharedVaultId=self.id, newName="Renamed").status, 200)
        self.assertEqual(self.colleague.call("get-shared-vault-data", sharedVaultId=self.id)
                         .payload["sharedVault"]["name"], "Renamed")
        self.assertEqual(self.owner.call("delete-shared-vault", sharedVaultId=self.id).status, 200)
        self.assertEqual(self.colleague.call("get-vault-data").payload["sharedVaults"], [])

    def test_colleague_search(self):
        first = self.owner.call("get-matching-email-addresses-for-sharing", emailAddressSearch="COLLEAGUE.test_col",
                                searchSession=None)
        self.assertEqual(first.payload["emails"], [self.colleague.email])
        session = first.payload["searchSession"]
        again = self.owner.call("get-matching-email-addresses-for-sharing", emailAddressSearch="%",
                                searchSession=session)
        self.assertEqual(again.payload, {"emails": [], "searchSession": session})
        self.assertRefused(self.owner.call("get-recipient-public-key", emailAddress="nobody@example.com"),
                           "unknown_recipient")
