"""The events of a log as a reply writes them (an import makes hundreds of thousands): the bytes
json.dumps writes, whatever the data hold."""

import base64
import json
import os
import tracemalloc
import unittest

import tests.server_process  # noqa: F401 (puts the shared server code on the path)
from personal_server import vaults
from server_common.wire import Reply, iso

CREATED = (1_800_000_000.25, 1_800_000_007.5)


def rows(datas):
    return [(index * 3, data, CREATED[index % 2]) for index, data in enumerate(datas)]


def written(events):
    body = Reply(200, {"events": events, "n": 1}).body()
    return b"".join(piece if isinstance(piece, bytes) else piece.encode("ascii") for piece in body)


def expected(datas):
    return json.dumps({"events": [{"eventIndex": index, "encryptedData": data, "createdAt": iso(created)}
                                  for index, data, created in rows(datas)], "n": 1}, separators=(",", ":")).encode()


class EventRepliesTest(unittest.TestCase):
    def test_events_are_written_as_json_dumps_writes_them(self):
        plain = [base64.b64encode(os.urandom(size)).decode() for size in range(1, 1200)]
        for name, datas in (("none", []), ("one", ["AAAA"]), ("base64", plain), ("empty datum", ["", "AA=="]),
                            ("quote", plain[:5] + ['a"b']), ("backslash", ["a\\b"] + plain[:5]),
                            ("control character", ["a\nb"]), ("DEL", ["a\x7fb"]), ("not ascii", ["caf\u00e9 \U0001F600"]),
                            ("one odd datum past the first hundreds", plain[:700] + ["\t"] + plain[700:])):
            with self.subTest(name):
                self.assertEqual(written(vaults._events_json(iter(rows(datas)))), expected(datas))

    def test_plain_events_are_written_without_a_second_copy(self):
        datas = [base64.b64encode(os.urandom(300)).decode() for _ in range(5000)]
        events = vaults._events_json(iter(rows(datas)))
        tracemalloc.start()
        try:
            Reply(200, {"events": events}).body()
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        self.assertLess(peak, sum(map(len, datas)) // 2)


if __name__ == "__main__":
    unittest.main()
