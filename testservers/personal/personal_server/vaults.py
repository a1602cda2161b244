"""Personal vault registration, devices, and the event logs shared with personal shared vaults."""

import json

from server_common.large_text import JsonText, is_plain

from .routes import endpoint
from .wire import NO_CONTENT, Refusal, Reply, iso, matches, digest, new_id


def authenticate(ctx, db, body, id_key, code_key, with_device=True):
    """Checks the vault's code, then the calling device; answers (vault id, device index)."""
    vault_id = body.text(id_key)
    code = body.text(code_key)
    row = db.execute("SELECT auth_digest FROM vaults WHERE id = ?", (vault_id,)).fetchone()
    if row is None or not matches(code, row["auth_digest"]):
        raise Refusal("unauthorized")
    if not with_device:
        return vault_id, None
    device_index = body.integer("deviceIndex")
    now = ctx.clock.now()
    app_version = body.data.get("appVersion")
    device = db.execute("SELECT revoked, app_version FROM devices WHERE vault_id = ? AND device_index = ?",
                        (vault_id, device_index)).fetchone()
    if device is None:
        # A device becomes known with its first request (a paired device picks its own index).
        db.execute("INSERT INTO devices (vault_id, device_index, app_version, created_at, active_at)"
                   " VALUES (?, ?, ?, ?, ?)",
                   (vault_id, device_index, app_version if isinstance(app_version, str) else "", now, now))
    elif device["revoked"]:
        raise Refusal("device_revoked")
    else:
        db.execute("UPDATE devices SET active_at = ?, app_version = ? WHERE vault_id = ? AND device_index = ?",
                   (now, app_version if isinstance(app_version, str) else device["app_version"],
                    vault_id, device_index))
    return vault_id, device_index


# --- event logs -------------------------------------------------------------------------------

def create_log(db, log_id):
    db.execute("INSERT INTO logs (id) VALUES (?)", (log_id,))


def delete_log(db, log_id):
    for table, column in (("logs", "id"), ("events", "log_id"), ("sync_status", "log_id")):
        db.execute(f"DELETE FROM {table} WHERE {column} = ?", (log_id,))


def _revision(db, log_id):
    return db.execute("SELECT revision FROM logs WHERE id = ?", (log_id,)).fetchone()[0]


def _store_events(db, now, log_id, events):
    """Stores (index, data) pairs in their order, each taking the log's next revision; a later copy
    of an index replaces an earlier one. One statement for the batch: uploads hold whole imports."""
    if not events:
        return
    first = _revision(db, log_id) + 1
    db.executemany("INSERT INTO events (log_id, idx, data, created_at, revision) VALUES (?, ?, ?, ?, ?)"
                   " ON CONFLICT (log_id, idx) DO UPDATE SET data = excluded.data, revision = excluded.revision",
                   ((log_id, index, data, now, first + offset) for offset, (index, data) in enumerate(events)))
    db.execute("UPDATE logs SET revision = ? WHERE id = ?", (first + len(events) - 1, log_id))


def seed_events(db, now, log_id, events):
    """Stores the given numbered events where the log has none; existing copies stay."""
    if any(index < 0 for index, _ in events):
        raise Refusal("bad_request")
    known = {row[0] for row in db.execute(
        "SELECT idx FROM events WHERE log_id = ? AND idx IN (SELECT value FROM json_each(?))",
        (log_id, json.dumps([index for index, _ in events])))}
    fresh = []
    for index, data in events:
        if index not in known:
            known.add(index)
            fresh.append((index, data))
    _store_events(db, now, log_id, fresh)


def append_events(db, now, log_id, queue, missing):
    """Stores re-sent events under their index, then numbers the queue after the highest index."""
    temp_ids = [temp_id for temp_id, _ in queue]
    if len(set(temp_ids)) != len(temp_ids) or any(index < 0 for index, _ in missing):
        raise Refusal("bad_request")
    highest = db.execute("SELECT MAX(idx) FROM events WHERE log_id = ?", (log_id,)).fetchone()[0]
    highest = max([index for index, _ in missing] + ([] if highest is None else [highest]), default=None)
    next_index = 0 if highest is None else highest + 1
    numbered = [(next_index + offset, data) for offset, (_, data) in enumerate(queue)]
    _store_events(db, now, log_id, missing + numbered)
    return {str(temp_id): index for temp_id, (index, _) in zip(temp_ids, numbered)}


