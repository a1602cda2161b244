import base64
import hashlib
import http.client
import json
import secrets
from urllib.parse import parse_qs, urlencode, urlsplit

from tests.org_client import Device, ServerTestCase, new_user, with_backup

PASSWORD = "correct horse"


class PasswordResetTest(ServerTestCase):
    CONFIG = {"banks": [{"id": 1, "publicId": "mail", "name": "By mail"},
                        {"id": 2, "publicId": "admin", "name": "By admin", "passwordReset": "admin"}]}

    def test_reset_by_mail_link(self):
        device = with_backup(new_user(self.server, self.email("amy"), PASSWORD))
        self.assertRefused(device.with_proof("get-password-backup", resetToken="x"), "no_request")
        self.assertEqual(device.with_proof("request-password-reset").payload, {"resetStatus": "mail_sent"})
        token = self.server.last_mail(device.email, "password_reset")
        self.assertRefused(device.with_proof("get-password-backup", resetToken=token + "x"), "bad_token")
        self.assertRefused(device.with_proof("get-password-backup"), "bad_token")
        reply = device.with_proof("get-password-backup", resetToken=token)
        self.assertEqual(reply.payload, {"encryptedPasswordBackup": "sealed-backup"})
        self.assertRefused(device.with_proof("get-password-backup", resetToken=token), "no_request")

    def test_a_reset_link_expires(self):
        device = with_backup(new_user(self.server, self.email("bea"), PASSWORD))
        device.with_proof("request-password-reset")
        token = self.server.last_mail(device.email, "password_reset")
        self.server.control("POST", "clock", {"advanceSeconds": 3601})
        self.assertRefused(device.with_proof("get-password-backup", resetToken=token), "expired")

    def test_reset_after_the_administrator_checked_takes_only_the_token_mailed_then(self):
        device = with_backup(new_user(self.server, self.email("cal"), PASSWORD, bank="admin"))
        self.assertEqual(device.with_proof("request-password-reset").payload, {"resetStatus": "pending_admin_check"})
        self.assertRefused(device.with_proof("get-password-backup", resetToken="x"), "not_admin_authorized")
        self.assertEqual(self.tokens(device), [])
        self.server.admin("authorize-password-reset", {"bank": "admin", "email": device.email,
                                                       "deviceId": device.device_id})
        [token] = self.tokens(device)
        self.assertRefused(device.with_proof("get-password-backup"), "bad_token")
        self.assertRefused(device.with_proof("get-password-backup", resetToken=token + "x"), "bad_token")
        reply = device.with_proof("get-password-backup", resetToken=token)
        self.assertEqual(reply.payload["encryptedPasswordBackup"], "sealed-backup")

    def tokens(self, device):
        return self.server.mails(device.email, "password_reset")

    def test_a_device_without_backup_cannot_ask(self):
        device = new_user(self.server, self.email("dot"), PASSWORD)
        self.assertRefused(device.with_proof("request-password-reset"), "no_password_backup")

    def test_an_expired_challenge_is_replaced_by_a_new_one(self):
        device = with_backup(new_user(self.server, self.email("eda"), PASSWORD))
        first = device.post("request-password-reset")
        self.server.control("POST", "clock", {"advanceSeconds": 301})
        again = device.post("request-password-reset", deviceChallengeResponse=device.sign(first.payload["deviceChallenge"]))
        self.assertEqual(again.status, 403)
        self.assertNotEqual(again.payload["deviceChallenge"], first.payload["deviceChallenge"])


