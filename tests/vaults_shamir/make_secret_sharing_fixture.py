#!/usr/bin/env python3
"""Writes secret_sharing_fixture.json: splits computed with Python integers from the same
deterministic random pieces the C++ test feeds to SSS, so the test compares two independent
computations of the field arithmetic and the share format."""

import base64
import json
import pathlib

P = 2**256 - 189


class Pieces:
    """A 31-bit linear congruential generator giving 16-bit pieces."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return (self.state >> 8) & 0xFFFF


def field_value(pieces, used):
    while True:
        candidate = int("".join(str(pieces.next()) for _ in range(16)))
        if candidate >= P or candidate in used:
            continue
        used.append(candidate)
        return candidate


def encode(value):
    return base64.urlsafe_b64encode(value.to_bytes(32, "big")).decode()


def split(secret, minimum, shares, seed):
    data = secret.encode("utf-8")
    chunks = [int.from_bytes(data[i:i + 32].ljust(32, b"\0"), "big") for i in range(0, len(data), 32)]
    pieces = Pieces(seed)
    used = [0]
    polys = [[c] + [field_value(pieces, used) for _ in range(minimum - 1)] for c in chunks]
    texts = []
    for _ in range(shares):
        text = ""
        for poly in polys:
            x = field_value(pieces, used)
            y = sum(c * pow(x, i, P) for i, c in enumerate(poly)) % P
            text += encode(x) + encode(y)
        texts.append(text)
    return chunks, texts


CASES = [
    ("a", 2, 3, 1),
    ("Correct horse battery staple 1!", 3, 5, 7),
    ("exactly thirty-two bytes long!!!", 2, 2, 11),
    ("exactly thirty-three bytes long!!", 2, 4, 13),
    ("pässwörd ünïcode ✓ 🔑", 4, 6, 17),
    ("one of one", 1, 3, 19),
]


def main():
    out = []
    for secret, minimum, shares, seed in CASES:
        chunks, texts = split(secret, minimum, shares, seed)
        out.append({"secret": secret, "minimum": minimum, "shares": shares, "seed": seed,
                    "chunks": [str(c) for c in chunks], "texts": texts})
    path = pathlib.Path(__file__).with_name("secret_sharing_fixture.json")
    path.write_text(json.dumps(out, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
