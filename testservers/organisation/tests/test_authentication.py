import base64

from tests.org_client import (Device, ServerTestCase, b64, challenge_response, encrypt_with_password, new_user,
                               with_backup)

PASSWORD = "correct horse"


class EnrolmentTest(ServerTestCase):
    def test_mail_confirmation_then_first_challenge(self):
        device = Device(self.server, self.email("ann"))
        self.assertEqual(device.request_access().payload, {"authorizationStatus": "MAIL_SENT"})
        self.assertRefused(device.challenges(), "other_authorization_status")
        code = self.server.last_mail(device.email, "device_validation")
        self.assertRegex(code, r"^\d{6}$")

        first = device.post("check-device", deviceValidationCode=code)
        self.assertEqual(first.status, 403)
        wrong = device.post("check-device", deviceValidationCode="000000" if code != "000000" else "111111",
                            deviceChallengeResponse=device.sign(first.payload["deviceChallenge"]))
        self.assertRefused(wrong, "bad_code")
        self.assertEqual(device.with_proof("check-device", deviceValidationCode=code).status, 200)

        reply = device.challenges()
        self.assertEqual(reply.status, 200)
        self.assertEqual(reply.error, "empty_data")
        self.assertEqual(len(base64.b64decode(reply.payload["deviceChallenge"])), 32)

    def test_a_code_is_refused_once_expired(self):
        device = Device(self.server, self.email("bob"))
        device.request_access()
        code = self.server.last_mail(device.email, "device_validation")
        self.server.control("POST", "clock", {"advanceSeconds": 901})
        self.assertRefused(device.with_proof("check-device", deviceValidationCode=code), "expired_code")
        # Asking again sends a new code.
        device.request_access()
        renewed = self.server.last_mail(device.email, "device_validation")
        self.assertEqual(device.with_proof("check-device", deviceValidationCode=renewed).status, 200)

    def test_a_challenge_used_by_a_refused_request_answers_no_more(self):
        # A refusal after the device proved itself (a wrong code, a wrong token) rolls its request
        # back; the challenge must stay used, or the same signature would be accepted again.
        reset = with_backup(new_user(self.server, self.email("ron"), PASSWORD))
        reset.with_proof("request-password-reset")
        cases = [
            ("check-device", Device(self.server, self.email("rae")), "bad_code",
             lambda d: {"deviceValidationCode": "000000" if self.code(d) != "000000" else "111111"},
             lambda d: {"deviceValidationCode": self.code(d)}),
            ("get-password-backup", reset, "bad_token", lambda d: {"resetToken": "wrong"},
             lambda d: {"resetToken": self.server.last_mail(d.email, "password_reset")}),
        ]
        for endpoint, device, refusal, wrong, right in cases:
            with self.subTest(endpoint):
                if device is not reset:
                    device.request_access()
                first = device.post(endpoint, **right(device))
                signed = device.sign(first.payload["deviceChallenge"])
                self.assertRefused(device.post(endpoint, deviceChallengeResponse=signed, **wrong(device)), refusal)
                self.assertRefused(device.post(endpoint, deviceChallengeResponse=signed, **right(device)),
                                   "bad_device_challenge_response")
                self.assertEqual(device.with_proof(endpoint, **right(device)).status, 200)

    def code(self, device):
        return self.server.last_mail(device.email, "device_validation")

    def test_check_device_signed_by_another_key_is_refused(self):
        device = Device(self.server, self.email("cid"))
        device.request_access()
        code = self.server.last_mail(device.email, "device_validation")
        first = device.post("check-device", deviceValidationCode=code)
        impostor = Device(self.server, device.email)
        forged = device.post("check-device", deviceValidationCode=code,
                             deviceChallengeResponse=impostor.sign(first.payload["deviceChallenge"]))
        self.assertRefused(forged, "bad_device_challenge_response")
        self.assertRefused(device.challenges(), "other_authorization_status")

    def test_admin_authorisation_of_a_pending_device_mails_the_only_code_it_takes(self):
        self.server.admin("bank", {"id": 1, "deviceEnrolment": "PENDING"})
        try:
            device = Device(self.server, self.email("dee"))
            self.assertEqual(device.request_access().payload, {"authorizationStatus": "PENDING"})
            self.assertRefused(device.challenges(), "pending_admin_authorization")
            self.assertEqual(self.mails(device), [])
            # Before the administrator accepts, no code was mailed and none is taken.
            self.assertRefused(device.with_proof("check-device", deviceValidationCode="123456"), "bad_code")
            self.server.admin("authorize-device", {"email": device.email, "deviceId": device.device_id})
            [code] = self.mails(device)
            self.assertRefused(device.challenges(), "other_authorization_status")
            wrong = "000000" if code != "000000" else "111111"
            self.assertRefused(device.with_proof("check-device", deviceValidationCode=wrong), "bad_code")
            self.assertEqual(device.with_proof("check-device", deviceValidationCode=code).status, 200)
            self.assertEqual(device.challenges().error, "empty_data")
        finally:
            self.server.admin("bank", {"id": 1, "deviceEnrolment": "MAIL_SENT"})

    def mails(self, device):
        return self.server.mails(device.email, "device_validation")

    def test_refused_requests(self):
        self.server.admin("bank", {"id": 2, "publicId": "strict", "name": "Strict Corp",
                                   "allowedEmailDomains": ["strict.example"], "allowedOsFamilies": ["macos"]})
        cases = [("someone@example.com", "windows", "email_address_not_allowed"),
                 ("someone@strict.example", "windows", "os_not_allowed")]
        for email, os_family, error in cases:
            with self.subTest(error=error):
                device = Device(self.server, email, bank="strict")
                reply = device.post("request-device-access", deviceName="D", deviceType="desktop", osFamily=os_family,
                                    osNameAndVersion="X", installType="msi", appVersion="7.5.0",
                                    devicePublicKey=b64(bytes(device.key.verify_key)))
                self.assertRefused(reply, error)
        self.assertEqual(Device(self.server, "ok@strict.example", bank="strict").request_access().status, 403)

    def test_a_deactivated_user_cannot_enrol_a_device(self):
        first = Device(self.server, self.email("eve")).enrol()
        self.server.admin("deactivate-user", {"email": first.email})
        self.assertRefused(Device(self.server, first.email).request_access(), "user_deactivated")


