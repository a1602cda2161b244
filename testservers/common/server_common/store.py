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
        # Commits leave their changes in the write-ahead log; `checkpoint` copies them into the
        # database once the reply has gone, so that an upload of tens of megabytes is not answered
        # only after that copy and its flush to disk.
        self._db.execute("PRAGMA wal_autocheckpoint=0")
        self._db.executescript(schema)

    @contextlib.contextmanager
    def transaction(self):
        """Requests are serialised: numbering and single-use checks need no finer locking."""
        with self._lock, self._db:
            yield self._db

    def checkpoint(self):
        with self._lock:
            self._db.execute("PRAGMA wal_checkpoint(PASSIVE)")

    def close(self):
        with self._lock:
            self._db.close()
