"""One-time transfers: an encrypted block fetched once, under an identifier and a code."""

from .routes import endpoint
from .vaults import authenticate
from .wire import NO_CONTENT, Refusal, Reply, digest, iso, matches, new_id

SYNC_TYPES = ("NEW_DEVICE", "PASSWORD_RECOVERY", "DATA_RECOVERY")


def _wipe_expired(db, now):
    db.execute("UPDATE transfers SET data = '' WHERE expires_at <= ? AND data != ''", (now,))


def _find(ctx, db, body):
    """The transfer named by "syncId", of the type asked, once its code is checked."""
    sync_id = body.text("syncId")
    code = body.text("syncCode")
    sync_type = body.text("syncType")
    _wipe_expired(db, ctx.clock.now())
    row = db.execute("SELECT * FROM transfers WHERE id = ?", (sync_id,)).fetchone()
    if row is None or row["sync_type"] != sync_type:
        raise Refusal("bad_sync_id")
    if not matches(code, row["code_digest"]):
        raise Refusal("bad_sync_code")
    return row


def _expired(ctx, row):
    return row["expires_at"] <= ctx.clock.now()


@endpoint("api2", "sendEncryptedDataForOneTimeSync")
def send_encrypted_data(ctx, db, body):
    data = body.text("encryptedData")
    code = body.non_empty_text("syncCode")
    sync_type = body.text("syncType")
    if sync_type not in SYNC_TYPES:
        raise Refusal("bad_request")
    vault_id, _ = authenticate(ctx, db, body, "vaultSyncId", "vaultAuthCode")
    now = ctx.clock.now()
    _wipe_expired(db, now)
    sync_id = new_id()
    expires_at = now + ctx.config.get("transferLifetimeSeconds")
    db.execute("INSERT INTO transfers (id, sync_type, code_digest, data, vault_id, expires_at)"
               " VALUES (?, ?, ?, ?, ?, ?)", (sync_id, sync_type, digest(code), data, vault_id, expires_at))
    return Reply(201, {"syncId": sync_id, "expirationDate": iso(expires_at)})


@endpoint("api", "getEncryptedDataForOneTimeSync")
def get_encrypted_data(ctx, db, body):
    row = _find(ctx, db, body)
    if row["consumed"]:
        raise Refusal("already_consumed")
    if _expired(ctx, row):
        raise Refusal("expired")
    db.execute("UPDATE transfers SET consumed = 1, data = '' WHERE id = ?", (row["id"],))
    return Reply(200, {"data": row["data"]})


@endpoint("api", "cancelOneTimeSync")
def cancel(ctx, db, body):
    row = _find(ctx, db, body)
    db.execute("DELETE FROM transfers WHERE id = ?", (row["id"],))
    return NO_CONTENT


@endpoint("api", "getOneTimeSyncStatus")
def status(ctx, db, body):
    row = _find(ctx, db, body)
    if row["consumed"]:
        text = "COMPLETE"
    elif _expired(ctx, row):
        text = "EXPIRED"
    else:
        text = "PENDING"
    return Reply(200, {"syncStatus": text})
