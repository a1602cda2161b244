"""How the servers' shared frame sends a reply (a whole log or a vault's content makes replies of
tens of megabytes), and when a request's changes reach the database file."""

import hashlib
import io
import json
import tracemalloc
import unittest

import tests.server_process  # noqa: F401 (puts the shared server code on the path)
from server_common.faults import FaultPlan
from server_common.frame import Handler
from server_common.wire import Reply


class Connection(io.RawIOBase):
    """The client's end: the head, the digest of the body (kept whole only when small, as keeping
    it would count in the memory measured) and each write's size."""

    def __init__(self):
        self.head = None
        self.body = bytearray()
        self.digest = hashlib.sha256()
        self.writes = []

    def writable(self):
        return True

    def write(self, piece):
        if self.head is None:  # the status line and headers go first, in one write
            self.head = bytes(piece)
            return len(piece)
        self.digest.update(piece)
        if len(self.body) + len(piece) < 1000:
            self.body += piece
        self.writes.append(len(piece))
        return len(piece)


class QuietHandler(Handler):
    def log_request(self, code="-", size="-"):
        pass


def sent(reply):
    """The client's end after the reply, and the peak of the memory taken to write and send it."""
    handler = object.__new__(QuietHandler)
    handler.request_version, handler.command, handler.path = "HTTP/1.1", "POST", "/api2/endpoint"
    handler.wfile = Connection()
    tracemalloc.start()
    try:
        handler._send(reply)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    return handler.wfile, peak


class SendingTest(unittest.TestCase):
    def test_a_large_reply_is_sent_without_a_whole_copy_of_its_text(self):
        payload = {"encryptedData": "formatP003-" + "Ab+/" * 3_000_000, "name": "caf\u00e9 \u2603", "n": [1, None]}
        expected = json.dumps(payload, separators=(",", ":")).encode("utf-8")
        client, peak = sent(Reply(200, payload))
        self.assertEqual(client.digest.digest(), hashlib.sha256(expected).digest())
        self.assertIn(b"\r\nContent-Length: %d\r\n" % len(expected), client.head)
        self.assertIn(b"\r\nContent-Type: application/json; charset=utf-8\r\n", client.head)
        # The member's text and a piece of it at a time: never the text joined into a second
        # whole copy, nor encoded whole into bytes.
        self.assertLess(max(client.writes), len(expected) // 2)
        self.assertLess(peak, len(expected) * 3 // 2)

    def test_small_replies_are_written_at_once(self):
        for reply, expected in ((Reply(200, {"a": [1, {"b": "\u00e9"}], "c": None}), b'{"a":[1,{"b":"\\u00e9"}],"c":null}'),
                                (Reply(200, [1, "x"]), b'[1,"x"]'), (Reply(200, {}), b"{}"),
                                (Reply(200, {1: "numbered"}), b'{"1":"numbered"}'),
                                (Reply(200, b"<html>page</html>"), b"<html>page</html>"), (Reply(200), b"")):
            with self.subTest(expected=expected):
                client, _ = sent(reply)
                self.assertEqual(bytes(client.body), expected)
                self.assertIn(b"\r\nContent-Length: %d\r\n" % len(expected), client.head)
                self.assertLessEqual(len(client.writes), 1)

    def test_a_reply_without_content_has_no_body(self):
        client, _ = sent(Reply(204))
        self.assertTrue(client.head.startswith(b"HTTP/1.1 204 "), client.head)
        self.assertNotIn(b"Content-Length", client.head)
        self.assertEqual(client.writes, [])


class Recorder:
    """The client's end and the store of one request, writing down what happens in turn."""

    def __init__(self):
        self.events = []

    def write(self, piece):
        self.events.append("sent")
        return len(piece)

    def checkpoint(self):
        self.events.append("checkpoint")


class AppHandler(QuietHandler):
    def handle_app(self, path, raw):
        self.wfile.events.append("handled")
        return Reply(200, {"ok": True})

    def _log(self, outcome):
        pass


class CheckpointTest(unittest.TestCase):
    def serve(self, *faults):
        handler = object.__new__(AppHandler)
        handler.request_version, handler.command, handler.path = "HTTP/1.1", "POST", "/api2/endpoint"
        handler.wfile = recorder = Recorder()
        handler.server = type("Server", (), {})()
        handler.server.faults = FaultPlan()
        for fault in faults:
            handler.server.faults.add(fault)
        handler.server.context = type("Context", (), {"store": recorder})()
        handler._serve_app("endpoint", "/api2/endpoint", b"{}")
        return recorder.events

    def test_the_changes_reach_the_database_file_after_the_reply(self):
        self.assertEqual(self.serve(), ["handled", "sent", "sent", "checkpoint"])
        self.assertEqual(self.serve({"action": "error", "phase": "after"}), ["handled", "sent", "sent", "checkpoint"])

    def test_a_request_that_changed_nothing_needs_no_checkpoint(self):
        self.assertEqual(self.serve({"action": "error"}), ["sent", "sent"])


if __name__ == "__main__":
    unittest.main()
