"""sqlite storage in a server's data folder; one request runs as one transaction."""

import contextlib
import os
import sqlite3
import threading


class Store:
    def __init__(self, folder, file_name, schema):
        os.makedirs(folder, exist_ok=True)
        self._lock = threading.Lock()
        self._db = sqlite3.connect(os.path.join(folder, file_name), check_same_thread=False)
        self._db.row_factory = sqlite3.Row
        self._db.execute("PRAGMA journal_mode=WAL")
        self._db.execute("PRAGMA synchronous=NORMAL")
        self._db.executescript(schema)

    @contextlib.contextmanager
    def transaction(self):
        """Requests are serialised: numbering and single-use checks need no finer locking."""
        with self._lock, self._db:
            yield self._db

    def close(self):
        with self._lock:
            self._db.close()
