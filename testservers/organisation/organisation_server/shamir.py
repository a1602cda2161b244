"""Shamir configurations of an organisation, their signed chain of changes, the sealed shares of
each user's master password, and recoveries.

Every share the server keeps is sealed (to a holder's sharing key, or to a recovery key), the
protected recovery key pair is encrypted with the user's new password, and signatures are checked
with public keys: the server can open none of it."""

import json

from . import crypto
from .accounts import AUTHORIZED
from .routes import DEVICE, FULL, endpoint
from .store import USER_ROW
from .wire import Refusal, Reply, iso, ok


# --- configurations ----------------------------------------------------------------------------

def footprint(config_id, name, bank, created_at, min_shares, support_email, creator_email, holders):
    """holders: [(user row, nbShares)], in their order."""
    return {"configId": config_id, "configName": name, "bankPublicId": bank["publicId"], "createdAt": created_at,
            "minShares": min_shares, "supportEmail": support_email, "creatorEmail": creator_email,
            "shareholders": [{"vaultId": user["id"], "vaultBankPublicId": bank["publicId"],
                              "vaultSigningPubKey": user["signing_public_key"], "nbShares": count}
                             for user, count in holders]}


def configs_of(db, bank_id):
    return db.execute("SELECT * FROM shamir_configs WHERE bank_id = ? ORDER BY id", (bank_id,)).fetchall()


def config_change(config):
    return json.loads(config["change"])


def shareholders(config):
    """[(holder id, nbShares)] of a configuration, in order."""
    return [(s["vaultId"], s["nbShares"]) for s in config_change(config)["thisShamirConfig"]["shareholders"]]


def previous_config_id(config):
    previous = config_change(config)["previousShamirConfig"]
    return None if previous is None else previous["configId"]


def create_config(db, bank, now, name, min_shares, support_email, creator_email, holders):
    """Adds the next configuration of the organisation's chain; holders: [(user row, nbShares)].
    Its change text links it to the one before, whose holders must then approve it."""
    configs = configs_of(db, bank["id"])
    created_at = iso(now)
    if configs and created_at <= configs[-1]["created_at"]:
        created_at = iso(now + 0.001 * len(configs))
    previous = config_change(configs[-1])["thisShamirConfig"] if configs else None
    cursor = db.execute("INSERT INTO shamir_configs (bank_id, name, min_shares, support_email, creator_email, "
                        "created_at, change, holders) VALUES (?, ?, ?, ?, ?, ?, '', '')",
                        (bank["id"], name, min_shares, support_email, creator_email, created_at))
    this = footprint(cursor.lastrowid, name, bank, created_at, min_shares, support_email, creator_email, holders)
    change = json.dumps({"previousShamirConfig": previous, "thisShamirConfig": this}, separators=(",", ":"))
    db.execute("UPDATE shamir_configs SET change = ?, holders = ? WHERE id = ?",
               (change, json.dumps([{"id": user["id"], "nbShares": count} for user, count in holders]), cursor.lastrowid))
    return cursor.lastrowid, change


def _signatures(db, config_id):
    return [{"holderVaultId": row["holder_id"], "signedAt": row["signed_at"], "approved": bool(row["approved"]),
             "signature": row["signature"]}
            for row in db.execute("SELECT * FROM shamir_signatures WHERE config_id = ? ORDER BY rowid", (config_id,))]


def _user(db, user_id):
    return db.execute(USER_ROW + " WHERE id = ?", (user_id,)).fetchone()


def _config(request, config_id):
    row = request.db.execute("SELECT * FROM shamir_configs WHERE id = ? AND bank_id = ?",
                             (config_id, request.bank["id"])).fetchone()
    if row is None:
        raise Refusal("shamir_config_not_found")
    return row


@endpoint("get-shamir-configs", FULL)
def get_shamir_configs(request):
    db, user = request.db, request.user
    configs = []
    for config in configs_of(db, request.bank["id"]):
        holders = []
        for holder_id, count in shareholders(config):
            holder = _user(db, holder_id)
            holders.append({"id": holder_id, "sharingPublicKey": holder["sharing_public_key"],
                            "signingPublicKey": holder["signing_public_key"], "nbShares": count})
        uploaded = db.execute("SELECT 1 FROM shamir_backups WHERE user_id = ? AND config_id = ?",
                              (user["id"], config["id"])).fetchone()
        configs.append({"id": config["id"], "name": config["name"], "minShares": config["min_shares"],
                        "supportEmail": config["support_email"], "createdAt": config["created_at"],
                        "bankPublicId": request.bank["publicId"], "holders": holders, "change": config["change"],
                        "changeSignatures": _signatures(db, config["id"]), "needsUpdate": uploaded is None})
    return Reply(200, configs)


