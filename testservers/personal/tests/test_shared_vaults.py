from tests.server_process import ServerTestCase, Vault, befriend


class SharedVaultTest(ServerTestCase):
    def setUp(self):
        self.owner = Vault(self.server)
        self.friend = Vault(self.server)
        self.relationship = befriend(self.owner, self.friend)
        reply = self.server.post("create-shared-vault", self.owner.member_keys())
        self.assertEqual(reply.status, 200)
        self.shared_id = reply.payload["sharedVaultId"]

    def call(self, vault, endpoint, **extra):
        return self.server.post(endpoint, vault.member_keys(sharedVaultId=self.shared_id, **extra))

    def upload(self, vault, datas, missing=()):
        return self.call(vault, "update-shared-vault-events",
                         encryptedEventsQueue=[{"tempId": i, "encryptedData": d} for i, d in enumerate(datas)],
                         encryptedMissingEvents=[{"eventIndex": i, "encryptedData": d} for i, d in missing])

    def events(self, vault, last_index=-1):
        return self.call(vault, "get-shared-vault-events", lastSharedEventIndex=last_index)

    def invite(self, vault, relationship, events=()):
        return self.call(vault, "invite-contact-to-shared-vault", contactRelationshipId=relationship,
                         allVaultEvents=[{"eventIndex": i, "encryptedData": d} for i, d in events])

    def test_an_invited_contact_reads_and_writes_the_shared_log(self):
        self.assertEqual(self.upload(self.owner, ["s0", "s1"]).payload, {"insertedEventIdsMap": {"0": 0, "1": 1}})
        self.assertRefused(self.events(self.friend), "shared_vault_access_revoked")
        reply = self.invite(self.owner, self.relationship, [(0, "s0-again"), (1, "s1-again"), (2, "s2")])
        self.assertEqual((reply.status, reply.raw), (204, b""))
        # Copies the server already holds stay; what it lacked is stored.
        self.assertEqual([e["encryptedData"] for e in self.events(self.friend).payload["events"]],
                         ["s0", "s1", "s2"])
        self.assertEqual(self.upload(self.friend, ["f"]).payload, {"insertedEventIdsMap": {"0": 3}})
        self.assertEqual([e["eventIndex"] for e in self.events(self.owner, 2).payload["events"]], [3])

    def test_missing_events_are_shared_between_the_recipients_devices(self):
        self.invite(self.owner, self.relationship)
        self.upload(self.owner, ["s0", "s1"])
        self.events(self.friend)
        reply = self.call(self.friend, "update-shared-vault-device-sync-status", lastEventIndex=1,
                          missingEventIds=[0])
        self.assertEqual(reply.status, 204)
        self.assertEqual(self.events(self.owner, 1).payload["otherDevicesMissingEventIds"], [0])
        # The personal vault's own log knows nothing of it.
        self.assertEqual(self.owner.events()["otherDevicesMissingEventIds"], [])

    def test_an_invitation_needs_an_accepted_relationship_and_a_recipient_inviter(self):
        pending = self.server.post("create-trusted-contact-relationship",
                                   self.owner.member_keys()).payload["contactRelationshipId"]
        self.assertRefused(self.invite(self.owner, pending), "pending_invitation")
        self.assertRefused(self.invite(self.owner, "unknown"), "contact_relationship_revoked")
        self.assertRefused(self.invite(self.friend, self.relationship), "shared_vault_access_revoked")
        self.friend.contact_call("revoke-contact-relationship", self.relationship)
        self.assertRefused(self.invite(self.owner, self.relationship), "contact_relationship_revoked")

    def test_a_removed_recipient_is_refused_until_it_acknowledges(self):
        self.invite(self.owner, self.relationship)
        reply = self.call(self.owner, "remove-recipient-from-shared-vault", recipientVaultId=self.friend.id)
        self.assertEqual(reply.status, 204)
        self.assertRefused(self.events(self.friend), "shared_vault_access_revoked")
        self.assertRefused(self.upload(self.friend, ["late"]), "shared_vault_access_revoked")
        self.assertEqual(self.call(self.friend, "acknowledge-shared-vault-revocation").status, 204)
        self.assertRefused(self.events(self.friend), "shared_vault_access_revoked")
        self.assertEqual(self.events(self.owner).status, 200)

    def test_a_shared_vault_without_recipients_is_gone(self):
        self.invite(self.owner, self.relationship)
        self.upload(self.owner, ["s0"])
        for recipient in (self.friend, self.owner):
            reply = self.call(self.owner, "remove-recipient-from-shared-vault", recipientVaultId=recipient.id)
            self.assertEqual(reply.status, 204)
        self.assertRefused(self.events(self.owner), "shared_vault_missing_error")
        self.assertRefused(self.events(self.friend), "shared_vault_missing_error")
        self.assertEqual(self.call(self.friend, "acknowledge-shared-vault-revocation").status, 204)
