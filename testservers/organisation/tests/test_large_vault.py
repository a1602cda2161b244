"""A vault whose content runs to megabytes, served in-process to measure what each request holds:
the content is read only by the requests about it, and checking its password challenge does not
copy it."""

import base64
import json
import os
import tempfile
import tracemalloc
import unittest

from tests.org_client import Server, b64, encrypt_with_password, new_user  # puts the shared code on the path

from organisation_server import accounts, admin, crypto, openid, shamir, shared_vaults, vault_data  # noqa: E402,F401
from organisation_server.routes import Context, handle  # noqa: E402
from organisation_server.settings import Settings  # noqa: E402
from organisation_server.store import Store  # noqa: E402
from server_common.testing import Response  # noqa: E402
from server_common.wire import Clock  # noqa: E402

PASSWORD = "correct horse"
CONTENT_BYTES = 3_000_000


def with_large_content(text):
    """The vault text with its last field, the encrypted content, made CONTENT_BYTES long."""
    fields = text.split("-")
    fields[8] = b64(os.urandom(CONTENT_BYTES * 3 // 4))
    return "-".join(fields)


def body_bytes(body):
    return body if isinstance(body, bytes) else b"".join(p if isinstance(p, bytes) else p.encode("ascii") for p in body)


class InProcessServer:
    """The organisation server without HTTP, for the device helpers of org_client."""

    mails = Server.mails
    last_mail = Server.last_mail

    def __init__(self, folder):
        self.context = Context(Store(folder), Settings(), Clock())
        self.context.openid = openid.Provider()
        self.peak = None

    def post(self, endpoint, body, bank="1"):
        raw = json.dumps(body).encode("utf-8")
        tracemalloc.start()
        try:
            reply = handle(self.context, bank, endpoint, raw, "http://127.0.0.1:1")
            pieces = reply.body()  # as the frame sends them
            _, self.peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        return Response(reply.status, body_bytes(pieces))

    def admin(self, name, body=None, method="POST"):
        return json.loads(body_bytes(admin.control(self.context, method, name, body).body()))


class LargeVaultTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.server = InProcessServer(self.folder.name)
        self.device = new_user(self.server, "ada@example.com", PASSWORD)
        stamp = self.device.call("get-vault-data").payload["lastUpdatedAt"]
        self.text = with_large_content(encrypt_with_password("{}", PASSWORD))
        reply = self.device.call("update-vault-data", newEncryptedData=self.text, lastUpdatedAt=stamp,
                                 vaultStats={"nbAccounts": 1}, backups=[])
        self.assertEqual(reply.status, 200, reply)

    def tearDown(self):
        self.server.context.store.close()
        self.folder.cleanup()

    def test_only_the_requests_about_the_content_read_it(self):
        for endpoint, keys in (("url-list", {}), ("get-browser-setup-preference", {}),
                               ("check-user-public-keys", {"sharingPublicKey": "x", "signingPublicKey": "y"})):
            with self.subTest(endpoint=endpoint):
                reply = self.device.call(endpoint, **keys)
                self.assertEqual(reply.status, 200, reply)
                self.assertLess(self.server.peak, CONTENT_BYTES // 2)
        self.assertEqual(self.server.admin("user", {"email": "ada@example.com"})["hasData"], True)
        data = self.device.call("get-vault-data").payload
        self.assertEqual(data["encryptedData"], self.text)
        challenge = self.device.challenges().payload
        self.assertEqual((challenge["dataFormat"], challenge["cpuCost"]), ("formatP003", int(self.text.split("-")[2])))
        self.assertEqual(self.device.authenticate(PASSWORD).status, 200)
        self.assertEqual(self.device.authenticate("wrong").error, "bad_password")

    def test_the_upload_and_the_download_hold_the_content_once(self):
        stamp = self.device.call("get-vault-data").payload["lastUpdatedAt"]
        text = with_large_content(self.text)
        reply = self.device.call("update-vault-data", newEncryptedData=text, lastUpdatedAt=stamp,
                                 vaultStats={"nbAccounts": 2}, backups=[])
        self.assertEqual(reply.status, 200, reply)
        self.assertLess(self.server.peak, CONTENT_BYTES * 3 // 2)
        self.assertEqual(self.device.call("get-vault-data").payload["encryptedData"], text)
        self.assertLess(self.server.peak, CONTENT_BYTES * 3 // 2)

    def test_signing_in_reads_the_password_challenge_alone(self):
        for name, algorithm in (("usual fields", None), ("fields past the text's head", "argon2id13" + "x" * 6000)):
            with self.subTest(name):
                stamp = self.device.call("get-vault-data").payload["lastUpdatedAt"]
                fields = self.text.split("-")
                if algorithm is not None:
                    fields[1] = algorithm
                text = "-".join(fields)
                reply = self.device.call("update-vault-data", newEncryptedData=text, lastUpdatedAt=stamp,
                                         vaultStats={}, backups=[])
                self.assertEqual(reply.status, 200, reply)
                challenge = self.device.challenges().payload
                if algorithm is None:
                    self.assertLess(self.server.peak, CONTENT_BYTES // 2)
                self.assertEqual((challenge["derivationAlgorithm"], challenge["passwordDerivationSalt"],
                                  challenge["passwordChallenge"], challenge["cpuCost"]),
                                 (fields[1], fields[4], fields[5], int(fields[2])))
                self.assertEqual(self.device.authenticate("wrong").error, "bad_password")
                self.assertEqual(self.device.authenticate(PASSWORD).status, 200)
                if algorithm is None:
                    self.assertLess(self.server.peak, CONTENT_BYTES // 2)

    def test_reading_the_password_challenge_does_not_copy_the_content(self):
        tracemalloc.start()
        try:
            challenge = crypto.PasswordChallenge(self.text)
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        self.assertLess(peak, CONTENT_BYTES // 2)
        self.assertEqual(challenge.challenge, self.text.split("-")[5])
        self.assertTrue(challenge.answered_by(base64.b64encode(base64.b64decode(self.text.split("-")[6])).decode()))
        for text in (self.text + "-extra", self.text.replace("-", "", 1), "formatP002" + self.text[10:]):
            with self.subTest(text=text[:40]):
                self.assertFalse(crypto.has_password_challenge(text))


if __name__ == "__main__":
    unittest.main()
