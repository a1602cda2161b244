from tests.server_process import ServerTestCase, Vault, befriend


class InvitationTest(ServerTestCase):
    def setUp(self):
        self.inviter = Vault(self.server)
        self.invitee = Vault(self.server)
        reply = self.server.post("create-trusted-contact-relationship", self.inviter.member_keys())
        self.assertEqual(reply.status, 200)
        self.relationship = reply.payload["contactRelationshipId"]

    def invite(self, code="firstPrt"):
        reply = self.server.post("generate-contact-invitation", self.inviter.member_keys(
            encryptedContactData="sealed-contact-data", invitationAuthCode=code,
            contactRelationshipId=self.relationship))
        self.assertEqual(reply.status, 200, reply)
        return reply.payload

    def fetch(self, vault, invitation_id, code="firstPrt"):
        return self.server.post("get-contact-invitation-data", vault.member_keys(
            invitationId=invitation_id, invitationAuthCode=code))

    def test_the_handshake_binds_both_vaults(self):
        invitation = self.invite()
        self.assertEqual(list(invitation), ["invitationId", "expirationDate"])
        self.assertRegex(invitation["invitationId"], "^[0-9a-f]{8}$")
        self.assertGreater(self.server.seconds_until(invitation["expirationDate"]), 0)
        self.assertRefused(self.inviter.contact_call("get-contact-vault-id", self.relationship), "pending_invitation")
        self.assertRefused(self.fetch(self.inviter, invitation["invitationId"]), "cannot_self_accept_invitation")
        self.assertRefused(self.fetch(self.invitee, invitation["invitationId"], code="wrongPrt"), "bad_sync_id")
        self.assertRefused(self.fetch(self.invitee, "unknown"), "bad_sync_id")
        reply = self.fetch(self.invitee, invitation["invitationId"])
        self.assertEqual(reply.payload, {"encryptedContactData": "sealed-contact-data"})
        # The same vault may fetch again (a mistyped second part); another vault may not.
        self.assertEqual(self.fetch(self.invitee, invitation["invitationId"]).status, 200)
        self.assertRefused(self.fetch(Vault(self.server), invitation["invitationId"]), "bad_sync_id")
        self.assertEqual(self.invitee.contact_call("get-contact-vault-id", self.relationship).payload,
                         {"contactVaultId": self.inviter.id})
        self.assertEqual(self.inviter.contact_call("get-contact-vault-id", self.relationship).payload,
                         {"contactVaultId": self.invitee.id})

    def test_a_vault_that_fetched_no_invitation_cannot_bind(self):
        self.invite()
        self.assertRefused(self.invitee.contact_call("get-contact-vault-id", self.relationship), "revoked")
        self.assertRefused(self.inviter.contact_call("get-contact-vault-id", self.relationship), "pending_invitation")

    def test_a_new_invitation_for_the_same_relationship(self):
        first = self.invite("firstPrt")
        second = self.invite("otherPrt")
        self.assertNotEqual(first["invitationId"], second["invitationId"])
        self.assertEqual(self.fetch(self.invitee, second["invitationId"], "otherPrt").status, 200)
        self.assertEqual(self.invitee.contact_call("get-contact-vault-id", self.relationship).status, 200)

    def test_an_invitation_expires(self):
        invitation = self.invite()
        self.server.control("POST", "clock", {"advanceSeconds": 86400})
        self.assertRefused(self.fetch(self.invitee, invitation["invitationId"]), "bad_sync_id")

    def test_a_withdrawn_invitation_is_unknown(self):
        invitation = self.invite()
        self.assertEqual(self.inviter.contact_call("revoke-contact-relationship", self.relationship).status, 204)
        self.assertRefused(self.fetch(self.invitee, invitation["invitationId"]), "bad_sync_id")


class InvitationLifetimeTest(ServerTestCase):
    SERVER_ARGS = ("--invitation-lifetime", "120")

    def test_the_lifetime_is_configurable(self):
        inviter = Vault(self.server)
        relationship = self.server.post("create-trusted-contact-relationship",
                                        inviter.member_keys()).payload["contactRelationshipId"]
        reply = self.server.post("generate-contact-invitation", inviter.member_keys(
            encryptedContactData="d", invitationAuthCode="c", contactRelationshipId=relationship))
        self.assertAlmostEqual(self.server.seconds_until(reply.payload["expirationDate"]), 120, delta=5)


