"""sqlite storage in the data folder; one request runs as one transaction.

Sessions, OpenID sessions, validation codes and reset tokens are kept as SHA-256 digests only.
The mail outbox holds the codes and links as sent: it stands for the users' mailboxes."""

from server_common.large_text import stored_text
from server_common.store import Store as BaseStore

_SCHEMA = """
-- One user's professional vault in one organisation; its id is the vault id and recipient id.
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bank_id INTEGER NOT NULL, email TEXT NOT NULL,
    deactivated INTEGER NOT NULL DEFAULT 0, revoked INTEGER NOT NULL DEFAULT 0,
    encrypted_data TEXT, last_updated_at TEXT, vault_stats TEXT,
    sharing_public_key TEXT, signing_public_key TEXT,
    safe_browser_setup INTEGER NOT NULL DEFAULT 0,
    failed_authentications INTEGER NOT NULL DEFAULT 0, blocked_until REAL,
    UNIQUE (bank_id, email));
-- Addresses a user had before the organisation changed them.
CREATE TABLE IF NOT EXISTS former_emails (
    bank_id INTEGER NOT NULL, email TEXT NOT NULL, user_id INTEGER NOT NULL,
    PRIMARY KEY (bank_id, email));
-- status: AUTHORIZED, PENDING, MAIL_SENT, REVOKED (by the user) or REVOKED_BY_ADMIN.
CREATE TABLE IF NOT EXISTS devices (
    user_id INTEGER NOT NULL, device_id TEXT NOT NULL, status TEXT NOT NULL,
    name TEXT NOT NULL, type TEXT NOT NULL, os_family TEXT NOT NULL,
    os_name_and_version TEXT NOT NULL, install_type TEXT NOT NULL, app_version TEXT NOT NULL,
    public_key TEXT NOT NULL, created_at REAL NOT NULL,
    code_digest TEXT, code_expires_at REAL, password_backup TEXT,
    PRIMARY KEY (user_id, device_id));
-- vault_stamp: the vault's "lastUpdatedAt" when the challenge went out with a password challenge.
CREATE TABLE IF NOT EXISTS challenges (
    user_id INTEGER NOT NULL, device_id TEXT NOT NULL, challenge TEXT NOT NULL, expires_at REAL NOT NULL,
    vault_stamp TEXT);
-- kind: "full" (device key and master password) or "device" (device key alone).
CREATE TABLE IF NOT EXISTS sessions (
    digest TEXT PRIMARY KEY, kind TEXT NOT NULL, user_id INTEGER NOT NULL, device_id TEXT NOT NULL,
    expires_at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS openid_sessions (
    digest TEXT PRIMARY KEY, bank_id INTEGER NOT NULL, email TEXT NOT NULL, expires_at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bank_id INTEGER NOT NULL, email TEXT NOT NULL,
    kind TEXT NOT NULL, device_id TEXT NOT NULL, code TEXT NOT NULL, sent_at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS password_resets (
    user_id INTEGER NOT NULL, device_id TEXT NOT NULL, mode TEXT NOT NULL, token_digest TEXT,
    admin_authorized INTEGER NOT NULL DEFAULT 0, expires_at REAL NOT NULL,
    PRIMARY KEY (user_id, device_id));
CREATE TABLE IF NOT EXISTS shared_vaults (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bank_id INTEGER NOT NULL, name TEXT NOT NULL,
    encrypted_data TEXT NOT NULL, last_updated_at TEXT NOT NULL, vault_stats TEXT, content_details TEXT);
CREATE TABLE IF NOT EXISTS recipients (
    shared_vault_id INTEGER NOT NULL, user_id INTEGER NOT NULL, access_level TEXT NOT NULL,
    encrypted_key TEXT NOT NULL, PRIMARY KEY (shared_vault_id, user_id));
-- holders: JSON list of {"id": user id, "nbShares": n}; change: the change text as the app reads it.
CREATE TABLE IF NOT EXISTS shamir_configs (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bank_id INTEGER NOT NULL, name TEXT NOT NULL,
    min_shares INTEGER NOT NULL, support_email TEXT NOT NULL, creator_email TEXT NOT NULL,
    created_at TEXT NOT NULL, change TEXT NOT NULL, holders TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS shamir_signatures (
    config_id INTEGER NOT NULL, holder_id INTEGER NOT NULL, signed_at TEXT NOT NULL,
    approved INTEGER NOT NULL, signature TEXT NOT NULL, PRIMARY KEY (config_id, holder_id));
-- Shares sealed to each holder's sharing key: the server cannot open them.
CREATE TABLE IF NOT EXISTS shamir_backups (
    user_id INTEGER NOT NULL, config_id INTEGER NOT NULL, holder_id INTEGER NOT NULL,
    closed_shares TEXT NOT NULL, PRIMARY KEY (user_id, config_id, holder_id));
CREATE TABLE IF NOT EXISTS shamir_recoveries (
    user_id INTEGER PRIMARY KEY, config_id INTEGER NOT NULL, device_id TEXT NOT NULL,
    public_key TEXT NOT NULL, protected_key_pair TEXT NOT NULL, created_at REAL NOT NULL,
    expires_at REAL NOT NULL);
-- A holder's answer to a recovery: the shares resealed to the recovery key, or NULL for a refusal.
CREATE TABLE IF NOT EXISTS shamir_answers (
    user_id INTEGER NOT NULL, holder_id INTEGER NOT NULL, open_shares TEXT,
    PRIMARY KEY (user_id, holder_id));
CREATE TABLE IF NOT EXISTS security_alerts (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, body TEXT NOT NULL,
    received_at REAL NOT NULL);
"""


# A user as requests read one: every column but the vault content, which runs to tens of megabytes
# and only the requests about the content read (`vault_content`); "has_data" says whether there is
# one (typeof() reads no content).
USER_ROW = ("SELECT id, bank_id, email, deactivated, revoked, last_updated_at, vault_stats, sharing_public_key,"
            " signing_public_key, safe_browser_setup, failed_authentications, blocked_until,"
            " typeof(encrypted_data) != 'null' AS has_data FROM users")


HEAD_BYTES = 4096  # the start of a vault text, where its password challenge lies


def vault_content(db, user_id):
    """The user's encrypted vault text, or None."""
    return db.execute("SELECT encrypted_data FROM users WHERE id = ?", (user_id,)).fetchone()[0]


def vault_head(db, user_id, fields):
    """The user's vault text up to its `fields`-th "-", read from its first bytes alone; None when
    they hold fewer."""
    with db.blobopen("users", "encrypted_data", user_id, readonly=True) as blob:
        head = blob.read(HEAD_BYTES)
    end = -1
    for _ in range(fields):
        end = head.find(b"-", end + 1)
        if end == -1:
            return None
    return head[:end + 1].decode("utf-8")


def vault_content_reply(db, user_id):
    """The user's encrypted vault text as a reply's member, read as its bytes: Base64 goes out as
    it is."""
    data = db.execute("SELECT CAST(encrypted_data AS BLOB) FROM users WHERE id = ?", (user_id,)).fetchone()[0]
    return None if data is None else stored_text(data)


class Store(BaseStore):
    def __init__(self, folder):
        super().__init__(folder, "organisation-server.sqlite3", _SCHEMA)
        # A data folder kept from before the column existed.
        with self.transaction() as db:
            columns = {row["name"] for row in db.execute("PRAGMA table_info(challenges)")}
            if "vault_stamp" not in columns:
                db.execute("ALTER TABLE challenges ADD COLUMN vault_stamp TEXT")
