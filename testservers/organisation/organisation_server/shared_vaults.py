"""Shared vaults of an organisation: content, recipients and their access levels.

Each recipient holds the shared vault's key sealed to its own sharing key; the server keeps these
sealed keys and the encrypted content, never the key itself."""

import json
import secrets

from .routes import FULL, endpoint
from .store import USER_ROW
from .vault_data import ACCESS_LEVELS, describe_shared_vault, next_stamp, vault_stats
from .wire import Refusal, ok

_EDITING = ("owner", "editor")
_SEARCH_RESULTS = 10


def _shared_vault(request):
    """The shared vault named by "sharedVaultId" with the caller's access to it; a caller who is
    not a recipient gets 401, which the app reads as access withdrawn."""
    row = request.db.execute(
        "SELECT shared_vaults.*, recipients.access_level, recipients.encrypted_key FROM shared_vaults "
        "JOIN recipients ON recipients.shared_vault_id = shared_vaults.id "
        "WHERE shared_vaults.id = ? AND recipients.user_id = ?",
        (request.body.integer("sharedVaultId"), request.user["id"])).fetchone()
    if row is None:
        raise Refusal("shared_vault_access_revoked")
    return row


def _owned_shared_vault(request):
    row = _shared_vault(request)
    if row["access_level"] != "owner":
        raise Refusal("insufficient_rights")
    return row


def _access_level(body, key):
    level = body.text(key)
    if level not in ACCESS_LEVELS:
        raise Refusal("bad_request")
    return level


def _colleague(request, user_id=None, email=None):
    """A user of the same organisation who has a vault (and so a sharing key), or a refusal."""
    column, value = ("id", user_id) if email is None else ("email", email.lower())
    row = request.db.execute(f"{USER_ROW} WHERE {column} = ? AND bank_id = ?",
                             (value, request.bank["id"])).fetchone()
    if row is None or row["sharing_public_key"] is None or row["revoked"] or row["deactivated"]:
        raise Refusal("unknown_recipient")
    return row


def _check_an_owner_remains(request, shared_vault_id):
    """The last-owner rule: recipients may remain only while one of them is an owner."""
    levels = [row["access_level"] for row in request.db.execute(
        "SELECT access_level FROM recipients WHERE shared_vault_id = ?", (shared_vault_id,))]
    if levels and "owner" not in levels:
        raise Refusal("last_owner_error")
    if not levels:
        request.db.execute("DELETE FROM shared_vaults WHERE id = ?", (shared_vault_id,))


@endpoint("create-shared-vault", FULL)
def create_shared_vault(request):
    body = request.body
    stamp = next_stamp(request, None)
    cursor = request.db.execute(
        "INSERT INTO shared_vaults (bank_id, name, encrypted_data, last_updated_at) VALUES (?, ?, ?, ?)",
        (request.bank["id"], body.non_empty_text("sharedVaultName"), body.text("encryptedData"), stamp))
    request.db.execute("INSERT INTO recipients (shared_vault_id, user_id, access_level, encrypted_key) "
                       "VALUES (?, ?, 'owner', ?)", (cursor.lastrowid, request.user["id"],
                                                     body.non_empty_text("encryptedSharedVaultKey")))
    return ok({"sharedVaultId": cursor.lastrowid, "lastUpdatedAt": stamp})


@endpoint("get-shared-vault-data", FULL)
def get_shared_vault_data(request):
    return ok({"sharedVault": describe_shared_vault(_shared_vault(request))})


@endpoint("update-shared-vault-data", FULL)
def update_shared_vault_data(request):
    body = request.body
    row = _shared_vault(request)
    if row["access_level"] not in _EDITING:
        raise Refusal("insufficient_rights")
    data, stats = body.text("newEncryptedData"), vault_stats(body)
    details = body.data.get("contentDetails")
    if not isinstance(details, dict):
        raise Refusal("bad_request")
    if body.text("lastUpdatedAt") != row["last_updated_at"]:
        raise Refusal("outdated")
    stamp = next_stamp(request, row["last_updated_at"])
    request.db.execute("UPDATE shared_vaults SET encrypted_data = ?, last_updated_at = ?, vault_stats = ?, "
                       "content_details = ? WHERE id = ?", (data, stamp, stats, json.dumps(details), row["id"]))
    return ok({"lastUpdatedAt": stamp})