@endpoint("update-shamir-backup", FULL)
def update_shamir_backup(request):
    """The user's master password split for one configuration: each holder's shares, sealed to it."""
    body = request.body
    config = _config(request, body.integer("shamirConfigId"))
    expected = dict(shareholders(config))
    given = {}
    for item in body.array("holderShares"):
        if not isinstance(item, dict) or not isinstance(item.get("closedShares"), list) \
                or not all(isinstance(share, str) for share in item["closedShares"]):
            raise Refusal("bad_request")
        given[item.get("holderId")] = item["closedShares"]
    if set(given) != set(expected) or any(len(shares) != expected[holder] for holder, shares in given.items()):
        raise Refusal("holder_shares_mismatch")
    request.db.execute("DELETE FROM shamir_backups WHERE user_id = ? AND config_id = ?", (request.user["id"], config["id"]))
    request.db.executemany("INSERT INTO shamir_backups (user_id, config_id, holder_id, closed_shares) VALUES (?, ?, ?, ?)",
                           [(request.user["id"], config["id"], holder, json.dumps(shares)) for holder, shares in given.items()])
    return ok()


@endpoint("shamir-security-alert", FULL)
def shamir_security_alert(request):
    body = request.body
    alert = {key: body.text(key) for key in ("brokenShamirChain", "bankName", "bankUrl")}
    request.db.execute("INSERT INTO security_alerts (user_id, body, received_at) VALUES (?, ?, ?)",
                       (request.user["id"], json.dumps(alert), request.now))
    return ok()


# --- approvals of configuration changes --------------------------------------------------------

def _for_approvers(db, config):
    emails = {str(holder_id): _user(db, holder_id)["email"] for holder_id, _ in shareholders(config)}
    return {"id": config["id"], "name": config["name"], "minShares": config["min_shares"],
            "supportEmail": config["support_email"], "creatorEmail": config["creator_email"],
            "createdAt": config["created_at"], "change": config["change"],
            "changeSignatures": _signatures(db, config["id"]), "shareholderEmails": emails}


def _entitled_signers(db, config):
    """Holders of the configuration a change replaces: they, and only they, approve it."""
    previous_id = previous_config_id(config)
    if previous_id is None:
        return {}
    previous = db.execute("SELECT * FROM shamir_configs WHERE id = ?", (previous_id,)).fetchone()
    return dict(shareholders(previous)) if previous is not None else {}


@endpoint("retrieve-shamir-config-changes-to-approve", FULL)
def retrieve_shamir_config_changes_to_approve(request):
    db, user, bank = request.db, request.user, request.bank
    configs = configs_of(db, bank["id"])
    changes = []
    for index, config in enumerate(configs):
        signed = db.execute("SELECT 1 FROM shamir_signatures WHERE config_id = ? AND holder_id = ?",
                            (config["id"], user["id"])).fetchone()
        if user["id"] in _entitled_signers(db, config) and signed is None:
            changes.append({"bankPublicId": bank["publicId"], "bankName": bank["name"],
                            "shamirConfigHistory": [_for_approvers(db, c) for c in configs[:index + 1]]})
    banks = {item["publicId"]: item["name"] for item in request.ctx.settings.banks()}
    return ok({"allBanksMap": banks, "changesToBeSigned": changes})


@endpoint("sign-shamir-config-change", FULL)
def sign_shamir_config_change(request):
    """A holder's signed approval or refusal of a change. The signature must verify with the
    holder's signing key over the statement rebuilt from the change text the server holds."""
    body, db, user = request.body, request.db, request.user
    config = _config(request, body.integer("shamirConfigId"))
    signed_at, signature = body.non_empty_text("signedAt"), body.text("signature")
    approved = body.data.get("approved")
    if not isinstance(approved, bool):
        raise Refusal("bad_request")
    if user["id"] not in _entitled_signers(db, config):
        raise Refusal("not_entitled_to_sign")
    if db.execute("SELECT 1 FROM shamir_signatures WHERE config_id = ? AND holder_id = ?",
                  (config["id"], user["id"])).fetchone() is not None:
        raise Refusal("already_signed")
    statement = crypto.shamir_statement(config["change"], config["id"], signed_at, approved)
    if not crypto.verify_detached(statement, signature, user["signing_public_key"] or ""):
        raise Refusal("bad_signature")
    db.execute("INSERT INTO shamir_signatures (config_id, holder_id, signed_at, approved, signature) VALUES (?, ?, ?, ?, ?)",
               (config["id"], user["id"], signed_at, int(approved), signature))
    return ok()


