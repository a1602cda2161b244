#!/usr/bin/env python3
"""Writes known_answers.json: texts of the plug-in's formats made with Python's cryptography
package, independently of the C++ code. The tests install a counting random source (bytes 0, 1,
2, ... across draws), so every random part below is that counter at the offset the writer reaches
it. The Windows Hello credential is an RSA key kept in the JSON so the file can be regenerated."""
import base64
import hashlib
import hmac
import json
import os

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives import padding as block_padding
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "known_answers.json")


def counter(start, count):
    return bytes((start + i) & 0xFF for i in range(count))


def b64(data):
    return base64.b64encode(data).decode()


def aes_cbc(key, iv, plaintext):
    padder = block_padding.PKCS7(128).padder()
    padded = padder.update(plaintext) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(padded) + encryptor.finalize()


def cbc_envelope(content_key, iv, plaintext):
    encryption_key = hashlib.sha256(content_key + b"\x01").digest()
    authentication_key = hashlib.sha256(content_key + b"\x02").digest()
    body = iv + aes_cbc(encryption_key, iv, plaintext)
    mac = hmac.new(authentication_key, body, hashlib.sha256).digest()
    return "AESCBCHMAC:" + b64(body + mac)


def main():
    previous = json.load(open(OUT)) if os.path.exists(OUT) else {}
    if "helloCredentialDer" in previous:
        hello_der = base64.b64decode(previous["helloCredentialDer"])
        hello_key = serialization.load_der_private_key(hello_der, None)
    else:
        hello_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        hello_der = hello_key.private_bytes(serialization.Encoding.DER, serialization.PrivateFormat.TraditionalOpenSSL,
                                            serialization.NoEncryption())

    content_key = bytes(range(32))
    value = "Mot de passe é".encode()
    gcm_nonce = bytes.fromhex("cafebabefacedbaddecaf888")
    gcm_without_tag = AESGCM(content_key).encrypt(gcm_nonce, value, None)[:-16]

    string_key = bytes(range(64))
    k001_iv = counter(0, 16)
    k001_ciphertext = aes_cbc(string_key[:32], k001_iv, b"abc")
    k001_mac = hmac.new(string_key[32:64], k001_iv + k001_ciphertext, hashlib.sha256).digest()

    challenge = counter(0, 32)
    signature = hello_key.sign(challenge, padding.PKCS1v15(), hashes.SHA256())
    hello_content_key = hashlib.sha256(signature).digest()

    answers = {
        "contentKey": b64(content_key),
        # The GCM writer draws its 12-byte nonce (0..11) before the platform refuses it; the IV is 12..27.
        "envelopeOfAbc": cbc_envelope(content_key, counter(12, 16), b"abc"),
        "envelopeOfEmpty": cbc_envelope(content_key, counter(12, 16), b""),
        "gcmEnvelopeOfValue": "AESGCM:" + b64(gcm_nonce + gcm_without_tag),
        "value": value.decode(),
        "stringKey": b64(string_key),
        "formatK001OfAbc": "formatK001-" + b64(k001_mac) + b64(k001_iv) + b64(k001_ciphertext),
        "helloCredentialDer": b64(hello_der),
        # Challenge 0..31, then the envelope: GCM nonce 32..43, IV 44..59.
        "helloSealedValue": "ZEZ-BIO:" + b64(challenge) + "|" +
                            cbc_envelope(hello_content_key, counter(44, 16), value),
    }
    with open(OUT, "w") as out:
        json.dump(answers, out, indent=1, ensure_ascii=False)
        out.write("\n")


if __name__ == "__main__":
    main()
