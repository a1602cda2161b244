"""The servers' shared sqlite store: a request's changes reach the database file after its reply."""

import os
import tempfile
import unittest

import tests.server_process  # noqa: F401 (puts the shared server code on the path)
from server_common.store import Store

FILE = "store.sqlite3"


class StoreTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.store = Store(self.folder.name, FILE, "CREATE TABLE IF NOT EXISTS items (data TEXT NOT NULL);")

    def tearDown(self):
        self.store.close()
        self.folder.cleanup()

    def size(self, suffix=""):
        return os.path.getsize(os.path.join(self.folder.name, FILE + suffix))

    def test_a_large_commit_is_copied_into_the_database_only_at_the_checkpoint(self):
        before = self.size()
        with self.store.transaction() as db:
            db.executemany("INSERT INTO items (data) VALUES (?)", (("x" * 1000,) for _ in range(8000)))
        self.assertEqual(self.size(), before)
        self.assertGreater(self.size("-wal"), 8_000_000)
        self.store.checkpoint()
        self.assertGreater(self.size(), 8_000_000)
        self.store.close()
        reopened = Store(self.folder.name, FILE, "")
        try:
            with reopened.transaction() as db:
                self.assertEqual(db.execute("SELECT COUNT(*) FROM items").fetchone()[0], 8000)
        finally:
            reopened.close()


if __name__ == "__main__":
    unittest.main()