# --- recoveries --------------------------------------------------------------------------------

def _recovery(request, user_id, live_only=True):
    row = request.db.execute("SELECT * FROM shamir_recoveries WHERE user_id = ?", (user_id,)).fetchone()
    if row is None or (live_only and row["expires_at"] <= request.now):
        return None
    return row


def _progress(db, recovery):
    """(opened shares in holder order, shares still obtainable, minShares) of a recovery."""
    config = db.execute("SELECT * FROM shamir_configs WHERE id = ?", (recovery["config_id"],)).fetchone()
    answers = {row["holder_id"]: row["open_shares"] for row in db.execute(
        "SELECT * FROM shamir_answers WHERE user_id = ?", (recovery["user_id"],))}
    held = {row["holder_id"] for row in db.execute(
        "SELECT holder_id FROM shamir_backups WHERE user_id = ? AND config_id = ?", (recovery["user_id"], config["id"]))}
    opened, undecided = [], 0
    for holder_id, count in shareholders(config):
        if holder_id not in held:
            continue
        if holder_id not in answers:
            undecided += count
        elif answers[holder_id] is not None:
            opened += json.loads(answers[holder_id])
    return opened, undecided, config


def _holder_request(request):
    """The live recovery of "targetVaultId" under "shamirConfigId" for which the caller holds shares,
    with those sealed shares."""
    body, db = request.body, request.db
    target, config_id = body.integer("targetVaultId"), body.integer("shamirConfigId")
    recovery = _recovery(request, target)
    held = db.execute("SELECT closed_shares FROM shamir_backups WHERE user_id = ? AND config_id = ? AND holder_id = ?",
                      (target, config_id, request.user["id"])).fetchone()
    if recovery is None or recovery["config_id"] != config_id or held is None:
        raise Refusal("no_pending_recovery_request")
    if db.execute("SELECT 1 FROM shamir_answers WHERE user_id = ? AND holder_id = ?",
                  (target, request.user["id"])).fetchone() is not None:
        raise Refusal("already_answered")
    return recovery, json.loads(held["closed_shares"])


@endpoint("retrieve-shamir-recoveries-to-approve", FULL)
def retrieve_shamir_recoveries_to_approve(request):
    db, user = request.db, request.user
    configs = configs_of(db, request.bank["id"])
    trusted = bool(configs) and user["id"] in dict(shareholders(configs[-1]))
    pending = []
    rows = db.execute(
        "SELECT shamir_recoveries.*, shamir_backups.closed_shares FROM shamir_recoveries JOIN shamir_backups "
        "ON shamir_backups.user_id = shamir_recoveries.user_id AND shamir_backups.config_id = shamir_recoveries.config_id "
        "WHERE shamir_backups.holder_id = ? AND shamir_recoveries.expires_at > ? AND NOT EXISTS ("
        "SELECT 1 FROM shamir_answers WHERE shamir_answers.user_id = shamir_recoveries.user_id "
        "AND shamir_answers.holder_id = ?) ORDER BY shamir_recoveries.created_at", (user["id"], request.now, user["id"]))
    for row in rows:
        opened, _, config = _progress(db, row)
        if len(opened) >= config["min_shares"]:
            continue  # enough shares are open: nothing is asked of the other holders any more
        target = _user(db, row["user_id"])
        device = request.device_of(target, row["device_id"])
        pending.append({"userVaultId": target["id"], "email": target["email"], "deviceName": device["name"],
                        "osFamily": device["os_family"], "deviceType": device["type"],
                        "recoveryPublicKey": row["public_key"], "bankName": request.bank["name"],
                        "shamirConfigId": row["config_id"], "closedShares": json.loads(row["closed_shares"]),
                        "requestedAt": iso(row["created_at"]), "expiryDate": iso(row["expires_at"])})
    return ok({"isShamirTrustedPerson": trusted, "pendingRecoveryRequests": pending})


@endpoint("deny-shamir-request-approval", FULL)
def deny_shamir_request_approval(request):
    recovery, _ = _holder_request(request)
    request.db.execute("INSERT INTO shamir_answers (user_id, holder_id, open_shares) VALUES (?, ?, NULL)",
                       (recovery["user_id"], request.user["id"]))
    return ok()


