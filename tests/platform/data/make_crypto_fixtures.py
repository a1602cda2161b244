#!/usr/bin/python3
"""Writes crypto_fixtures.json: texts in the app's encrypted formats, made with PyNaCl and the
standard library only, so the C++ readers are checked against an implementation of their own.

Run once with Debian's interpreter (python3-nacl): /usr/bin/python3 make_crypto_fixtures.py
"""

import base64
import hashlib
import hmac
import json
import os
import pathlib

import nacl.bindings as sodium
import nacl.signing

SECRETBOX_KEY = sodium.crypto_secretbox_KEYBYTES  # 32
AUTH_KEY = 32
INTERACTIVE_OPS = sodium.crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE  # 2
INTERACTIVE_MEM = sodium.crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE  # 64 MiB
# Argon2i needs at least three passes; a small memory keeps the tests quick.
ARGON2I_OPS = 3
SMALL_MEM = 8 * 1024 * 1024

MESSAGE = "Coffre-fort \u00e9t\u00e9 \u65e5\u672c \U0001f511 - with dashes - and \"quotes\""
PASSWORD = "correct horse \u00e9 battery \U0001f40e"


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


def crypto_auth(message: bytes, key: bytes) -> bytes:
    # libsodium's crypto_auth is HMAC-SHA-512 truncated to 32 bytes.
    return hmac.new(key, message, hashlib.sha512).digest()[:32]


def derive(password: str, salt: bytes, ops: int, mem: int, algorithm: str) -> bytes:
    alg = (sodium.crypto_pwhash_ALG_ARGON2I13 if algorithm == "argon2i13"
           else sodium.crypto_pwhash_ALG_ARGON2ID13)
    return sodium.crypto_pwhash_alg(SECRETBOX_KEY + AUTH_KEY, password.encode("utf-8"), salt,
                                    ops, mem, alg)


def secretbox(message: bytes, key: bytes) -> tuple[bytes, bytes]:
    nonce = os.urandom(sodium.crypto_secretbox_NONCEBYTES)
    return nonce, sodium.crypto_secretbox(message, nonce, key)


def password_text(tag: str, message: bytes, password: str, algorithm: str, ops: int, mem: int,
                  with_challenge: bool) -> dict:
    salt = os.urandom(16)
    key = derive(password, salt, ops, mem, "argon2i13" if algorithm == "argon2i13" else "")
    nonce, box = secretbox(message, key[:SECRETBOX_KEY])
    challenge = tag_field = ""
    if with_challenge:
        raw = os.urandom(16)
        challenge = b64(raw)
        # formatP003 authenticates with the second half of the key, formatP002 with the first.
        auth_key = key[SECRETBOX_KEY:] if tag == "formatP003" else key[:SECRETBOX_KEY]
        tag_field = b64(crypto_auth(raw, auth_key))
    fields = [tag, algorithm, str(ops), str(mem), b64(salt), challenge, tag_field, b64(nonce),
              b64(box)]
    return {"text": "-".join(fields), "challenge": challenge, "response": tag_field,
            "salt": b64(salt), "algorithm": algorithm, "ops": ops, "mem": mem}


def main() -> None:
    message = MESSAGE.encode("utf-8")
    fixtures: dict = {"message": MESSAGE, "password": PASSWORD}

    key = os.urandom(SECRETBOX_KEY)
    nonce, box = secretbox(message, key)
    fixtures["secretKey"] = b64(key)
    fixtures["formatK002"] = "-".join(["formatK002", b64(nonce), b64(box)])
    nonce, box = secretbox(b"\xc3\x28 not UTF-8", key)
    fixtures["formatK002NotUtf8"] = "-".join(["formatK002", b64(nonce), b64(box)])

    # name: (format tag, plain bytes, algorithm name, ops, mem, with challenge). Any algorithm
    # name other than "argon2i13" stands for Argon2id.
    password_texts = {
        "formatP003WithChallenge": ("formatP003", message, "argon2id13", INTERACTIVE_OPS,
                                    INTERACTIVE_MEM, True),
        "formatP003WithoutChallenge": ("formatP003", message, "argon2id13", INTERACTIVE_OPS,
                                       SMALL_MEM, False),
        "formatP003Argon2i": ("formatP003", message, "argon2i13", ARGON2I_OPS, SMALL_MEM, False),
        "formatP003OtherAlgorithmName": ("formatP003", message, "argon2id", INTERACTIVE_OPS,
                                         SMALL_MEM, False),
        "formatP002": ("formatP002", message, "argon2id13", INTERACTIVE_OPS, SMALL_MEM, True),
        "formatP002Argon2i": ("formatP002", message, "argon2i13", ARGON2I_OPS, SMALL_MEM, False),
        "formatP003NotUtf8": ("formatP003", b"\xff\xfe binary", "argon2id13", INTERACTIVE_OPS,
                              SMALL_MEM, False),
    }
    for name, (tag, plain, algorithm, ops, mem, with_challenge) in password_texts.items():
        fixtures[name] = password_text(tag, plain, PASSWORD, algorithm, ops, mem, with_challenge)

    box_public, box_secret = sodium.crypto_box_keypair()
    fixtures["boxKeyPair"] = {"public": b64(box_public), "private": b64(box_secret)}
    fixtures["sealedBox"] = b64(sodium.crypto_box_seal(message, box_public))

    # Ed25519 signatures are deterministic: the C++ signer must give these exact bytes.
    signing = nacl.signing.SigningKey(os.urandom(32))
    secret64 = bytes(signing) + bytes(signing.verify_key)
    binary = os.urandom(40)
    fixtures["signingKeyPair"] = {"public": b64(bytes(signing.verify_key)),
                                  "private": b64(secret64)}
    fixtures["signedMessageBase64"] = b64(binary)
    fixtures["combinedSignature"] = b64(signing.sign(binary))
    fixtures["detachedSignature"] = b64(signing.sign(message).signature)

    out = pathlib.Path(__file__).with_name("crypto_fixtures.json")
    out.write_text(json.dumps(fixtures, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