class AuthenticationTest(ServerTestCase):
    def test_the_handshake_gives_a_session_that_reads_the_vault(self):
        device = new_user(self.server, self.email("fay"), PASSWORD)
        device.session = None
        challenge = device.challenges().payload
        self.assertEqual({k: challenge[k] for k in ("dataFormat", "derivationAlgorithm", "hasPasswordBackup")},
                         {"dataFormat": "formatP003", "derivationAlgorithm": "argon2id13", "hasPasswordBackup": False})
        self.assertEqual(device.authenticate(PASSWORD).status, 200)
        self.assertEqual(device.call("get-vault-data").status, 200)

    def test_refused_answers(self):
        device = new_user(self.server, self.email("gus"), PASSWORD)
        impostor = Device(self.server, device.email, device_id=device.device_id)
        cases = [
            ("wrong password", lambda c: (challenge_response(c, "wrong"), device.sign(c["deviceChallenge"])),
             "bad_password"),
            ("empty password answer", lambda c: ("", device.sign(c["deviceChallenge"])), "bad_password"),
            ("another device key", lambda c: (challenge_response(c, PASSWORD), impostor.sign(c["deviceChallenge"])),
             "bad_device_challenge_response"),
            ("signature of something else", lambda c: (challenge_response(c, PASSWORD), b64(device.key.sign(b"x"))),
             "bad_device_challenge_response"),
        ]
        for name, answers, error in cases:
            with self.subTest(name):
                password_answer, device_answer = answers(device.challenges().payload)
                reply = device.post("authenticate", passwordChallengeResponse=password_answer,
                                    deviceChallengeResponse=device_answer)
                self.assertRefused(reply, error)
                self.assertNotIn("deviceSession", reply.payload)

    def test_a_device_challenge_answers_once_and_expires(self):
        device = new_user(self.server, self.email("hal"), PASSWORD)
        challenge = device.challenges().payload
        keys = {"passwordChallengeResponse": challenge_response(challenge, PASSWORD),
                "deviceChallengeResponse": device.sign(challenge["deviceChallenge"])}
        self.assertEqual(device.post("authenticate", **keys).status, 200)
        self.assertRefused(device.post("authenticate", **keys), "bad_device_challenge_response")

        stale = device.challenges().payload
        self.server.control("POST", "clock", {"advanceSeconds": 301})
        self.assertRefused(device.post("authenticate", passwordChallengeResponse=challenge_response(stale, PASSWORD),
                                       deviceChallengeResponse=device.sign(stale["deviceChallenge"])), "expired")

    def test_repeated_wrong_passwords_block_until_the_given_date(self):
        device = new_user(self.server, self.email("ida"), PASSWORD)
        replies = [device.authenticate("wrong") for _ in range(5)]
        self.assertEqual([r.error for r in replies], ["bad_password"] * 4 + ["blocked"])
        retry = replies[-1].payload["nextRetryDate"]
        self.assertAlmostEqual(self.server.seconds_until(retry), 300, delta=5)
        self.assertEqual(device.authenticate(PASSWORD).error, "blocked")
        self.server.control("POST", "clock", {"advanceSeconds": 301})
        self.assertEqual(device.authenticate(PASSWORD).status, 200)

    def test_an_upload_between_challenge_and_answer_never_counts_toward_the_block(self):
        device = new_user(self.server, self.email("ivy"), PASSWORD)
        other = Device(self.server, device.email).enrol()
        other.authenticate(PASSWORD)
        for _ in range(6):
            challenge = device.challenges().payload
            stamp = other.call("get-vault-data").payload["lastUpdatedAt"]
            uploaded = other.call("update-vault-data", newEncryptedData=encrypt_with_password("{}", PASSWORD),
                                  lastUpdatedAt=stamp, vaultStats={}, backups=[])
            self.assertEqual(uploaded.status, 200, uploaded)
            raced = device.post("authenticate", passwordChallengeResponse=challenge_response(challenge, PASSWORD),
                                deviceChallengeResponse=device.sign(challenge["deviceChallenge"]))
            self.assertRefused(raced, "bad_password")
        self.assertEqual(device.authenticate(PASSWORD).status, 200)
        # A wrong password against a challenge that still stands counts as before.
        self.assertEqual([device.authenticate("wrong").error for _ in range(5)], ["bad_password"] * 4 + ["blocked"])

    def test_sessions_expire_and_a_new_sign_in_renews_them(self):
        device = new_user(self.server, self.email("jon"), PASSWORD)
        device.authenticate_device_only()
        self.assertEqual(device.device_call("get-shamir-recovery-status").status, 200)
        self.server.control("POST", "clock", {"advanceSeconds": 3601})
        self.assertRefused(device.call("get-vault-data"), "badDeviceSession", 401)
        self.assertRefused(device.device_call("get-shamir-recovery-status"), "badDeviceSession", 401)
        device.authenticate(PASSWORD)
        self.assertEqual(device.call("get-vault-data").status, 200)
        # A full session serves where a device-only one is asked for, not the other way round.
        device.device_only_session = device.session
        self.assertEqual(device.device_call("get-shamir-recovery-status").status, 200)
        device.authenticate_device_only()
        device.session = device.device_only_session
        self.assertRefused(device.call("get-vault-data"), "badDeviceSession", 401)

    def test_a_session_serves_only_its_own_identity(self):
        device = new_user(self.server, self.email("kim"), PASSWORD)
        other = new_user(self.server, self.email("lou"), PASSWORD)
        borrowed = other.post("get-vault-data", deviceSession=device.session, appVersion="7.5.0")
        self.assertRefused(borrowed, "badDeviceSession", 401)

    def test_disconnect_ends_the_session(self):
        device = new_user(self.server, self.email("max"), PASSWORD)
        self.assertEqual(device.post("disconnect", deviceSession=device.session).status, 200)
        self.assertRefused(device.call("get-vault-data"), "badDeviceSession", 401)