@endpoint("delete-shared-vault", FULL)
def delete_shared_vault(request):
    row = _owned_shared_vault(request)
    request.db.execute("DELETE FROM recipients WHERE shared_vault_id = ?", (row["id"],))
    request.db.execute("DELETE FROM shared_vaults WHERE id = ?", (row["id"],))
    return ok()


@endpoint("rename-shared-vault", FULL)
def rename_shared_vault(request):
    row = _owned_shared_vault(request)
    request.db.execute("UPDATE shared_vaults SET name = ? WHERE id = ?", (request.body.non_empty_text("newName"), row["id"]))
    return ok()


@endpoint("get-recipients-for-shared-vault", FULL)
def get_recipients_for_shared_vault(request):
    row = _shared_vault(request)
    recipients = request.db.execute(
        "SELECT users.id, users.email, recipients.access_level FROM recipients JOIN users ON users.id = recipients.user_id "
        "WHERE recipients.shared_vault_id = ? ORDER BY recipients.rowid", (row["id"],)).fetchall()
    return ok({"recipients": [{"id": r["id"], "email": r["email"], "accessLevel": r["access_level"]} for r in recipients]})


@endpoint("remove-recipients-from-shared-vault", FULL)
def remove_recipients_from_shared_vault(request):
    """An owner removes anyone; any recipient may remove itself (leave)."""
    row = _shared_vault(request)
    ids = request.body.integers("recipientIds")
    if row["access_level"] != "owner" and set(ids) != {request.user["id"]}:
        raise Refusal("insufficient_rights")
    request.db.executemany("DELETE FROM recipients WHERE shared_vault_id = ? AND user_id = ?",
                           [(row["id"], user_id) for user_id in ids])
    _check_an_owner_remains(request, row["id"])
    return ok()


@endpoint("add-recipient-to-shared-vault", FULL)
def add_recipient_to_shared_vault(request):
    body = request.body
    row = _owned_shared_vault(request)
    colleague = _colleague(request, user_id=body.integer("recipientId"))
    level = _access_level(body, "accessLevel")
    sealed_key = body.non_empty_text("encryptedSharedVaultKey")
    known = request.db.execute("SELECT 1 FROM recipients WHERE shared_vault_id = ? AND user_id = ?",
                               (row["id"], colleague["id"])).fetchone()
    if known is not None:
        raise Refusal("already_recipient")
    request.db.execute("INSERT INTO recipients (shared_vault_id, user_id, access_level, encrypted_key) VALUES (?, ?, ?, ?)",
                       (row["id"], colleague["id"], level, sealed_key))
    return ok()


@endpoint("update-recipients-rights-on-shared-vault", FULL)
def update_recipients_rights_on_shared_vault(request):
    body = request.body
    row = _owned_shared_vault(request)
    ids = body.integers("recipientIds")
    level = _access_level(body, "updatedAccessLevel")
    for user_id in ids:
        changed = request.db.execute("UPDATE recipients SET access_level = ? WHERE shared_vault_id = ? AND user_id = ?",
                                     (level, row["id"], user_id))
        if changed.rowcount != 1:
            raise Refusal("unknown_recipient")
    _check_an_owner_remains(request, row["id"])
    return ok()


@endpoint("get-recipient-public-key", FULL)
def get_recipient_public_key(request):
    colleague = _colleague(request, email=request.body.text("emailAddress"))
    return ok({"id": colleague["id"], "publicKey": colleague["sharing_public_key"]})


@endpoint("get-matching-email-addresses-for-sharing", FULL)
def get_matching_email_addresses_for_sharing(request):
    """Colleagues with a vault whose address contains the search text (any letter case)."""
    body = request.body
    search = body.text("emailAddressSearch").strip().lower()
    session = body.data.get("searchSession")
    if not isinstance(session, str) or not session:
        session = secrets.token_urlsafe(16)
    emails = []
    if search:
        pattern = "%" + search.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_") + "%"
        emails = [row["email"] for row in request.db.execute(
            "SELECT email FROM users WHERE bank_id = ? AND id != ? AND sharing_public_key IS NOT NULL "
            "AND revoked = 0 AND deactivated = 0 AND email LIKE ? ESCAPE '\\' ORDER BY email LIMIT ?",
            (request.bank["id"], request.user["id"], pattern, _SEARCH_RESULTS))]
    return ok({"emails": emails, "searchSession": session})
