"""sqlite storage in a server's data folder; one request runs as one transaction."""

import contextlib
import os
import sqlite3
import threading
import traceback

# Large pages: a vault's content of tens of megabytes spans a few hundred pages instead of
# thousands. Only a new database takes it; an existing one keeps the size it was made with.
PAGE_SIZE = 65536


def _connect(path):
    db = sqlite3.connect(path, check_same_thread=False)
    db.execute("PRAGMA synchronous=NORMAL")
    return db


class Store:
    def __init__(self, folder, file_name, schema):
        os.makedirs(folder, exist_ok=True)
        self._path = os.path.join(folder, file_name)
        self._lock = threading.Lock()
        self._db = sqlite3.connect(self._path, check_same_thread=False)
        self._db.row_factory = sqlite3.Row
        self._db.execute(f"PRAGMA page_size={PAGE_SIZE}")
        self._db.execute("PRAGMA journal_mode=WAL")
        self._db.execute("PRAGMA synchronous=NORMAL")
        # Commits leave their changes in the write-ahead log; a connection of its own copies them
        # into the database on a thread of its own, so that neither the request that made them
        # nor the next one waits for that copy and its flush to disk.
        self._db.execute("PRAGMA wal_autocheckpoint=0")
        self._db.executescript(schema)
        self._checkpoints = _Checkpointer(self._path)

    @contextlib.contextmanager
    def transaction(self):
        """Requests are serialised: numbering and single-use checks need no finer locking."""
        with self._lock, self._db:
            yield self._db

    def checkpoint(self):
        """Asks for the committed changes to be copied into the database file; returns at once."""
        self._checkpoints.ask()

    def settle(self):
        """Waits until every change committed before the call is in the database file."""
        self._checkpoints.settle()

    def close(self):
        self._checkpoints.stop()
        with self._lock:
            self._db.close()


class _Checkpointer:
    """One thread and connection that run the checkpoints asked for; asks made while one runs
    are answered by a single next one."""

    def __init__(self, path):
        self._path = path
        self._condition = threading.Condition()
        self._asked = 0  # asks so far
        self._done = 0  # asks the last finished checkpoint covers
        self._stopping = False
        self._thread = threading.Thread(target=self._run, name="checkpoint", daemon=True)
        self._thread.start()

    def ask(self):
        with self._condition:
            self._asked += 1
            self._condition.notify_all()

    def settle(self):
        with self._condition:
            if self._stopping:  # closed: the last connection's close made the copy
                return
            self.ask()
            wanted = self._asked
            self._condition.wait_for(lambda: self._done >= wanted)

    def stop(self):
        self.settle()
        with self._condition:
            self._stopping = True
            self._condition.notify_all()
        self._thread.join()

    def _run(self):
        db = _connect(self._path)
        try:
            while True:
                with self._condition:
                    self._condition.wait_for(lambda: self._asked > self._done or self._stopping)
                    if self._asked == self._done:
                        return
                    covered = self._asked
                try:
                    db.execute("PRAGMA wal_checkpoint(PASSIVE)")
                except sqlite3.Error:  # the log stays; the next checkpoint copies it
                    traceback.print_exc()
                with self._condition:
                    self._done = covered
                    self._condition.notify_all()
        finally:
            db.close()
