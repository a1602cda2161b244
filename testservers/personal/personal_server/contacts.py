"""Trusted-contact relationships: invitation, binding, messages and data backups.

A relationship is created by its inviter and bound to the invitee's vault when a vault that
fetched one of its invitations asks for the inviter's vault identifier. An unknown relationship,
a revoked one, or one the caller is no party to is answered as revoked.
"""

from .routes import endpoint
from .vaults import authenticate
from .wire import NO_CONTENT, Refusal, Reply, digest, iso, matches, new_id


def _caller(ctx, db, body):
    vault_id, _ = authenticate(ctx, db, body, "vaultId", "vaultAuthCode")
    return vault_id


def _row(db, relationship_id):
    return db.execute("SELECT * FROM relationships WHERE id = ?", (relationship_id,)).fetchone()


def _is_party(row, vault_id):
    return vault_id in (row["inviter"], row["invitee"])


def relationship(db, relationship_id, vault_id, unknown_error="revoked"):
    row = _row(db, relationship_id)
    if row is None or row["revoked"] or not _is_party(row, vault_id):
        raise Refusal(unknown_error)
    return row


def other_party(db, relationship_id, vault_id, unknown_error="revoked"):
    row = relationship(db, relationship_id, vault_id, unknown_error)
    if row["invitee"] is None:
        raise Refusal("pending_invitation")
    return row["invitee"] if vault_id == row["inviter"] else row["inviter"]


def _forget(db, relationship_id, with_relationship):
    for table in ("invitations", "messages", "backups"):
        db.execute(f"DELETE FROM {table} WHERE relationship_id = ?", (relationship_id,))
    if with_relationship:
        db.execute("DELETE FROM relationships WHERE id = ?", (relationship_id,))


def _wipe_expired_invitations(db, now):
    # The rows stay: they tell which vault fetched an invitation of which relationship.
    db.execute("UPDATE invitations SET data = '' WHERE expires_at <= ? AND data != ''", (now,))


@endpoint("api2", "create-trusted-contact-relationship", checks_app_version=True)
def create_trusted_contact_relationship(ctx, db, body):
    vault_id = _caller(ctx, db, body)
    relationship_id = new_id()
    db.execute("INSERT INTO relationships (id, inviter, created_at) VALUES (?, ?, ?)",
               (relationship_id, vault_id, ctx.clock.now()))
    return Reply(200, {"contactRelationshipId": relationship_id})


def _new_invitation_id(db):
    # The app takes an invitation code only as three parts of 8 characters each.
    while True:
        candidate = new_id()[:8]
        if db.execute("SELECT 1 FROM invitations WHERE id = ?", (candidate,)).fetchone() is None:
            return candidate


@endpoint("api2", "generate-contact-invitation", checks_app_version=True)
def generate_contact_invitation(ctx, db, body):
    vault_id = _caller(ctx, db, body)
    data = body.text("encryptedContactData")
    code = body.non_empty_text("invitationAuthCode")
    row = relationship(db, body.text("contactRelationshipId"), vault_id)
    if row["inviter"] != vault_id:
        raise Refusal("revoked")
    now = ctx.clock.now()
    _wipe_expired_invitations(db, now)
    invitation_id = _new_invitation_id(db)
    expires_at = now + ctx.config.get("invitationLifetimeSeconds")
    db.execute("INSERT INTO invitations (id, relationship_id, auth_digest, data, expires_at)"
               " VALUES (?, ?, ?, ?, ?)", (invitation_id, row["id"], digest(code), data, expires_at))
    return Reply(200, {"invitationId": invitation_id, "expirationDate": iso(expires_at)})


@endpoint("api2", "get-contact-invitation-data", checks_app_version=True)
def get_contact_invitation_data(ctx, db, body):
    vault_id = _caller(ctx, db, body)
    invitation_id = body.text("invitationId")
    code = body.text("invitationAuthCode")
    now = ctx.clock.now()
    _wipe_expired_invitations(db, now)
    invitation = db.execute("SELECT * FROM invitations WHERE id = ?", (invitation_id,)).fetchone()
    row = invitation and _row(db, invitation["relationship_id"])
    if (row is None or row["revoked"] or invitation["expires_at"] <= now
            or not matches(code, invitation["auth_digest"])):
        raise Refusal("bad_sync_id")
    if row["inviter"] == vault_id:
        raise Refusal("cannot_self_accept_invitation")
    # An invitation serves one vault only, and a bound relationship only its invitee.
    if invitation["fetched_by"] not in (None, vault_id) or row["invitee"] not in (None, vault_id):
        raise Refusal("bad_sync_id")
    db.execute("UPDATE invitations SET fetched_by = ? WHERE id = ?", (vault_id, invitation_id))
    return Reply(200, {"encryptedContactData": invitation["data"]})


