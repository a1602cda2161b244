"""The server under test and a device that talks to it as the app does: Ed25519 device key,
"formatP003" vault texts with a real password challenge, sessions renewed by signing in again."""

import base64
import hashlib
import hmac
import os
import sys
import uuid

import nacl.pwhash
import nacl.public
import nacl.secret
import nacl.signing
import nacl.utils

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, os.pardir, "common"))

from server_common import testing  # noqa: E402

SERVER = os.path.join(ROOT, "server.py")
APP_VERSION = "7.5.0"
_OPS, _MEM = nacl.pwhash.argon2id.OPSLIMIT_MIN, nacl.pwhash.argon2id.MEMLIMIT_MIN


def b64(data):
    return base64.b64encode(data).decode("ascii")


def _derived_key(password, salt, ops, mem):
    return nacl.pwhash.argon2id.kdf(64, password.encode("utf-8"), salt, opslimit=ops, memlimit=mem)


def encrypt_with_password(message, password):
    """A "formatP003" text with a password challenge, as the app writes it (light limits)."""
    salt = nacl.utils.random(nacl.pwhash.argon2id.SALTBYTES)
    key = _derived_key(password, salt, _OPS, _MEM)
    challenge = nacl.utils.random(16)
    tag = hmac.new(key[32:], challenge, hashlib.sha512).digest()[:32]  # crypto_auth
    nonce = nacl.utils.random(nacl.secret.SecretBox.NONCE_SIZE)
    sealed = nacl.secret.SecretBox(key[:32]).encrypt(message.encode("utf-8"), nonce).ciphertext
    return "-".join(["formatP003", "argon2id13", str(_OPS), str(_MEM), b64(salt), b64(challenge), b64(tag),
                     b64(nonce), b64(sealed)])


def challenge_response(challenge, password):
    """The answer to a password challenge as the server describes it."""
    assert challenge["dataFormat"] == "formatP003"
    key = _derived_key(password, base64.b64decode(challenge["passwordDerivationSalt"]), challenge["cpuCost"],
                       challenge["memoryCost"])
    return b64(hmac.new(key[32:], base64.b64decode(challenge["passwordChallenge"]), hashlib.sha512).digest()[:32])


class Server(testing.ServerProcess):
    def __init__(self, *args, config=None):
        super().__init__(SERVER, *args, config=config)

    def post(self, endpoint, body, bank="1"):
        path = f"/{bank}/api2/{endpoint}" if bank is not None else f"/api2/{endpoint}"
        return self.request("POST", path, body)

    def admin(self, name, body=None, method="POST"):
        reply = self.control(method, name, body)
        assert reply.status in (200, 201), reply
        return reply.payload

    def mails(self, email, kind):
        """The codes mailed to `email` for `kind`, oldest first."""
        return [m["code"] for m in self.admin("outbox", method="GET")["mails"] if m["email"] == email and m["kind"] == kind]

    def last_mail(self, email, kind):
        return self.mails(email, kind)[-1]


