"""How the servers' shared frame sends a reply: a whole log or a vault's content makes replies of
tens of megabytes."""

import io
import json
import unittest

import tests.server_process  # noqa: F401 (puts the shared server code on the path)
from server_common.frame import Handler
from server_common.wire import Reply


class Connection(io.RawIOBase):
    """The client's end: what was written, and the largest single write."""

    def __init__(self):
        self.data = bytearray()
        self.largest = 0

    def writable(self):
        return True

    def write(self, piece):
        self.data += piece
        self.largest = max(self.largest, len(piece))
        return len(piece)


class QuietHandler(Handler):
    def log_request(self, code="-", size="-"):
        pass


def sent(reply):
    """(bytes written, largest write)."""
    handler = object.__new__(QuietHandler)
    handler.request_version, handler.command, handler.path = "HTTP/1.1", "POST", "/api2/endpoint"
    handler.wfile = Connection()
    handler._send(reply)
    return bytes(handler.wfile.data), handler.wfile.largest


class SendingTest(unittest.TestCase):
    def test_a_large_reply_is_sent_in_pieces_of_its_text(self):
        payload = {"encryptedData": "formatP003-" + "Ab+/" * 1_000_000, "name": "caf\u00e9 \u2603", "n": [1, None]}
        expected = json.dumps(payload, separators=(",", ":")).encode("utf-8")
        data, largest = sent(Reply(200, payload))
        head, _, body = data.partition(b"\r\n\r\n")
        self.assertEqual(body, expected)
        self.assertIn(b"\r\nContent-Length: %d\r\n" % len(expected), head + b"\r\n")
        self.assertIn(b"\r\nContent-Type: application/json; charset=utf-8", head)
        # Each piece encoded as it goes: the text is never copied whole into bytes.
        self.assertLess(largest, len(expected) // 2)

    def test_replies_without_a_json_payload(self):
        for reply, body in ((Reply(200, b"<html>page</html>"), b"<html>page</html>"), (Reply(200), b""),
                            (Reply(200, {}), b"{}")):
            with self.subTest(body=body):
                data, _ = sent(reply)
                head, _, rest = data.partition(b"\r\n\r\n")
                self.assertEqual(rest, body)
                self.assertIn(b"\r\nContent-Length: %d\r\n" % len(body), head + b"\r\n")
        data, _ = sent(Reply(204))
        self.assertTrue(data.startswith(b"HTTP/1.1 204 "), data)
        self.assertNotIn(b"Content-Length", data)
        self.assertTrue(data.endswith(b"\r\n\r\n"), data)


if __name__ == "__main__":
    unittest.main()
