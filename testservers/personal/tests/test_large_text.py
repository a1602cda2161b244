"""Request bodies and replies with one very large text (a vault's encrypted content): read and
written as the json module does, byte for byte and error for error, without it walking the text."""

import base64
import json
import os
import tracemalloc
import unittest

import tests.server_process  # noqa: F401 (puts the shared server code on the path)
from server_common import large_text
from server_common.wire import Body, Refusal, Reply

BIG = "formatP003-" + base64.b64encode(os.urandom(150_000)).decode()  # past the size parsed whole
HALF = len(BIG) // 2


def with_big(template):
    """The body, with the Base64 text in place of "<BIG>"."""
    return template.replace("<BIG>", BIG).encode("utf-8")


class ReadingTest(unittest.TestCase):
    def test_bodies_read_as_json_loads_reads_them(self):
        cases = {
            "plain": '{"newEncryptedData":"<BIG>","lastUpdatedAt":"2026-01-01T00:00:00.000Z","n":1}',
            "first and last": '{"a":"<BIG>"}',
            "in a list": '["<BIG>",1,null]',
            "nested, spaced out": '{ "x" : { "y" : [ 1 , "<BIG>" ] } ,\n\t"z" : true }\r\n',
            "escape inside": '{"a":"%s\\n%s"}' % (BIG[:HALF], BIG[HALF:]),
            "unicode escape inside": '{"a":"%s\\u00e9\\ud83d\\ude00%s"}' % (BIG[:HALF], BIG[HALF:]),
            "escaped quotes inside": '{"a":"%s\\"%s\\"%s"}' % (BIG[:HALF], "q" * 70_000, BIG[HALF:]),
            "escaped quote before": '{"a":"x\\"<BIG>"}',
            "escaped backslash before the end": '{"a":"<BIG>\\\\"}',
            "escapes around": '{"a":"\\u00e9\\"","b":"<BIG>","c":"\\\\\\""}',
            "not ascii inside": '{"a":"%s\u00e9\u2603\U0001F600%s"}' % (BIG[:HALF], BIG[HALF:]),
            "duplicate key, large one first": '{"a":"<BIG>","a":"small"}',
            "duplicate key, large one last": '{"a":"small","a":"<BIG>"}',
            "large key": '{"<BIG>":1}',
            "placeholder as a text": '{"a":"<BIG>","b":"QtessalyLargeTextQ"}',
            "placeholder escaped": '{"a":"\\u0051tessalyLargeTextQ","b":"x\\"<BIG>"}',
            "placeholder in a key": '{"QtessalyLargeTextQ":"<BIG>"}',
            "large run outside texts": '{"a":"x","n":[%s],"b":"y"}' % ",".join(["12345"] * 20_000),
            "many small texts": '{"events":[%s]}' % ",".join(['"e%d"' % i for i in range(5_000)]),
            "DEL inside": '{"a":"%s\x7f%s"}' % (BIG[:HALF], BIG[HALF:]),
            "numbers as python reads them": '{"a":"<BIG>","b":[NaN,-Infinity,1e400,12345678901234567890]}',
        }
        for name, template in cases.items():
            with self.subTest(name):
                raw = with_big(template)
                expected = json.loads(raw.decode("utf-8"))
                got = large_text.loads(raw)
                self.assertEqual(json.dumps(got), json.dumps(expected))

    def test_bad_bodies_fail_as_json_loads_fails(self):
        cases = {
            "cut short": with_big('{"a":"<BIG>"'),
            "cut inside": with_big('{"a":"<BIG>')[:-1000],
            "trailing text": with_big('{"a":"<BIG>"} x'),
            "control character inside": with_big('{"a":"%s\n%s"}' % (BIG[:HALF], BIG[HALF:])),
            "tab inside": with_big('{"a":"%s\t%s"}' % (BIG[:HALF], BIG[HALF:])),
            "bad escape inside": with_big('{"a":"%s\\x%s"}' % (BIG[:HALF], BIG[HALF:])),
            "not utf-8 inside": with_big('{"a":"<BIG>"}').replace(b"formatP003", b"format\xff003"),
            "not utf-8 outside": with_big('{"a":"<BIG>","b":"\xe9"}').replace(b"\xc3\xa9", b"\xe9"),
            "byte order mark": b"\xef\xbb\xbf" + with_big('{"a":"<BIG>"}'),
            "missing comma": with_big('{"a":"<BIG>" "b":1}'),
            "key without text": with_big('{a:"<BIG>"}'),
            "deep": with_big("[" * 5_000 + '"<BIG>"' + "]" * 5_000),
        }
        for name, raw in cases.items():
            with self.subTest(name):
                with self.assertRaises(Exception) as expected:
                    json.loads(raw.decode("utf-8"))
                with self.assertRaises(type(expected.exception)) as got:
                    large_text.loads(raw)
                self.assertEqual(str(got.exception), str(expected.exception))

    def test_a_request_body_is_refused_as_before(self):
        for raw in (with_big('{"a":"<BIG>"'), with_big('["<BIG>"]'), b"\xff" + with_big('{"a":"<BIG>"}')):
            with self.subTest(raw=raw[:20]):
                with self.assertRaises(Refusal) as refused:
                    Body.parse(raw)
                self.assertEqual((refused.exception.status, refused.exception.error), (400, "bad_request"))

    def test_the_large_text_is_read_once(self):
        raw = with_big('{"newEncryptedData":"<BIG>","vaultStats":{"nbAccounts":1},"backups":[]}')
        tracemalloc.start()
        try:
            data = Body.parse(raw).text("newEncryptedData")
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        self.assertEqual(data, BIG)
        # The text itself, and neither a decoded copy of the whole body nor the parser's own.
        self.assertLess(peak, len(BIG) * 3 // 2)


def written(value):
    body = Reply(200, {"encryptedData": value, "n": 1}).body()
    return b"".join(piece if isinstance(piece, bytes) else piece.encode("ascii") for piece in body)


class WritingTest(unittest.TestCase):
    def test_a_stored_text_is_written_as_json_dumps_writes_it(self):
        for text in (BIG, "", "plain-Base64+/=", 'a "quoted" text', "back\\slash", "line\nbreak\ttab",
                     "del\x7f", "caf\u00e9 \u2603 \U0001F600", "\x00\x1f"):
            with self.subTest(text=text[:20]):
                expected = json.dumps({"encryptedData": text, "n": 1}, separators=(",", ":")).encode("ascii")
                self.assertEqual(written(large_text.stored_text(text.encode("utf-8"))), expected)

    def test_base64_goes_out_as_stored(self):
        data = (BIG * 10).encode("ascii")
        tracemalloc.start()
        try:
            body = Reply(200, {"encryptedData": large_text.stored_text(data)}).body()
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        self.assertIn(data, body)
        self.assertLess(peak, len(data) // 2)


if __name__ == "__main__":
    unittest.main()