@endpoint("api2", "get-contact-vault-id", checks_app_version=True)
def get_contact_vault_id(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    row = _row(db, relationship_id)
    if (row is not None and not row["revoked"] and row["invitee"] is None and row["inviter"] != vault_id
            and db.execute("SELECT 1 FROM invitations WHERE relationship_id = ? AND fetched_by = ?",
                           (relationship_id, vault_id)).fetchone() is not None):
        db.execute("UPDATE relationships SET invitee = ? WHERE id = ?", (vault_id, relationship_id))
    return Reply(200, {"contactVaultId": other_party(db, relationship_id, vault_id)})


@endpoint("api2", "revoke-contact-relationship", checks_app_version=True)
def revoke_contact_relationship(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    row = _row(db, relationship_id)
    if row is None:
        return NO_CONTENT  # already cleaned up by the other side
    if not _is_party(row, vault_id):
        raise Refusal("revoked")
    db.execute("UPDATE relationships SET revoked = 1 WHERE id = ?", (relationship_id,))
    _forget(db, relationship_id, with_relationship=False)
    return NO_CONTENT


@endpoint("api2", "clean-up-contact-relationship", checks_app_version=True)
def clean_up_contact_relationship(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    row = _row(db, relationship_id)
    if row is not None and _is_party(row, vault_id):
        _forget(db, relationship_id, with_relationship=True)
    return NO_CONTENT


@endpoint("api2", "send-message-to-trusted-contact", checks_app_version=True)
def send_message_to_trusted_contact(ctx, db, body):
    vault_id = _caller(ctx, db, body)
    relationship_id = body.text("contactRelationshipId")
    message = body.text("encryptedMessage")
    relationship(db, relationship_id, vault_id)  # kept for the invitee until it accepts
    db.execute("INSERT INTO messages (relationship_id, sender, data) VALUES (?, ?, ?)",
               (relationship_id, vault_id, message))
    return NO_CONTENT


@endpoint("api2", "get-contact-messages", checks_app_version=True)
def get_contact_messages(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    other_party(db, relationship_id, vault_id)
    rows = db.execute("SELECT id, data FROM messages WHERE relationship_id = ? AND sender != ? ORDER BY id",
                      (relationship_id, vault_id)).fetchall()
    db.executemany("UPDATE messages SET delivered = 1 WHERE id = ?", [(row["id"],) for row in rows])
    return Reply(200, {"messages": [row["data"] for row in rows]})


@endpoint("api2", "clean-up-contact-messages", checks_app_version=True)
def clean_up_contact_messages(ctx, db, body):
    # Only what was already handed out goes: a message sent since the last read waits for the next.
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    relationship(db, relationship_id, vault_id)
    db.execute("DELETE FROM messages WHERE relationship_id = ? AND sender != ? AND delivered = 1",
               (relationship_id, vault_id))
    return NO_CONTENT


@endpoint("api2", "entrust-contact-with-data-backups", checks_app_version=True)
def entrust_contact_with_data_backups(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    backups = body.text("encryptedDeviceBackups")
    other_party(db, relationship_id, vault_id)
    db.execute("INSERT INTO backups (relationship_id, owner, data) VALUES (?, ?, ?)"
               " ON CONFLICT (relationship_id, owner) DO UPDATE SET data = excluded.data",
               (relationship_id, vault_id, backups))
    return NO_CONTENT


@endpoint("api2", "get-contact-data-backups", checks_app_version=True)
def get_contact_data_backups(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    owner = other_party(db, relationship_id, vault_id)
    row = db.execute("SELECT data FROM backups WHERE relationship_id = ? AND owner = ?",
                     (relationship_id, owner)).fetchone()
    return Reply(200, {"backups": row["data"] if row else None})


@endpoint("api2", "stop-trusting-contact-with-data-backups", checks_app_version=True)
def stop_trusting_contact_with_data_backups(ctx, db, body):
    relationship_id = body.text("contactRelationshipId")
    vault_id = _caller(ctx, db, body)
    other_party(db, relationship_id, vault_id)
    db.execute("DELETE FROM backups WHERE relationship_id = ? AND owner = ?", (relationship_id, vault_id))
    return NO_CONTENT