class RevocationTest(ServerTestCase):
    def test_admin_revocation(self):
        device = new_user(self.server, self.email("ned"), PASSWORD)
        self.server.admin("revoke-user", {"email": device.email})
        self.assertRefused(device.call("get-vault-data"), "badDeviceSession", 401)
        self.assertRefused(device.challenges(), "revoked_by_admin")
        self.server.admin("revoke-user", {"email": device.email, "revoked": False})
        self.assertEqual(device.authenticate(PASSWORD).status, 200)

        self.server.admin("revoke-device", {"email": device.email, "deviceId": device.device_id})
        self.assertRefused(device.challenges(), "revoked_by_admin")

    def test_a_signed_in_device_revokes_another(self):
        first = new_user(self.server, self.email("ola"), PASSWORD)
        second = Device(self.server, first.email).enrol()
        self.assertEqual(second.authenticate(PASSWORD).status, 200)
        devices = [d["deviceId"] for d in first.call("get-authorized-devices").payload["devices"]]
        self.assertEqual(devices, [first.device_id, second.device_id])
        self.assertEqual(first.call("revoke-device", deviceToDelete=second.device_id).status, 200)
        self.assertRefused(second.call("get-vault-data"), "badDeviceSession", 401)
        self.assertRefused(second.challenges(), "revoked")
        self.assertRefused(second.with_proof("check-device", deviceValidationCode="1"), "revoked")

    def test_self_revocation_needs_the_device_key(self):
        device = new_user(self.server, self.email("pia"), PASSWORD)
        self.assertRefused(device.post("revoke-device", deviceToDelete="someone-else"), "not_own_device")
        self.assertEqual(device.with_proof("revoke-device", deviceToDelete=device.device_id).status, 200)
        self.assertRefused(device.challenges(), "revoked")
        # Gone already: the app takes 401 as done.
        self.assertEqual(device.post("revoke-device", deviceToDelete=device.device_id).status, 401)

    def test_a_changed_address_is_announced(self):
        device = new_user(self.server, self.email("quinn"), PASSWORD)
        self.server.admin("change-email", {"email": device.email, "newEmail": "Quinn.New@example.com"})
        self.assertEqual(device.challenges().payload, {"newEmailAddress": "quinn.new@example.com"})
        self.assertEqual(device.call("get-vault-data").payload, {"newEmailAddress": "quinn.new@example.com"})
        device.email = "quinn.new@example.com"
        self.assertEqual(device.authenticate(PASSWORD).status, 200)