def _status(db, log_id, vault_id, device_index):
    key = (log_id, vault_id, device_index)
    db.execute("INSERT OR IGNORE INTO sync_status (log_id, vault_id, device_index) VALUES (?, ?, ?)", key)
    return db.execute("SELECT * FROM sync_status WHERE log_id = ? AND vault_id = ? AND device_index = ?",
                      key).fetchone()


def _events_json(rows):
    """The events as a reply's member. An import makes hundreds of thousands: when their data are
    all plain Base64, as the app sends, each is written straight into the text rather than
    through a dictionary and json.dumps."""
    # The events of one upload share their creation time: each distinct one is written once.
    dates = {}
    events = []
    for index, data, created_at in rows:
        date = dates.get(created_at)
        if date is None:
            date = dates[created_at] = iso(created_at)
        events.append((index, data, date))
    # Checked a few hundred at a time: a call for each would cost more than the check itself.
    if not all(is_plain("".join([data for _, data, _ in events[at:at + 512]])) for at in range(0, len(events), 512)):
        return [{"eventIndex": index, "encryptedData": data, "createdAt": date} for index, data, date in events]
    return JsonText("[", ",".join([f'{{"eventIndex":{index},"encryptedData":"{data}","createdAt":"{date}"}}'
                                   for index, data, date in events]), "]")


def all_events(db, log_id):
    return _events_json(db.execute("SELECT idx, data, created_at FROM events WHERE log_id = ? ORDER BY idx",
                                   (log_id,)))


def events_for_device(db, log_id, vault_id, device_index, last_index):
    """Events after last_index, plus fresh copies of events the device reported missing."""
    status = _status(db, log_id, vault_id, device_index)
    # Indices are 64-bit: a bound beyond them selects as the nearest one does.
    last_index = min(max(last_index, -2**63), 2**63 - 1)
    # Both halves read only the rows they send, through the (log, index) key.
    rows = db.execute(
        "SELECT idx, data, created_at FROM events WHERE log_id = ? AND idx > ?"
        " UNION ALL"
        " SELECT e.idx, e.data, e.created_at FROM json_each(?) m CROSS JOIN events e"
        "   ON e.log_id = ? AND e.idx = m.value WHERE m.value <= ? AND e.revision > ?"
        " ORDER BY 1",
        (log_id, last_index, status["missing"], log_id, last_index, status["missing_revision"]))
    events = _events_json(rows)
    db.execute("UPDATE sync_status SET fetched_revision = ? WHERE log_id = ? AND vault_id = ? AND device_index = ?",
               (_revision(db, log_id), log_id, vault_id, device_index))
    return events


def other_devices_missing(db, log_id, vault_id, device_index):
    """Indices that other live devices reported missing and that no one has re-sent since."""
    rows = db.execute(
        "SELECT DISTINCT m.value FROM sync_status s"
        " JOIN devices d ON d.vault_id = s.vault_id AND d.device_index = s.device_index AND d.revoked = 0"
        " JOIN json_each(s.missing) m"
        " LEFT JOIN events e ON e.log_id = s.log_id AND e.idx = m.value"
        " WHERE s.log_id = ? AND NOT (s.vault_id = ? AND s.device_index = ?)"
        " AND (s.log_id = s.vault_id OR EXISTS (SELECT 1 FROM recipients r"
        "      WHERE r.shared_vault_id = s.log_id AND r.vault_id = s.vault_id AND r.active = 1))"
        " AND (e.revision IS NULL OR e.revision <= s.missing_revision)"
        " ORDER BY m.value",
        (log_id, vault_id, device_index))
    return [row[0] for row in rows]


