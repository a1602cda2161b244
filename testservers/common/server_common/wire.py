"""Request reading and replies shared by every endpoint of the test servers."""

import hashlib
import hmac
import json
import time
import uuid
from datetime import datetime, timezone

from . import large_text


class Refusal(Exception):
    """Ends a request with {"error": text}; a server's subclass maps its texts to statuses."""

    STATUS = {"bad_request": 400}

    def __init__(self, error, status=None):
        super().__init__(error)
        self.error = error
        self.status = status or self.STATUS.get(error, 400)


class Reply:
    """Status and JSON payload of a handled request; a payload of None is an empty body.

    A payload of bytes is sent as it is, with `content_type`; `headers` are added to the reply.
    """

    def __init__(self, status=200, payload=None, content_type=None, headers=None):
        self.status = status
        self.payload = payload
        self.content_type = content_type
        self.headers = headers or {}

    def body(self):
        """The body as bytes, or as JSON text in pieces, which are ASCII (json.dumps escapes the rest)
        texts or bytes. A reply carrying a vault runs to tens of megabytes: an object's members are
        written one by one and sent as they are, never joined into one text nor copied whole into
        bytes; a member given as `large_text.JsonText` is sent as it is."""
        if self.payload is None:
            return b""
        if isinstance(self.payload, (bytes, bytearray)):
            return bytes(self.payload)
        if not isinstance(self.payload, dict) or not all(isinstance(key, str) for key in self.payload):
            return [_json(self.payload)]
        pieces = ["{"]
        for key, value in self.payload.items():
            pieces += ("," if len(pieces) > 1 else "", _json(key), ":")
            pieces += value.pieces if isinstance(value, large_text.JsonText) else (_json(value),)
        pieces.append("}")
        return pieces


def _json(value):
    return json.dumps(value, separators=(",", ":"))


NO_CONTENT = Reply(204)


class Body:
    """Typed access to the keys of a JSON request body."""

    def __init__(self, data):
        if not isinstance(data, dict):
            raise Refusal("bad_request")
        self.data = data

    @classmethod
    def parse(cls, raw):
        try:
            return cls(large_text.loads(raw))
        except (UnicodeDecodeError, json.JSONDecodeError):
            raise Refusal("bad_request") from None

    def text(self, key):
        value = self.data.get(key)
        if not isinstance(value, str):
            raise Refusal("bad_request")
        return value

    def non_empty_text(self, key):
        value = self.text(key)
        if not value:
            raise Refusal("bad_request")
        return value

    def integer(self, key):
        return as_integer(self.data.get(key))

    def array(self, key):
        value = self.data.get(key)
        if not isinstance(value, list):
            raise Refusal("bad_request")
        return value

    def integers(self, key):
        return [as_integer(item) for item in self.array(key)]

    def indexed_items(self, key, index_key):
        """A list of {index_key: integer, "encryptedData": text} objects. An import's upload holds
        hundreds of thousands: each is checked in place, not through a Body of its own."""
        items = []
        for item in self.array(key):
            if not isinstance(item, dict):
                raise Refusal("bad_request")
            index, data = item.get(index_key), item.get("encryptedData")
            if not isinstance(index, int) or isinstance(index, bool) or not isinstance(data, str):
                raise Refusal("bad_request")
            items.append((index, data))
        return items


def as_integer(value):
    if not isinstance(value, int) or isinstance(value, bool):
        raise Refusal("bad_request")
    return value


def new_id():
    """Server identifiers never contain "-": the app splits its codes on it."""
    return uuid.uuid4().hex


def digest(secret):
    """Codes are kept only as digests; they are long random texts, so a plain hash is enough."""
    return hashlib.sha256(secret.encode("utf-8")).hexdigest()


def matches(secret, stored_digest):
    return hmac.compare_digest(digest(secret), stored_digest)


def iso(epoch_seconds):
    moment = datetime.fromtimestamp(epoch_seconds, timezone.utc)
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + f"{moment.microsecond // 1000:03d}Z"


class Clock:
    """Wall clock that tests can move forward to reach expiry dates without waiting."""

    def __init__(self):
        self.offset = 0.0

    def now(self):
        return time.time() + self.offset

    def advance(self, seconds):
        self.offset += seconds
