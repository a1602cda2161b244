"""sqlite storage in the data folder; one request runs as one transaction."""

from server_common.store import Store as BaseStore

_SCHEMA = """
CREATE TABLE IF NOT EXISTS vaults (
    id TEXT PRIMARY KEY, auth_digest TEXT NOT NULL, created_at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS devices (
    vault_id TEXT NOT NULL, device_index INTEGER NOT NULL, app_version TEXT NOT NULL,
    created_at REAL NOT NULL, active_at REAL NOT NULL, revoked INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (vault_id, device_index));
-- An event log: a personal vault's (id = vault id) or a shared vault's (id = shared vault id).
-- Every stored or replaced event takes the next revision of its log.
CREATE TABLE IF NOT EXISTS logs (
    id TEXT PRIMARY KEY, revision INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS events (
    log_id TEXT NOT NULL, idx INTEGER NOT NULL, data TEXT NOT NULL,
    created_at REAL NOT NULL, revision INTEGER NOT NULL,
    PRIMARY KEY (log_id, idx));
-- What each device of each vault reported about a log. fetched_revision is the log's
-- revision at the device's last download; missing_revision the one its missing list refers to.
CREATE TABLE IF NOT EXISTS sync_status (
    log_id TEXT NOT NULL, vault_id TEXT NOT NULL, device_index INTEGER NOT NULL,
    last_event_index INTEGER NOT NULL DEFAULT -1, missing TEXT NOT NULL DEFAULT '[]',
    fetched_revision INTEGER NOT NULL DEFAULT 0, missing_revision INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (log_id, vault_id, device_index));
CREATE TABLE IF NOT EXISTS shared_vaults (
    id TEXT PRIMARY KEY, created_at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS recipients (
    shared_vault_id TEXT NOT NULL, vault_id TEXT NOT NULL, active INTEGER NOT NULL,
    PRIMARY KEY (shared_vault_id, vault_id));
CREATE TABLE IF NOT EXISTS relationships (
    id TEXT PRIMARY KEY, inviter TEXT NOT NULL, invitee TEXT,
    revoked INTEGER NOT NULL DEFAULT 0, created_at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS invitations (
    id TEXT PRIMARY KEY, relationship_id TEXT NOT NULL, auth_digest TEXT NOT NULL,
    data TEXT NOT NULL, expires_at REAL NOT NULL, fetched_by TEXT);
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT, relationship_id TEXT NOT NULL, sender TEXT NOT NULL,
    data TEXT NOT NULL, delivered INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS backups (
    relationship_id TEXT NOT NULL, owner TEXT NOT NULL, data TEXT NOT NULL,
    PRIMARY KEY (relationship_id, owner));
CREATE TABLE IF NOT EXISTS transfers (
    id TEXT PRIMARY KEY, sync_type TEXT NOT NULL, code_digest TEXT NOT NULL, data TEXT NOT NULL,
    vault_id TEXT NOT NULL, expires_at REAL NOT NULL, consumed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS support_requests (
    id INTEGER PRIMARY KEY AUTOINCREMENT, received_at REAL NOT NULL, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS device_socket_ports (
    device_uuid TEXT PRIMARY KEY, port INTEGER NOT NULL);
"""


class Store(BaseStore):
    def __init__(self, folder):
        super().__init__(folder, "personal-server.sqlite3", _SCHEMA)