def report_status(db, log_id, vault_id, device_index, last_index, missing):
    _status(db, log_id, vault_id, device_index)
    db.execute("UPDATE sync_status SET last_event_index = ?, missing = ?, missing_revision = fetched_revision"
               " WHERE log_id = ? AND vault_id = ? AND device_index = ?",
               (last_index, json.dumps(sorted(set(missing))), log_id, vault_id, device_index))


def events_reply(db, log_id, vault_id, device_index, last_index):
    return Reply(200, {
        "events": events_for_device(db, log_id, vault_id, device_index, last_index),
        "otherDevicesMissingEventIds": other_devices_missing(db, log_id, vault_id, device_index),
    })


# --- personal vault endpoints -----------------------------------------------------------------

def _perso(ctx, db, body, with_device=True):
    return authenticate(ctx, db, body, "vaultSyncId", "syncAuthCode", with_device)


@endpoint("api2", "create-perso-vault", checks_app_version=True)
def create_perso_vault(ctx, db, body):
    code = body.non_empty_text("syncAuthCode")
    vault_id = new_id()
    db.execute("INSERT INTO vaults (id, auth_digest, created_at) VALUES (?, ?, ?)",
               (vault_id, digest(code), ctx.clock.now()))
    create_log(db, vault_id)
    return Reply(200, {"vaultSyncId": vault_id})


@endpoint("api2", "get-perso-vault-events", checks_app_version=True)
def get_perso_vault_events(ctx, db, body):
    vault_id, device = _perso(ctx, db, body)
    return events_reply(db, vault_id, vault_id, device, body.integer("lastEventIndex"))


@endpoint("api2", "get-all-perso-vault-events", checks_app_version=True)
def get_all_perso_vault_events(ctx, db, body):
    vault_id, _ = _perso(ctx, db, body, with_device=False)
    return Reply(200, {"allEvents": all_events(db, vault_id)})


@endpoint("api2", "update-perso-vault-events", checks_app_version=True)
def update_perso_vault_events(ctx, db, body):
    vault_id, _ = _perso(ctx, db, body)
    inserted = append_events(db, ctx.clock.now(), vault_id,
                             body.indexed_items("encryptedEventsQueue", "tempId"),
                             body.indexed_items("encryptedMissingEvents", "eventIndex"))
    return Reply(200, {"insertedEventIdsMap": inserted})


@endpoint("api2", "update-device-sync-status", checks_app_version=True)
def update_device_sync_status(ctx, db, body):
    vault_id, device = _perso(ctx, db, body)
    report_status(db, vault_id, vault_id, device, body.integer("lastEventIndex"), body.integers("missingEventIds"))
    return NO_CONTENT


@endpoint("api2", "get-device-sync-statuses", checks_app_version=True)
def get_device_sync_statuses(ctx, db, body):
    vault_id, _ = _perso(ctx, db, body)
    rows = db.execute(
        "SELECT d.device_index, d.app_version, d.created_at, d.active_at, s.last_event_index, s.missing"
        " FROM devices d LEFT JOIN sync_status s"
        " ON s.log_id = d.vault_id AND s.vault_id = d.vault_id AND s.device_index = d.device_index"
        " WHERE d.vault_id = ? AND d.revoked = 0 ORDER BY d.device_index", (vault_id,))
    return Reply(200, {"devices": [{
        "deviceIndex": row["device_index"],
        "appVersion": row["app_version"],
        "lastEventIndex": -1 if row["last_event_index"] is None else row["last_event_index"],
        "missingEventIndices": json.loads(row["missing"] or "[]"),
        "createdAt": iso(row["created_at"]),
        "activeAt": iso(row["active_at"]),
    } for row in rows]})


@endpoint("api2", "revoke-device", checks_app_version=True)
def revoke_device(ctx, db, body):
    vault_id, _ = authenticate(ctx, db, body, "vaultId", "syncAuthCode")
    target = body.integer("deviceToRevokeIndex")
    now = ctx.clock.now()
    db.execute("INSERT INTO devices (vault_id, device_index, app_version, created_at, active_at, revoked)"
               " VALUES (?, ?, '', ?, ?, 1) ON CONFLICT (vault_id, device_index) DO UPDATE SET revoked = 1",
               (vault_id, target, now, now))
    return NO_CONTENT