class SingleSignOnTest(ServerTestCase):
    SERVER_ARGS = ("--sso", "--enrolment", "MAIL_SENT", "--password-reset", "mail")

    def get(self, url):
        parts = urlsplit(url)
        connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=10)
        try:
            connection.request("GET", parts.path + ("?" + parts.query if parts.query else ""))
            reply = connection.getresponse()
            return reply.status, dict(reply.getheaders()), reply.read()
        finally:
            connection.close()

    def sign_on(self, email, verifier=None, nonce="n" * 32, **overrides):
        """The app's side of the authorisation-code flow, up to the code; answers (code, state, discovery URL)."""
        [sso] = self.server.post("bank-config", {}).payload["ssoConfigs"]
        status, _, raw = self.get(sso["openid_configuration_url"])
        self.assertEqual(status, 200)
        discovery = json.loads(raw)
        self.verifier = verifier or secrets.token_urlsafe(48)[:64]
        challenge = base64.urlsafe_b64encode(hashlib.sha256(self.verifier.encode()).digest()).decode().rstrip("=")
        params = {"client_id": sso["client_id"], "response_type": "code", "redirect_uri": "tessaly://openidconnect/",
                  "response_mode": "query", "scope": "openid email", "state": "s1", "code_challenge_method": "S256",
                  "code_challenge": challenge, "nonce": nonce, "prompt": "select_account", "login_email": email,
                  **overrides}
        status, headers, _ = self.get(discovery["authorization_endpoint"] + "?" + urlencode(params))
        self.assertEqual(status, 302)
        location = headers["Location"]
        self.assertTrue(location.startswith("tessaly://openidconnect/?"), location)
        return {k: v[0] for k, v in parse_qs(urlsplit(location).query).items()}, sso["openid_configuration_url"]

    def exchange(self, code, discovery, verifier=None, nonce="n" * 32):
        return self.server.post("authenticate-with-openid-auth-code", {
            "openidConfigurationUrl": discovery, "scope": "openid email", "authCode": code,
            "redirectUri": "tessaly://openidconnect/", "codeVerifier": verifier or self.verifier, "nonce": nonce})

    def test_enrolment_with_single_sign_on_skips_the_mail(self):
        email = self.email("fin")
        answer, discovery = self.sign_on(email.upper())
        self.assertEqual(answer["state"], "s1")
        reply = self.exchange(answer["code"], discovery)
        self.assertEqual((reply.status, reply.payload["email"]), (200, email))
        device = Device(self.server, email)
        access = device.request_access(openidSession=reply.payload["openidSession"])
        self.assertEqual(access.payload, {"authorizationStatus": "AUTHORIZED"})
        self.assertEqual(device.challenges().error, "empty_data")
        # The session proves that address only.
        other = Device(self.server, self.email("gia"))
        self.assertRefused(other.request_access(openidSession=reply.payload["openidSession"]), "bad_openid_session")

    def test_failed_exchanges(self):
        answer, discovery = self.sign_on(self.email("hana"))
        cases = [("wrong verifier", dict(verifier="v" * 64)), ("wrong nonce", dict(nonce="m" * 32)),
                 ("another provider", dict(discovery="https://idp.example/.well-known/openid-configuration"))]
        for name, change in cases:
            with self.subTest(name):
                answer, discovery = self.sign_on(self.email("hana"))
                reply = self.exchange(answer["code"], change.get("discovery", discovery), change.get("verifier"),
                                      change.get("nonce", "n" * 32))
                self.assertEqual((reply.status, reply.payload), (200, {"error": "authentication_failed"}))
        answer, discovery = self.sign_on(self.email("hana"))
        self.assertEqual(self.exchange(answer["code"], discovery).status, 200)
        self.assertEqual(self.exchange(answer["code"], discovery).payload, {"error": "authentication_failed"})

    def test_provider_refusals_come_back_as_redirect_errors(self):
        answer, _ = self.sign_on(self.email("ivo"), code_challenge_method="plain")
        self.assertEqual(answer["error"], "invalid_request")
        self.server.control("POST", "config", {"openidError": "access_denied"})
        try:
            answer, _ = self.sign_on(self.email("ivo"))
            self.assertEqual((answer["error"], answer["state"]), ("access_denied", "s1"))
        finally:
            self.server.control("POST", "config", {"openidError": None})

    def test_a_password_reset_through_single_sign_on(self):
        device = with_backup(new_user(self.server, self.email("jade"), PASSWORD))
        answer, discovery = self.sign_on(device.email)
        session = self.exchange(answer["code"], discovery).payload["openidSession"]
        self.assertEqual(device.with_proof("get-password-backup", openidSession=session).payload,
                         {"encryptedPasswordBackup": "sealed-backup"})

    def test_without_an_identity_the_provider_asks_for_one(self):
        [sso] = self.server.post("bank-config", {}).payload["ssoConfigs"]
        status, _, raw = self.get(sso["openid_configuration_url"])
        authorize = json.loads(raw)["authorization_endpoint"]
        status, headers, page = self.get(authorize + "?" + urlencode({
            "client_id": sso["client_id"], "redirect_uri": "tessaly://openidconnect/", "response_type": "code",
            "state": "s", "code_challenge": "c", "code_challenge_method": "S256"}))
        self.assertEqual(status, 200)
        self.assertIn(b'name="login_email"', page)
