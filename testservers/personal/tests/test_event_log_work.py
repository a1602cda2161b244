"""The event log's storage and reads, called in-process to count the work they do: an upload holds
a whole import (a hundred thousand events), so storing or reading must not cost statements per
event, nor read rows that are not sent."""

import json
import tempfile
import unittest
import unittest.mock

import tests.server_process  # noqa: F401 (puts the shared server code on the path)
from personal_server import vaults
from personal_server.store import Store
from server_common.wire import Reply

NOW = 1_700_000_000.0


def sent(events):
    """The events as a reply sends them."""
    body = Reply(200, {"events": events}).body()
    return json.loads(b"".join(piece if isinstance(piece, bytes) else piece.encode("ascii") for piece in body))["events"]


class CountingConnection:
    """The request's connection, counting the statements the server's code runs (a batch run
    through executemany is one) and the steps sqlite's engine takes for them."""

    def __init__(self, db):
        self.db = db
        self.statements = 0
        self.steps = 0

    def _step(self):
        self.steps += 1
        return 0

    def execute(self, *args):
        self.statements += 1
        return self.db.execute(*args)

    def executemany(self, *args):
        self.statements += 1
        return self.db.executemany(*args)

    def __enter__(self):
        self.db.set_progress_handler(self._step, 1)
        return self

    def __exit__(self, *exc):
        self.db.set_progress_handler(None, 1)
        return False


class EventLogWorkTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.store = Store(self.folder.name)
        self.next_log = 0

    def tearDown(self):
        self.store.close()
        self.folder.cleanup()

    def new_log(self, events=0):
        """A personal vault's log holding `events` events, read once by device 1."""
        self.next_log += 1
        log_id = f"log{self.next_log}"
        with self.store.transaction() as db:
            db.execute("INSERT INTO vaults (id, auth_digest, created_at) VALUES (?, '', ?)", (log_id, NOW))
            db.execute("INSERT INTO devices (vault_id, device_index, app_version, created_at, active_at)"
                       " VALUES (?, 1, '', ?, ?)", (log_id, NOW, NOW))
            vaults.create_log(db, log_id)
            vaults.append_events(db, NOW, log_id, [(i, f"e{i}") for i in range(events)], [])
        return log_id

    def counted(self, action):
        with self.store.transaction() as db, CountingConnection(db) as counting:
            result = action(counting)
        return counting, result

    def rows(self, log_id):
        with self.store.transaction() as db:
            return [tuple(row) for row in db.execute(
                "SELECT idx, data, revision FROM events WHERE log_id = ? ORDER BY idx", (log_id,))]

    def test_an_upload_runs_the_same_statements_whatever_the_number_of_events(self):
        counts = []
        for size in (40, 80):
            log_id = self.new_log(events=3)
            queue = [(temp_id, f"q{temp_id}") for temp_id in range(size)]
            missing = [(index, f"m{index}") for index in (1, 2)] * (size // 4)
            counting, inserted = self.counted(lambda db: vaults.append_events(db, NOW, log_id, queue, missing))
            counts.append(counting.statements)
            self.assertEqual(inserted, {str(temp_id): 3 + temp_id for temp_id in range(size)})
            # Each stored copy took the next revision in the order sent: the re-sent ones first, the
            # last copy of an index holding it, then the queue.
            self.assertEqual(self.rows(log_id),
                             [(0, "e0", 1), (1, "m1", 3 + len(missing) - 1), (2, "m2", 3 + len(missing))]
                             + [(3 + i, f"q{i}", 3 + len(missing) + 1 + i) for i in range(size)])
        self.assertEqual(counts[0], counts[1])

    def test_seeding_a_log_runs_the_same_statements_whatever_the_number_of_events(self):
        counts = []
        for size in (40, 80):
            log_id = self.new_log(events=2)
            events = [(index, f"s{index}") for index in range(size)] + [(size + 5, "first"), (size + 5, "second")]
            counting, _ = self.counted(lambda db: vaults.seed_events(db, NOW, log_id, events))
            counts.append(counting.statements)
            # Copies the log holds stay; the first copy of a new index is stored, in the order given.
            self.assertEqual(self.rows(log_id),
                             [(0, "e0", 1), (1, "e1", 2)] + [(i, f"s{i}", i + 1) for i in range(2, size)]
                             + [(size + 5, "first", size + 1)])
        self.assertEqual(counts[0], counts[1])

    def report_missing(self, log_id, device, indices):
        with self.store.transaction() as db:
            db.execute("INSERT INTO devices (vault_id, device_index, app_version, created_at, active_at)"
                       " VALUES (?, ?, '', ?, ?)", (log_id, device, NOW, NOW))
            vaults.events_for_device(db, log_id, log_id, device, -1)
            vaults.report_status(db, log_id, log_id, device, 0, indices)

    def test_asking_for_missing_events_runs_the_same_statements_whatever_their_number(self):
        counts = []
        for size in (20, 40):
            log_id = self.new_log(events=size)
            self.report_missing(log_id, 2, range(0, size, 2))
            self.report_missing(log_id, 3, [1, 2, size + 7])
            counting, wanted = self.counted(lambda db: vaults.other_devices_missing(db, log_id, log_id, 1))
            counts.append(counting.statements)
            self.assertEqual(wanted, sorted(set(range(0, size, 2)) | {1, size + 7}))
        self.assertEqual(counts[0], counts[1])

    def test_reading_new_events_reads_only_the_rows_sent(self):
        steps = []
        for size in (50, 100):
            log_id = self.new_log(events=size)
            self.report_missing(log_id, 2, [3])
            with self.store.transaction() as db:
                vaults.append_events(db, NOW, log_id, [], [(3, "e3-again")])
            counting, events = self.counted(lambda db: vaults.events_for_device(db, log_id, log_id, 2, size - 3))
            steps.append(counting.steps)
            self.assertEqual([(e["eventIndex"], e["encryptedData"]) for e in sent(events)],
                             [(3, "e3-again"), (size - 2, f"e{size - 2}"), (size - 1, f"e{size - 1}")])
        self.assertEqual(steps[0], steps[1])

    def test_a_last_index_beyond_64_bits_reads_as_the_nearest_one(self):
        log_id = self.new_log(events=2)
        for last_index, expected in ((2**70, []), (-2**70, [0, 1]), (2**63 - 1, []), (-1, [0, 1])):
            with self.subTest(last_index=last_index), self.store.transaction() as db:
                events = vaults.events_for_device(db, log_id, log_id, 1, last_index)
                self.assertEqual([e["eventIndex"] for e in sent(events)], expected)

    def test_events_of_one_upload_share_one_written_date(self):
        log_id = self.new_log(events=30)
        with self.store.transaction() as db:
            vaults.append_events(db, NOW + 1.5, log_id, [(0, "later")], [])
        written = []
        write = vaults.iso

        def iso(moment):
            written.append(moment)
            return write(moment)

        with unittest.mock.patch.object(vaults, "iso", iso), self.store.transaction() as db:
            events = vaults.all_events(db, log_id)
        self.assertEqual(sorted(written), [NOW, NOW + 1.5])
        self.assertEqual([e["createdAt"] for e in sent(events)], ["2023-11-14T22:13:20.000Z"] * 30 + ["2023-11-14T22:13:21.500Z"])


if __name__ == "__main__":
    unittest.main()