class RelationshipTest(ServerTestCase):
    def setUp(self):
        self.alice = Vault(self.server)
        self.bob = Vault(self.server)
        self.relationship = befriend(self.alice, self.bob)

    def send(self, sender, text):
        reply = sender.contact_call("send-message-to-trusted-contact", self.relationship, encryptedMessage=text)
        self.assertEqual((reply.status, reply.raw), (204, b""))

    def messages(self, vault):
        reply = vault.contact_call("get-contact-messages", self.relationship)
        self.assertEqual(reply.status, 200, reply)
        return reply.payload["messages"]

    def test_messages_reach_the_other_side_and_clean_up_keeps_unread_ones(self):
        self.send(self.alice, "m1")
        self.send(self.alice, "m2")
        self.send(self.bob, "to-alice")
        self.assertEqual(self.messages(self.bob), ["m1", "m2"])
        self.send(self.alice, "m3")
        self.assertEqual(self.bob.contact_call("clean-up-contact-messages", self.relationship).status, 204)
        self.assertEqual(self.messages(self.bob), ["m3"])
        self.assertEqual(self.messages(self.alice), ["to-alice"])

    def test_messages_sent_before_acceptance_wait_for_the_invitee(self):
        carol = Vault(self.server)
        relationship = self.server.post("create-trusted-contact-relationship",
                                        self.alice.member_keys()).payload["contactRelationshipId"]
        reply = self.alice.contact_call("send-message-to-trusted-contact", relationship, encryptedMessage="early")
        self.assertEqual(reply.status, 204)
        self.assertRefused(self.alice.contact_call("get-contact-messages", relationship), "pending_invitation")
        befriended = self.server.post("generate-contact-invitation", self.alice.member_keys(
            encryptedContactData="d", invitationAuthCode="c", contactRelationshipId=relationship))
        self.server.post("get-contact-invitation-data", carol.member_keys(
            invitationId=befriended.payload["invitationId"], invitationAuthCode="c"))
        carol.contact_call("get-contact-vault-id", relationship)
        self.assertEqual(carol.contact_call("get-contact-messages", relationship).payload, {"messages": ["early"]})

    def test_data_backups_are_kept_for_the_other_side(self):
        def backups(vault):
            return vault.contact_call("get-contact-data-backups", self.relationship).payload

        self.assertEqual(backups(self.bob), {"backups": None})
        for blob in ("blob-1", "blob-2"):
            reply = self.alice.contact_call("entrust-contact-with-data-backups", self.relationship,
                                            encryptedDeviceBackups=blob)
            self.assertEqual(reply.status, 204)
        self.assertEqual(backups(self.bob), {"backups": "blob-2"})
        self.assertEqual(backups(self.alice), {"backups": None})
        reply = self.alice.contact_call("stop-trusting-contact-with-data-backups", self.relationship)
        self.assertEqual(reply.status, 204)
        self.assertEqual(backups(self.bob), {"backups": None})

    def test_backups_need_an_accepted_relationship(self):
        relationship = self.server.post("create-trusted-contact-relationship",
                                        self.alice.member_keys()).payload["contactRelationshipId"]
        for endpoint, extra in (("entrust-contact-with-data-backups", {"encryptedDeviceBackups": "b"}),
                                ("get-contact-data-backups", {}),
                                ("stop-trusting-contact-with-data-backups", {})):
            with self.subTest(endpoint):
                self.assertRefused(self.alice.contact_call(endpoint, relationship, **extra), "pending_invitation")

    def test_after_a_revocation_the_other_side_is_told_and_cleans_up(self):
        self.send(self.alice, "m1")
        self.alice.contact_call("entrust-contact-with-data-backups", self.relationship, encryptedDeviceBackups="b")
        self.assertEqual(self.alice.contact_call("revoke-contact-relationship", self.relationship).status, 204)
        for endpoint, extra in (("get-contact-vault-id", {}), ("get-contact-messages", {}),
                                ("send-message-to-trusted-contact", {"encryptedMessage": "m"}),
                                ("clean-up-contact-messages", {}), ("get-contact-data-backups", {}),
                                ("entrust-contact-with-data-backups", {"encryptedDeviceBackups": "b"})):
            with self.subTest(endpoint):
                self.assertRefused(self.bob.contact_call(endpoint, self.relationship, **extra), "revoked")
        self.assertEqual(self.bob.contact_call("clean-up-contact-relationship", self.relationship).status, 204)
        # Gone for good: still "revoked" for a late device, and revoking again is no error.
        self.assertRefused(self.bob.contact_call("get-contact-messages", self.relationship), "revoked")
        self.assertEqual(self.alice.contact_call("revoke-contact-relationship", self.relationship).status, 204)

    def test_a_stranger_cannot_use_or_end_a_relationship(self):
        mallory = Vault(self.server)
        self.assertRefused(mallory.contact_call("get-contact-messages", self.relationship), "revoked")
        self.assertRefused(mallory.contact_call("revoke-contact-relationship", self.relationship), "revoked")
        self.assertEqual(mallory.contact_call("clean-up-contact-relationship", self.relationship).status, 204)
        self.assertEqual(self.bob.contact_call("get-contact-vault-id", self.relationship).payload,
                         {"contactVaultId": self.alice.id})
