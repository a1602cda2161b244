import base64
import itertools
import json

import nacl.public
import nacl.signing

from tests.org_client import Device, ServerTestCase, b64, challenge_response, encrypt_with_password, new_user

_banks = itertools.count(100)
NEW_PASSWORD = "brand new password"


def statement(change, config_id, signed_at, approved):
    """The approval statement, written as the app writes it."""
    return json.dumps({"configChange": change, "shamirConfigId": config_id, "signedAt": signed_at,
                       "approved": approved}, separators=(",", ":"), ensure_ascii=False)


class ShamirTest(ServerTestCase):
    def setUp(self):
        self.bank = str(next(_banks))
        self.server.admin("bank", {"id": int(self.bank), "publicId": f"org{self.bank}", "name": f"Org {self.bank}"})
        self.user, self.h1, self.h2, self.h3 = (new_user(self.server, self.email(name), bank=self.bank)
                                                for name in ("user", "h1", "h2", "h3"))

    def config(self, holders, min_shares, name="Policy"):
        return self.server.admin("shamir-config", {
            "bank": self.bank, "name": name, "minShares": min_shares, "supportEmail": "help@example.com",
            "creatorEmail": "admin@example.com",
            "holders": [{"email": h.email, "nbShares": n} for h, n in holders]})

    def configs(self, device=None):
        reply = (device or self.user).call("get-shamir-configs")
        self.assertEqual(reply.status, 200, reply)
        return reply.payload

    def back_up(self, config_id, holders):
        """Seals one share per holder share, as the app does, and uploads them."""
        shares = [{"holderId": h.vault_id(), "closedShares": [
            b64(nacl.public.SealedBox(h.sharing.public_key).encrypt(f"share-{h.email}-{i}".encode()))
            for i in range(n)]} for h, n in holders]
        return self.user.call("update-shamir-backup", shamirConfigId=config_id, holderShares=shares)

    def sign(self, holder, config_id, change, approved=True, key=None, signed_at="2026-12-14T10:00:00.123"):
        text = statement(change, config_id, signed_at, approved)
        signature = b64((key or holder.signing).sign(text.encode("utf-8")).signature)
        return holder.call("sign-shamir-config-change", shamirConfigId=config_id, signedAt=signed_at,
                           approved=approved, signature=signature)

    # --- configurations and signatures ---------------------------------------------------------

    def test_configurations_describe_their_holders_and_chain(self):
        first = self.config([(self.h1, 1), (self.h2, 2)], 2)
        second = self.config([(self.h2, 1), (self.h3, 1)], 2, name="Second")
        listed = self.configs()
        self.assertEqual([c["id"] for c in listed], [first["id"], second["id"]])
        seed, change = listed[0], json.loads(listed[1]["change"])
        self.assertIsNone(json.loads(seed["change"])["previousShamirConfig"])
        self.assertEqual(change["previousShamirConfig"], json.loads(seed["change"])["thisShamirConfig"])
        this = change["thisShamirConfig"]
        self.assertEqual((this["configId"], this["configName"], this["createdAt"], this["minShares"]),
                         (second["id"], "Second", listed[1]["createdAt"], 2))
        self.assertLess(seed["createdAt"], listed[1]["createdAt"])
        self.assertEqual([(h["id"], h["nbShares"], h["signingPublicKey"]) for h in seed["holders"]],
                         [(self.h1.vault_id(), 1, b64(bytes(self.h1.signing.verify_key))),
                          (self.h2.vault_id(), 2, b64(bytes(self.h2.signing.verify_key)))])
        self.assertEqual([c["needsUpdate"] for c in listed], [True, True])

    def test_backup_must_match_the_holders(self):
        config = self.config([(self.h1, 1), (self.h2, 2)], 2)
        self.assertRefused(self.back_up(config["id"], [(self.h1, 1), (self.h2, 1)]), "holder_shares_mismatch")
        self.assertRefused(self.back_up(config["id"], [(self.h1, 1)]), "holder_shares_mismatch")
        self.assertEqual(self.back_up(config["id"], [(self.h1, 1), (self.h2, 2)]).status, 200)
        self.assertFalse(self.configs()[0]["needsUpdate"])

    def test_a_holder_signature_is_accepted_and_a_forged_one_refused(self):
        self.config([(self.h1, 1), (self.h2, 1)], 2)
        proposed = self.config([(self.h2, 1), (self.h3, 1)], 1, name="Quotes \" and\nlines")

        to_sign = self.h1.call("retrieve-shamir-config-changes-to-approve").payload
        self.assertEqual(to_sign["allBanksMap"][f"org{self.bank}"], f"Org {self.bank}")
        [entry] = to_sign["changesToBeSigned"]
        history = entry["shamirConfigHistory"]
        self.assertEqual([c["id"] for c in history][-1], proposed["id"])
        self.assertEqual(history[-1]["shareholderEmails"],
                         {str(self.h2.vault_id()): self.h2.email, str(self.h3.vault_id()): self.h3.email})
        change = history[-1]["change"]

        forgeries = [("someone else's key", dict(key=nacl.signing.SigningKey.generate())),
                     ("refusal signed, approval sent", None)]
        for name, forgery in forgeries:
            with self.subTest(name):
                if forgery is None:
                    text = statement(change, proposed["id"], "2026-12-14T10:00:00.123", False)
                    reply = self.h2.call("sign-shamir-config-change", shamirConfigId=proposed["id"],
                                         signedAt="2026-12-14T10:00:00.123", approved=True,
                                         signature=b64(self.h2.signing.sign(text.encode()).signature))
                else:
                    reply = self.sign(self.h2, proposed["id"], change, **forgery)
                self.assertRefused(reply, "bad_signature")

        self.assertEqual(self.sign(self.h1, proposed["id"], change).status, 200)
        self.assertRefused(self.sign(self.h1, proposed["id"], change), "already_signed")
        self.assertRefused(self.sign(self.h3, proposed["id"], change), "not_entitled_to_sign")
        self.assertEqual(self.h1.call("retrieve-shamir-config-changes-to-approve").payload["changesToBeSigned"], [])

        [signature] = self.configs()[1]["changeSignatures"]
        self.assertEqual((signature["holderVaultId"], signature["signedAt"], signature["approved"]),
                         (self.h1.vault_id(), "2026-12-14T10:00:00.123", True))
        self.h1.signing.verify_key.verify(statement(change, proposed["id"], signature["signedAt"], True).encode(),
                                          base64.b64decode(signature["signature"]))

    # --- recovery ------------------------------------------------------------------------------

    def start_recovery(self):
        self.recovery_key = nacl.public.PrivateKey.generate()
        protected = encrypt_with_password(json.dumps({"public": b64(bytes(self.recovery_key.public_key)),
                                                      "private": b64(bytes(self.recovery_key))}), NEW_PASSWORD)
        self.user.authenticate_device_only()
        return self.user.device_call("request-shamir-recovery", publicKey=b64(bytes(self.recovery_key.public_key)),
                                     protectedKeyPair=protected)

    def status(self):
        return self.user.device_call("get-shamir-recovery-status").payload

    def open_shares(self, holder):
        [pending] = holder.call("retrieve-shamir-recoveries-to-approve").payload["pendingRecoveryRequests"]
        opened = [b64(nacl.public.SealedBox(self.recovery_key.public_key).encrypt(
            nacl.public.SealedBox(holder.sharing).decrypt(base64.b64decode(share))))
            for share in pending["closedShares"]]
        reply = holder.call("open-shamir-shares", targetVaultId=pending["userVaultId"],
                            shamirConfigId=pending["shamirConfigId"], openShares=opened)
        self.assertEqual(reply.status, 200, reply)
        return opened

    def test_recovery_from_request_to_finish(self):
        self.user.authenticate_device_only()
        self.assertEqual(self.status(), {"status": "not_setup"})
        config = self.config([(self.h1, 1), (self.h2, 2), (self.h3, 1)], 3)
        self.assertEqual(self.status(), {"status": "no_pending_recovery_request"})
        self.assertRefused(self.start_recovery(), "shamir_config_not_found")
        self.back_up(config["id"], [(self.h1, 1), (self.h2, 2), (self.h3, 1)])

        self.assertEqual(self.start_recovery().status, 200)
        self.assertRefused(self.user.device_call("request-shamir-recovery", publicKey=b64(bytes(32)),
                                                 protectedKeyPair=encrypt_with_password("{}", "x")),
                           "shamir_recovery_already_pending")
        status = self.status()
        self.assertEqual((status["status"], status["supportEmail"]), ("pending", "help@example.com"))
        self.assertAlmostEqual(self.server.seconds_until(status["expiryDate"]), 7 * 86400, delta=10)

        approvals = self.h1.call("retrieve-shamir-recoveries-to-approve").payload
        self.assertTrue(approvals["isShamirTrustedPerson"])
        [request] = approvals["pendingRecoveryRequests"]
        self.assertEqual((request["email"], request["deviceName"], request["shamirConfigId"], len(request["closedShares"])),
                         (self.user.email, "Desk", config["id"], 1))
        self.assertFalse(self.user.call("retrieve-shamir-recoveries-to-approve").payload["isShamirTrustedPerson"])

        opened = self.open_shares(self.h1)
        self.assertEqual(self.status()["status"], "pending")
        self.assertRefused(self.user.call("finish-shamir-recovery"), "recovery_not_ready")
        opened += self.open_shares(self.h2)
        status = self.status()
        self.assertEqual((status["status"], status["openShares"]), ("ready", opened))
        self.assertEqual(self.h3.call("retrieve-shamir-recoveries-to-approve").payload["pendingRecoveryRequests"], [])

        challenge = self.user.device_call("get-shamir-recovery-challenge").payload
        self.assertRefused(self.user.device_call("get-recovery-key-pair",
                                                 passwordChallengeResponse=challenge_response(challenge, "wrong")),
                           "bad_password", 401)
        key = self.user.device_call("get-recovery-key-pair",
                                    passwordChallengeResponse=challenge_response(challenge, NEW_PASSWORD)).payload
        self.assertTrue(key["protectedRecoveryKey"].startswith("formatP003-"))
        self.assertEqual(self.user.call("finish-shamir-recovery").status, 200)
        self.assertEqual(self.status(), {"status": "no_pending_recovery_request"})

    def test_denials_can_make_a_recovery_impossible(self):
        config = self.config([(self.h1, 1), (self.h2, 1)], 2)
        self.back_up(config["id"], [(self.h1, 1), (self.h2, 1)])
        self.start_recovery()
        [request] = self.h2.call("retrieve-shamir-recoveries-to-approve").payload["pendingRecoveryRequests"]
        deny = dict(targetVaultId=request["userVaultId"], shamirConfigId=request["shamirConfigId"])
        self.assertEqual(self.h2.call("deny-shamir-request-approval", **deny).status, 200)
        self.assertRefused(self.h2.call("deny-shamir-request-approval", **deny), "already_answered")
        self.assertEqual(self.status()["status"], "refused")
        self.assertEqual(self.user.device_call("abort-shamir-recovery").status, 200)
        self.assertEqual(self.status(), {"status": "no_pending_recovery_request"})
        self.assertEqual(self.h1.call("retrieve-shamir-recoveries-to-approve").payload["pendingRecoveryRequests"], [])

    def test_devices_with_a_password_backup(self):
        second = Device(self.server, self.user.email, bank=self.bank).enrol()
        second.authenticate("correct horse")
        stamp = second.call("get-vault-data").payload["lastUpdatedAt"]
        second.call("update-vault-data", newEncryptedData=encrypt_with_password("{}", "correct horse"),
                    lastUpdatedAt=stamp, vaultStats={}, backups=[{"deviceId": second.device_id, "encryptedPassword": "s"}])
        self.user.authenticate_device_only()
        devices = self.user.device_call("get-devices-with-backup").payload["devices"]
        self.assertEqual(devices, [{"name": "Desk", "id": second.device_id, "type": "desktop", "osFamily": "windows"}])

    def test_security_alert_reaches_the_organisation(self):
        reply = self.user.call("shamir-security-alert", brokenShamirChain="[]", bankName="Org", bankUrl="http://x/1")
        self.assertEqual(reply.status, 200)
        alerts = self.server.admin("security-alerts", method="GET")["alerts"]
        self.assertIn({"userId": self.user.vault_id(), "brokenShamirChain": "[]", "bankName": "Org",
                       "bankUrl": "http://x/1"}, alerts)