@endpoint("open-shamir-shares", FULL)
def open_shamir_shares(request):
    recovery, closed = _holder_request(request)
    opened = request.body.array("openShares")
    if len(opened) != len(closed) or not all(isinstance(share, str) and share for share in opened):
        raise Refusal("bad_request")
    request.db.execute("INSERT INTO shamir_answers (user_id, holder_id, open_shares) VALUES (?, ?, ?)",
                       (recovery["user_id"], request.user["id"], json.dumps(opened)))
    return ok()


@endpoint("finish-shamir-recovery", FULL)
def finish_shamir_recovery(request):
    recovery = _recovery(request, request.user["id"])
    if recovery is None:
        raise Refusal("no_pending_recovery_request")
    opened, _, config = _progress(request.db, recovery)
    if len(opened) < config["min_shares"]:
        raise Refusal("recovery_not_ready")
    _forget_recovery(request, request.user["id"])
    return ok()


def _forget_recovery(request, user_id):
    request.db.execute("DELETE FROM shamir_recoveries WHERE user_id = ?", (user_id,))
    request.db.execute("DELETE FROM shamir_answers WHERE user_id = ?", (user_id,))


@endpoint("get-devices-with-backup", DEVICE)
def get_devices_with_backup(request):
    devices = request.db.execute("SELECT * FROM devices WHERE user_id = ? AND status = ? AND password_backup IS NOT NULL "
                                 "ORDER BY created_at", (request.user["id"], AUTHORIZED)).fetchall()
    return ok({"devices": [{"name": d["name"], "id": d["device_id"], "type": d["type"], "osFamily": d["os_family"]}
                           for d in devices]})


@endpoint("request-shamir-recovery", DEVICE)
def request_shamir_recovery(request):
    body, db, user = request.body, request.db, request.user
    public_key, protected = body.text("publicKey"), body.text("protectedKeyPair")
    if not crypto.is_public_key(public_key) or not crypto.has_password_challenge(protected):
        raise Refusal("bad_request")
    config = db.execute("SELECT config_id FROM shamir_backups WHERE user_id = ? ORDER BY config_id DESC LIMIT 1",
                        (user["id"],)).fetchone()
    if config is None:
        raise Refusal("shamir_config_not_found")
    if _recovery(request, user["id"]) is not None:
        raise Refusal("shamir_recovery_already_pending")
    _forget_recovery(request, user["id"])
    db.execute("INSERT INTO shamir_recoveries (user_id, config_id, device_id, public_key, protected_key_pair, "
               "created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
               (user["id"], config["config_id"], request.device["device_id"], public_key, protected, request.now,
                request.now + request.setting("recoveryLifetimeSeconds")))
    return ok()


@endpoint("get-shamir-recovery-status", DEVICE)
def get_shamir_recovery_status(request):
    if not configs_of(request.db, request.bank["id"]):
        return ok({"status": "not_setup"})
    recovery = _recovery(request, request.user["id"], live_only=False)
    if recovery is None:
        return ok({"status": "no_pending_recovery_request"})
    opened, undecided, config = _progress(request.db, recovery)
    common = {"supportEmail": config["support_email"], "createdAt": iso(recovery["created_at"]),
              "expiryDate": iso(recovery["expires_at"])}
    if len(opened) >= config["min_shares"]:
        return ok({"status": "ready", "openShares": opened, **common})
    refused = len(opened) + undecided < config["min_shares"]
    return ok({"status": "refused" if refused else "pending", **common})


def _live_own_recovery(request):
    recovery = _recovery(request, request.user["id"])
    if recovery is None:
        raise Refusal("no_pending_recovery_request")
    return recovery


@endpoint("get-shamir-recovery-challenge", DEVICE)
def get_shamir_recovery_challenge(request):
    return ok(crypto.PasswordChallenge(_live_own_recovery(request)["protected_key_pair"]).describe())


@endpoint("get-recovery-key-pair", DEVICE)
def get_recovery_key_pair(request):
    """The protected recovery key pair, only against the answer to its password challenge; a wrong
    answer is a 401 the app reads as a wrong password."""
    protected = _live_own_recovery(request)["protected_key_pair"]
    if not crypto.PasswordChallenge(protected).answered_by(request.body.data.get("passwordChallengeResponse")):
        raise Refusal("bad_password", status=401)
    return ok({"protectedRecoveryKey": protected})


@endpoint("abort-shamir-recovery", DEVICE)
def abort_shamir_recovery(request):
    _forget_recovery(request, request.user["id"])
    return ok()
