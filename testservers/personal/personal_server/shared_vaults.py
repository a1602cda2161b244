"""Personal shared vaults: one event log per shared vault, read and written by its recipients."""

from .contacts import other_party
from .routes import endpoint
from .vaults import (append_events, authenticate, create_log, delete_log, events_reply, report_status,
                     seed_events)
from .wire import NO_CONTENT, Refusal, Reply, new_id


def _caller(ctx, db, body):
    return authenticate(ctx, db, body, "vaultId", "vaultAuthCode")


def _check_access(db, shared_vault_id, vault_id):
    if db.execute("SELECT 1 FROM shared_vaults WHERE id = ?", (shared_vault_id,)).fetchone() is None:
        raise Refusal("shared_vault_missing_error")
    row = db.execute("SELECT active FROM recipients WHERE shared_vault_id = ? AND vault_id = ?",
                     (shared_vault_id, vault_id)).fetchone()
    if row is None or not row["active"]:
        raise Refusal("shared_vault_access_revoked")


@endpoint("api2", "create-shared-vault", checks_app_version=True)
def create_shared_vault(ctx, db, body):
    vault_id, _ = _caller(ctx, db, body)
    shared_vault_id = new_id()
    db.execute("INSERT INTO shared_vaults (id, created_at) VALUES (?, ?)", (shared_vault_id, ctx.clock.now()))
    db.execute("INSERT INTO recipients (shared_vault_id, vault_id, active) VALUES (?, ?, 1)",
               (shared_vault_id, vault_id))
    create_log(db, shared_vault_id)
    return Reply(200, {"sharedVaultId": shared_vault_id})


@endpoint("api2", "invite-contact-to-shared-vault", checks_app_version=True)
def invite_contact_to_shared_vault(ctx, db, body):
    vault_id, _ = _caller(ctx, db, body)
    shared_vault_id = body.text("sharedVaultId")
    relationship_id = body.text("contactRelationshipId")
    events = body.indexed_items("allVaultEvents", "eventIndex")
    _check_access(db, shared_vault_id, vault_id)
    contact = other_party(db, relationship_id, vault_id, unknown_error="contact_relationship_revoked")
    db.execute("INSERT INTO recipients (shared_vault_id, vault_id, active) VALUES (?, ?, 1)"
               " ON CONFLICT (shared_vault_id, vault_id) DO UPDATE SET active = 1", (shared_vault_id, contact))
    seed_events(db, ctx.clock.now(), shared_vault_id, events)
    return NO_CONTENT


@endpoint("api2", "remove-recipient-from-shared-vault", checks_app_version=True)
def remove_recipient_from_shared_vault(ctx, db, body):
    # Who owns a shared vault is written in its encrypted log; the app checks it before asking.
    vault_id, _ = _caller(ctx, db, body)
    shared_vault_id = body.text("sharedVaultId")
    recipient = body.text("recipientVaultId")
    _check_access(db, shared_vault_id, vault_id)
    db.execute("UPDATE recipients SET active = 0 WHERE shared_vault_id = ? AND vault_id = ?",
               (shared_vault_id, recipient))
    if db.execute("SELECT 1 FROM recipients WHERE shared_vault_id = ? AND active = 1",
                  (shared_vault_id,)).fetchone() is None:
        db.execute("DELETE FROM shared_vaults WHERE id = ?", (shared_vault_id,))
        db.execute("DELETE FROM recipients WHERE shared_vault_id = ?", (shared_vault_id,))
        delete_log(db, shared_vault_id)
    return NO_CONTENT


@endpoint("api2", "acknowledge-shared-vault-revocation", checks_app_version=True)
def acknowledge_shared_vault_revocation(ctx, db, body):
    vault_id, _ = _caller(ctx, db, body)
    shared_vault_id = body.text("sharedVaultId")
    db.execute("DELETE FROM recipients WHERE shared_vault_id = ? AND vault_id = ? AND active = 0",
               (shared_vault_id, vault_id))
    if db.execute("SELECT 1 FROM recipients WHERE shared_vault_id = ? AND vault_id = ?",
                  (shared_vault_id, vault_id)).fetchone() is None:
        db.execute("DELETE FROM sync_status WHERE log_id = ? AND vault_id = ?", (shared_vault_id, vault_id))
    return NO_CONTENT


@endpoint("api2", "get-shared-vault-events", checks_app_version=True)
def get_shared_vault_events(ctx, db, body):
    vault_id, device = _caller(ctx, db, body)
    last_index = body.integer("lastSharedEventIndex")
    shared_vault_id = body.text("sharedVaultId")
    _check_access(db, shared_vault_id, vault_id)
    return events_reply(db, shared_vault_id, vault_id, device, last_index)


@endpoint("api2", "update-shared-vault-events", checks_app_version=True)
def update_shared_vault_events(ctx, db, body):
    vault_id, _ = _caller(ctx, db, body)
    shared_vault_id = body.text("sharedVaultId")
    queue = body.indexed_items("encryptedEventsQueue", "tempId")
    missing = body.indexed_items("encryptedMissingEvents", "eventIndex")
    _check_access(db, shared_vault_id, vault_id)
    return Reply(200, {"insertedEventIdsMap": append_events(db, ctx.clock.now(), shared_vault_id, queue, missing)})


@endpoint("api2", "update-shared-vault-device-sync-status", checks_app_version=True)
def update_shared_vault_device_sync_status(ctx, db, body):
    vault_id, device = _caller(ctx, db, body)
    shared_vault_id = body.text("sharedVaultId")
    last_index = body.integer("lastEventIndex")
    missing = body.integers("missingEventIds")
    _check_access(db, shared_vault_id, vault_id)
    report_status(db, shared_vault_id, vault_id, device, last_index, missing)
    return NO_CONTENT
