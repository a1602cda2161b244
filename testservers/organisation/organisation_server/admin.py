"""What an organisation's administrator does, for tests and the demo run (control endpoints under
"/__test__/"): authorise or revoke devices, revoke, deactivate or rename users, define Shamir
configurations, approve password resets, and read what the server sent or received."""

import json

from . import shamir
from .accounts import (AUTHORIZED, PENDING, REVOKED_BY_ADMIN, forget_device_proofs, mail_reset_token,
                       mail_validation_code, set_device_status)
from .settings import complete_bank
from .store import USER_ROW
from .wire import Reply, iso


def _text(payload, key):
    value = payload.get(key)
    if not isinstance(value, str) or not value:
        raise ValueError(f"{key!r} must be a non-empty text")
    return value


def _bank(ctx, payload):
    bank = ctx.settings.bank(payload.get("bank", 1))
    if bank is None:
        raise ValueError("unknown bank")
    return bank


def _user(ctx, db, payload, key="email"):
    bank = _bank(ctx, payload)
    user = db.execute(USER_ROW + " WHERE bank_id = ? AND email = ?",
                      (bank["id"], _text(payload, key).lower())).fetchone()
    if user is None:
        raise ValueError(f"no user {payload[key]!r} in {bank['publicId']!r}")
    return bank, user


def _device(db, user, payload):
    device = db.execute("SELECT * FROM devices WHERE user_id = ? AND device_id = ?",
                        (user["id"], _text(payload, "deviceId"))).fetchone()
    if device is None:
        raise ValueError("unknown device")
    return device


def _describe_user(db, user):
    devices = db.execute("SELECT device_id, status, password_backup IS NOT NULL AS backup, name, type, "
                         "os_name_and_version, install_type, app_version FROM devices "
                         "WHERE user_id = ? ORDER BY created_at", (user["id"],)).fetchall()
    return {"id": user["id"], "email": user["email"], "revoked": bool(user["revoked"]),
            "deactivated": bool(user["deactivated"]), "hasData": bool(user["has_data"]),
            "vaultStats": json.loads(user["vault_stats"]) if user["vault_stats"] else None,
            "devices": [{"deviceId": d["device_id"], "status": d["status"], "hasPasswordBackup": bool(d["backup"]),
                         "deviceName": d["name"], "deviceType": d["type"],
                         "osNameAndVersion": d["os_name_and_version"], "installType": d["install_type"],
                         "appVersion": d["app_version"]}
                        for d in devices]}


def _set_flag(db, user, column, payload):
    value = payload.get(column, True)
    if not isinstance(value, bool):
        raise ValueError(f"{column!r} must be true or false")
    db.execute(f"UPDATE users SET {column} = ? WHERE id = ?", (int(value), user["id"]))
    if value:
        forget_device_proofs(db, user["id"])


def _shamir_config(ctx, db, payload):
    bank = _bank(ctx, payload)
    holders = []
    for item in payload.get("holders") or []:
        _, holder = _user(ctx, db, {**item, "bank": bank["id"]})
        count = item.get("nbShares", 1)
        if holder["signing_public_key"] is None or not isinstance(count, int) or count < 1:
            raise ValueError("a holder needs a vault and at least one share")
        holders.append((holder, count))
    min_shares = payload.get("minShares")
    if not holders or not isinstance(min_shares, int) or not 1 <= min_shares <= sum(c for _, c in holders):
        raise ValueError("minShares must be between 1 and the number of shares")
    config_id, change = shamir.create_config(db, bank, ctx.clock.now(), _text(payload, "name"), min_shares,
                                             _text(payload, "supportEmail"), _text(payload, "creatorEmail"), holders)
    return Reply(201, {"id": config_id, "change": change})


def control(ctx, method, name, payload):
    """The reply of a control request, or None when nothing has that name."""
    payload = payload or {}
    if not isinstance(payload, dict):
        raise ValueError("a control request takes a JSON object")
    if name == "bank" and method == "POST":
        complete_bank({**(ctx.settings.bank(payload.get("id")) or {}), **payload})
        ctx.settings.set_bank(payload)
        return Reply(200, {"banks": ctx.settings.banks()})
    with ctx.store.transaction() as db:
        if method == "GET":
            return _read(db, name)
        if method != "POST":
            return None
        if name == "user":
            return Reply(200, _describe_user(db, _user(ctx, db, payload)[1]))
        if name == "shamir-config":
            return _shamir_config(ctx, db, payload)
        if name == "expire-sessions":
            return Reply(200, {"expired": db.execute("DELETE FROM sessions").rowcount})
        bank, user = _user(ctx, db, payload)
        if name == "authorize-device":
            device = _device(db, user, payload)
            if device["status"] == PENDING:
                # Accepted: the user confirms the device with the code mailed now, as the app asks.
                mail_validation_code(db, bank["id"], user, device["device_id"], ctx.clock.now(),
                                     ctx.settings.get("validationCodeLifetimeSeconds"))
            else:
                set_device_status(db, user["id"], device["device_id"], AUTHORIZED)
        elif name == "revoke-device":
            set_device_status(db, user["id"], _device(db, user, payload)["device_id"], REVOKED_BY_ADMIN)
        elif name == "revoke-user":
            _set_flag(db, user, "revoked", payload)
        elif name == "deactivate-user":
            _set_flag(db, user, "deactivated", payload)
        elif name == "change-email":
            new_email = _text(payload, "newEmail").lower()
            db.execute("INSERT OR REPLACE INTO former_emails (bank_id, email, user_id) VALUES (?, ?, ?)",
                       (user["bank_id"], user["email"], user["id"]))
            db.execute("UPDATE users SET email = ? WHERE id = ?", (new_email, user["id"]))
            db.execute("DELETE FROM former_emails WHERE bank_id = ? AND email = ?", (user["bank_id"], new_email))
        elif name == "authorize-password-reset":
            device_id = _text(payload, "deviceId")
            changed = db.execute("UPDATE password_resets SET admin_authorized = 1 WHERE user_id = ? AND device_id = ?",
                                 (user["id"], device_id))
            if changed.rowcount != 1:
                raise ValueError("no password reset request for that device")
            # Accepted: the reset goes on with the token mailed now, as for a reset by mail.
            mail_reset_token(db, bank["id"], user, device_id, ctx.clock.now())
        else:
            return None
        user = db.execute(USER_ROW + " WHERE id = ?", (user["id"],)).fetchone()
        return Reply(200, _describe_user(db, user))


def _read(db, name):
    if name == "outbox":
        return Reply(200, {"mails": [{"email": row["email"], "kind": row["kind"], "deviceId": row["device_id"],
                                      "code": row["code"], "sentAt": iso(row["sent_at"])}
                                     for row in db.execute("SELECT * FROM outbox ORDER BY id")]})
    if name == "security-alerts":
        return Reply(200, {"alerts": [{"userId": row["user_id"], **json.loads(row["body"])}
                                      for row in db.execute("SELECT * FROM security_alerts ORDER BY id")]})
    return None
