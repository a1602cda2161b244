"""The servers' shared sqlite store: a request's changes reach the database file after its reply,
copied there on a connection of its own."""

import os
import sqlite3
import tempfile
import threading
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
        self.store.settle()
        self.assertGreater(self.size(), 8_000_000)
        self.store.close()
        reopened = Store(self.folder.name, FILE, "")
        try:
            with reopened.transaction() as db:
                self.assertEqual(db.execute("SELECT COUNT(*) FROM items").fetchone()[0], 8000)
        finally:
            reopened.close()

    def test_the_copy_waits_for_no_request(self):
        with self.store.transaction() as db:
            db.executemany("INSERT INTO items (data) VALUES (?)", (("x" * 1000,) for _ in range(8000)))
        copied = threading.Event()

        def copy():
            self.store.checkpoint()
            self.store.settle()
            copied.set()

        with self.store.transaction() as db:  # a request holds the store meanwhile
            db.execute("INSERT INTO items (data) VALUES ('y')")
            worker = threading.Thread(target=copy)
            worker.start()
            self.assertTrue(copied.wait(10))
            self.assertGreater(self.size(), 8_000_000)
        worker.join()

    def test_only_a_new_database_takes_large_pages(self):
        self.assertEqual(self.page_size(self.store), 65536)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        old = sqlite3.connect(os.path.join(folder.name, FILE))
        old.execute("PRAGMA journal_mode=WAL")
        with old:
            old.execute("CREATE TABLE items (data TEXT NOT NULL)")
            old.execute("INSERT INTO items (data) VALUES ('kept')")
        small = old.execute("PRAGMA page_size").fetchone()[0]
        old.close()
        self.assertLess(small, 65536)
        store = Store(folder.name, FILE, "CREATE TABLE IF NOT EXISTS items (data TEXT NOT NULL);")
        try:
            self.assertEqual(self.page_size(store), small)
            with store.transaction() as db:
                self.assertEqual([tuple(row) for row in db.execute("SELECT data FROM items")], [("kept",)])
        finally:
            store.close()

    @staticmethod
    def page_size(store):
        with store.transaction() as db:
            return db.execute("PRAGMA page_size").fetchone()[0]


if __name__ == "__main__":
    unittest.main()
