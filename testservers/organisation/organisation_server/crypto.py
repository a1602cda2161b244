"""The few checks the server makes on what the app sends: signed device challenges, Shamir
statements and the password challenge part of "formatP003" texts. The server verifies; it never
derives a key from a password nor holds a private key."""

import base64
import binascii
import hmac
import json
import secrets

import nacl.exceptions
import nacl.signing

P003_FIELDS = 9


def b64decode(text):
    """Standard Base64 with padding; None when the text is not Base64."""
    try:
        return base64.b64decode(text.encode("ascii"), validate=True)
    except (UnicodeEncodeError, binascii.Error, ValueError):
        return None


def b64encode(data):
    return base64.b64encode(data).decode("ascii")


def new_challenge():
    return b64encode(secrets.token_bytes(32))


def is_public_key(text):
    key = b64decode(text) if isinstance(text, str) else None
    return key is not None and len(key) == 32


def opened_signed_message(signed_b64, public_key_b64):
    """The message of a combined Ed25519 signature (signature then message), or None."""
    signed = b64decode(signed_b64)
    key = b64decode(public_key_b64)
    if signed is None or key is None or len(key) != 32:
        return None
    try:
        return nacl.signing.VerifyKey(key).verify(signed)
    except (nacl.exceptions.BadSignatureError, ValueError):
        return None


def verify_detached(message, signature_b64, public_key_b64):
    signature = b64decode(signature_b64)
    key = b64decode(public_key_b64)
    if signature is None or key is None or len(signature) != 64 or len(key) != 32:
        return False
    try:
        nacl.signing.VerifyKey(key).verify(message.encode("utf-8"), signature)
        return True
    except (nacl.exceptions.BadSignatureError, ValueError):
        return False


def shamir_statement(raw_change, config_id, signed_at, approved):
    """The approval statement a holder signs: compact JSON, keys in this order, non-ASCII as itself.
    json.dumps escapes exactly the characters the signer escapes (control characters as \\b \\t \\n
    \\f \\r or \\u00xx in lowercase, the quotation mark and the backslash)."""
    return json.dumps({"configChange": raw_change, "shamirConfigId": config_id, "signedAt": signed_at,
                       "approved": approved}, separators=(",", ":"), ensure_ascii=False)


def _leading_fields(text, count):
    """The first `count` "-"-separated fields, without copying the rest: the last field, the
    encrypted content, runs to tens of megabytes."""
    fields, start = [], 0
    for _ in range(count):
        end = text.index("-", start)
        fields.append(text[start:end])
        start = end + 1
    return fields


class PasswordChallenge:
    """The challenge part of a "formatP003" text: the salt and limits (fields 1 to 4), the
    challenge (field 5) and its expected answer (field 6)."""

    def __init__(self, text):
        self._read(_leading_fields(text, 7) if isinstance(text, str) and text.count("-") == P003_FIELDS - 1 else None)

    @classmethod
    def of_stored(cls, head):
        """The challenge of a stored vault text from its first seven fields, each followed by its
        "-": the whole text was checked when it was uploaded."""
        challenge = cls.__new__(cls)
        challenge._read(_leading_fields(head, 7))
        return challenge

    def _read(self, fields):
        if fields is None or fields[0] != "formatP003":
            raise ValueError("not a formatP003 text")
        if not fields[2].isdigit() or not fields[3].isdigit():
            raise ValueError("the limits are not decimal integers")
        challenge, answer = b64decode(fields[5]), b64decode(fields[6])
        if not fields[5] or not fields[6] or challenge is None or answer is None or b64decode(fields[4]) is None:
            raise ValueError("the text carries no password challenge")
        self.algorithm = fields[1]
        self.cpu_cost = int(fields[2])
        self.memory_cost = int(fields[3])
        self.salt = fields[4]
        self.challenge = fields[5]
        self._answer = answer

    def describe(self):
        return {"passwordChallenge": self.challenge, "passwordDerivationSalt": self.salt,
                "dataFormat": "formatP003", "derivationAlgorithm": self.algorithm,
                "cpuCost": self.cpu_cost, "memoryCost": self.memory_cost}

    def answered_by(self, response):
        given = b64decode(response) if isinstance(response, str) and response else None
        return given is not None and hmac.compare_digest(given, self._answer)


def has_password_challenge(text):
    try:
        PasswordChallenge(text)
        return True
    except ValueError:
        return False