class Device:
    """One device of one user, seen from the app."""

    def __init__(self, server, email, bank="1", device_id=None):
        self.server = server
        self.email = email
        self.bank = bank
        self.device_id = device_id or str(uuid.uuid4())
        self.key = nacl.signing.SigningKey.generate()
        self.session = None
        self.device_only_session = None

    # --- wire ------------------------------------------------------------------------------

    def identity(self, **extra):
        return {"userEmail": self.email, "deviceId": self.device_id, **extra}

    def post(self, endpoint, **keys):
        return self.server.post(endpoint, self.identity(**keys), bank=self.bank)

    def call(self, endpoint, **keys):
        """A signed-in request (full frame), with the app version."""
        return self.post(endpoint, deviceSession=self.session, appVersion=APP_VERSION, **keys)

    def device_call(self, endpoint, **keys):
        return self.post(endpoint, deviceOnlySession=self.device_only_session, **keys)

    def sign(self, challenge):
        return b64(self.key.sign(base64.b64decode(challenge)))

    def with_proof(self, endpoint, **keys):
        """The device-challenge exchange: first without a response, then signed."""
        first = self.post(endpoint, **keys)
        assert first.status == 403 and "deviceChallenge" in first.payload, first
        return self.post(endpoint, deviceChallengeResponse=self.sign(first.payload["deviceChallenge"]), **keys)

    # --- stories ---------------------------------------------------------------------------

    def request_access(self, **extra):
        return self.post("request-device-access", deviceName="Desk", deviceType="desktop", osFamily="windows",
                         osNameAndVersion="Windows 11", installType="msi", appVersion=APP_VERSION,
                         devicePublicKey=b64(bytes(self.key.verify_key)), **extra)

    def enrol(self):
        """Asks for access and confirms with the code sent by e-mail when one is needed."""
        reply = self.request_access()
        assert reply.status == 200, reply
        if reply.payload["authorizationStatus"] == "MAIL_SENT":
            checked = self.with_proof("check-device",
                                      deviceValidationCode=self.server.last_mail(self.email, "device_validation"))
            assert checked.status == 200, checked
        return self

    def challenges(self):
        return self.post("get-authentication-challenges")

    def create_vault(self, password, content="{}", backups=()):
        """The first upload of an enrolled device; keeps the session it returns."""
        self.sharing = nacl.public.PrivateKey.generate()
        self.signing = nacl.signing.SigningKey.generate()
        challenge = self.challenges().payload
        assert challenge.get("error") == "empty_data", challenge
        reply = self.post("add-new-data", newEncryptedData=encrypt_with_password(content, password),
                          sharingPublicKey=b64(bytes(self.sharing.public_key)),
                          signingPublicKey=b64(bytes(self.signing.verify_key)),
                          deviceChallengeResponse=self.sign(challenge["deviceChallenge"]), backups=list(backups))
        assert reply.status == 200, reply
        self.session = reply.payload["deviceSession"]
        return reply.payload

    def authenticate(self, password):
        challenge = self.challenges().payload
        reply = self.post("authenticate", passwordChallengeResponse=challenge_response(challenge, password),
                          deviceChallengeResponse=self.sign(challenge["deviceChallenge"]))
        if reply.status == 200:
            self.session = reply.payload["deviceSession"]
        return reply

    def authenticate_device_only(self):
        challenge = self.challenges().payload
        reply = self.post("authenticate-device-only", deviceChallengeResponse=self.sign(challenge["deviceChallenge"]))
        assert reply.status == 200, reply
        self.device_only_session = reply.payload["deviceOnlySession"]

    def vault_id(self):
        return self.server.admin("user", {"bank": self.bank, "email": self.email})["id"]


def new_user(server, email, password="correct horse", bank="1"):
    """An enrolled device of a user whose vault exists, signed in."""
    device = Device(server, email, bank=bank).enrol()
    device.create_vault(password)
    return device


def with_backup(device, password="correct horse"):
    """Uploads the vault again with a password backup ("sealed-backup") for the device."""
    stamp = device.call("get-vault-data").payload["lastUpdatedAt"]
    reply = device.call("update-vault-data", newEncryptedData=encrypt_with_password("{}", password), lastUpdatedAt=stamp,
                        vaultStats={}, backups=[{"deviceId": device.device_id, "encryptedPassword": "sealed-backup"}])
    assert reply.status == 200, reply
    return device


class ServerTestCase(testing.ServerTestCase):
    """One server for the whole class; each test makes users of its own."""

    SERVER_CLASS = Server

    def email(self, name):
        """An address of its own for each test (the server lives for the whole class)."""
        return f"{name}.{self.id().rsplit('.', 1)[-1]}@example.com".lower()

    def assertRefused(self, reply, error, status=403):
        self.assertEqual((reply.status, reply.error), (status, error), reply)