class DeviceListTest(ServerTestCase):
    def test_metadata_update_and_rename(self):
        device = new_user(self.server, self.email("rae"), PASSWORD)
        first = device.post("update-device-metadata", deviceName="Laptop", deviceType="laptop", osFamily="windows",
                            osNameAndVersion="Windows 12", installType="store", appVersion="7.6.0",
                            deviceChallengeResponse=None)
        self.assertEqual(first.status, 403)
        signed = device.post("update-device-metadata", deviceName="Laptop", deviceType="laptop", osFamily="windows",
                             osNameAndVersion="Windows 12", installType="store", appVersion="7.6.0",
                             deviceChallengeResponse=device.sign(first.payload["deviceChallenge"]))
        self.assertEqual(signed.status, 200)
        self.assertEqual(device.call("rename-device", deviceToRename=device.device_id, newName="Work laptop").status, 200)
        [listed] = device.call("get-authorized-devices").payload["devices"]
        self.assertEqual({k: listed[k] for k in ("deviceName", "deviceType", "osNameAndVersion", "installType",
                                                 "appVersion")},
                         {"deviceName": "Work laptop", "deviceType": "laptop", "osNameAndVersion": "Windows 12",
                          "installType": "store", "appVersion": "7.6.0"})
        self.assertRefused(device.call("rename-device", deviceToRename="unknown", newName="X"), "unknown_device")
        # The administrator sees the same description.
        [seen] = self.server.admin("user", {"email": device.email})["devices"]
        self.assertEqual({k: seen[k] for k in ("deviceName", "deviceType", "osNameAndVersion", "installType", "appVersion")},
                         {"deviceName": "Work laptop", "deviceType": "laptop", "osNameAndVersion": "Windows 12",
                          "installType": "store", "appVersion": "7.6.0"})

    def test_metadata_of_a_revoked_device(self):
        device = new_user(self.server, self.email("sal"), PASSWORD)
        self.server.admin("revoke-device", {"email": device.email, "deviceId": device.device_id})
        reply = device.post("update-device-metadata", deviceName="D", deviceType="d", osFamily="windows",
                            osNameAndVersion="W", installType="msi", appVersion="7.5.0", deviceChallengeResponse=None)
        self.assertRefused(reply, "device_deleted")
