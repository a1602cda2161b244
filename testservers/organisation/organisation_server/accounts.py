"""Users, devices and their proofs: enrolment, the device challenge, authentication, sessions,
the device list and the password reset."""

import secrets

from . import crypto
from .routes import FULL, endpoint
from .store import vault_content, vault_head
from .wire import Refusal, Reply, digest, iso, matches, ok

AUTHORIZED, PENDING, MAIL_SENT = "AUTHORIZED", "PENDING", "MAIL_SENT"
REVOKED, REVOKED_BY_ADMIN = "REVOKED", "REVOKED_BY_ADMIN"
_KEPT_CHALLENGES = 8  # per device; older ones are forgotten


# --- people and devices ----------------------------------------------------------------------

def caller(request, statuses=(AUTHORIZED,)):
    """The user and device named by "userEmail" and "deviceId", refused unless the device is in
    one of `statuses`: the refusal says why, in the words of "get-authentication-challenges"."""
    user = request.user_by_email(request.body.data.get("userEmail"))
    device = request.device_of(user, request.body.data.get("deviceId"))
    if device is None:
        raise Refusal("unknown_device")
    if device["status"] not in statuses:
        raise Refusal(refusal_for(user, device))
    if user["revoked"] and REVOKED_BY_ADMIN not in statuses:
        raise Refusal("revoked_by_admin")
    return user, device


def refusal_for(user, device):
    status = device["status"]
    if user["revoked"] or status == REVOKED_BY_ADMIN:
        return "revoked_by_admin"
    return {REVOKED: "revoked", MAIL_SENT: "other_authorization_status",
            PENDING: "pending_admin_authorization"}.get(status, "unknown_device")


def forget_device_proofs(db, user_id, device_id=None):
    """Ends the sessions and open challenges of one device, or of every device of the user."""
    for table in ("sessions", "challenges"):
        if device_id is None:
            db.execute(f"DELETE FROM {table} WHERE user_id = ?", (user_id,))
        else:
            db.execute(f"DELETE FROM {table} WHERE user_id = ? AND device_id = ?", (user_id, device_id))


def set_device_status(db, user_id, device_id, status):
    db.execute("UPDATE devices SET status = ?, code_digest = NULL, code_expires_at = NULL "
               "WHERE user_id = ? AND device_id = ?", (status, user_id, device_id))
    if status != AUTHORIZED:
        forget_device_proofs(db, user_id, device_id)


def send_mail(db, bank_id, user, device_id, kind, code, now):
    db.execute("INSERT INTO outbox (bank_id, email, kind, device_id, code, sent_at) VALUES (?, ?, ?, ?, ?, ?)",
               (bank_id, user["email"], kind, device_id, code, now))


def mail_validation_code(db, bank_id, user, device_id, now, lifetime):
    """A new 6-digit code mailed for "check-device", the only one it takes; the device waits for
    it (MAIL_SENT)."""
    code = f"{secrets.randbelow(10 ** 6):06d}"
    db.execute("UPDATE devices SET status = ?, code_digest = ?, code_expires_at = ? WHERE user_id = ? AND device_id = ?",
               (MAIL_SENT, digest(code), now + lifetime, user["id"], device_id))
    send_mail(db, bank_id, user, device_id, "device_validation", code, now)


def mail_reset_token(db, bank_id, user, device_id, now):
    """A new token mailed for "get-password-backup", the only one the device's reset takes."""
    token = secrets.token_urlsafe(24)
    db.execute("UPDATE password_resets SET token_digest = ? WHERE user_id = ? AND device_id = ?",
               (digest(token), user["id"], device_id))
    send_mail(db, bank_id, user, device_id, "password_reset", token, now)


# --- device challenges and sessions ----------------------------------------------------------

def issue_challenge(request, user, device):
    challenge = crypto.new_challenge()
    db = request.db
    db.execute("INSERT INTO challenges (user_id, device_id, challenge, expires_at, vault_stamp) VALUES (?, ?, ?, ?, ?)",
               (user["id"], device["device_id"], challenge, request.now + request.setting("challengeLifetimeSeconds"),
                user["last_updated_at"]))
    db.execute("DELETE FROM challenges WHERE user_id = ? AND device_id = ? AND rowid NOT IN ("
               "SELECT rowid FROM challenges WHERE user_id = ? AND device_id = ? ORDER BY rowid DESC LIMIT ?)",
               (user["id"], device["device_id"], user["id"], device["device_id"], _KEPT_CHALLENGES))
    return challenge


def check_challenge_response(request, user, device, response):
    """"ok", "expired" or "bad". A challenge answers once: it is used up when it verifies, and
    stays used up when the request is refused afterwards (a wrong code, a wrong token)."""
    return answered_challenge(request, user, device, response)[0]


def answered_challenge(request, user, device, response):
    """check_challenge_response's outcome, and the vault's stamp when the challenge went out."""
    message = crypto.opened_signed_message(response, device["public_key"]) if isinstance(response, str) else None
    if message is None:
        return "bad", None
    where = (user["id"], device["device_id"], crypto.b64encode(message))
    row = request.db.execute("SELECT expires_at, vault_stamp FROM challenges "
                             "WHERE user_id = ? AND device_id = ? AND challenge = ?", where).fetchone()
    if row is None:
        return "bad", None
    request.execute_kept("DELETE FROM challenges WHERE user_id = ? AND device_id = ? AND challenge = ?", where)
    return ("ok" if row["expires_at"] > request.now else "expired"), row["vault_stamp"]


def challenge_reply(request, user, device):
    return Reply(403, {"deviceChallenge": issue_challenge(request, user, device)})


def prove_device(request, user, device, renew_expired):
    """The device-challenge exchange: a reply holding a new challenge while "deviceChallengeResponse"
    is missing (or, with `renew_expired`, answers a challenge too old), None once the device proved
    itself; a wrong signature is refused."""
    response = request.body.data.get("deviceChallengeResponse")
    if response is None:
        return challenge_reply(request, user, device)
    outcome = check_challenge_response(request, user, device, response)
    if outcome == "expired" and renew_expired:
        return challenge_reply(request, user, device)
    if outcome == "expired":
        raise Refusal("expired")
    if outcome == "bad":
        raise Refusal("bad_device_challenge_response")
    return None


def new_session(request, kind, user, device):
    token = secrets.token_urlsafe(32)
    lifetime = request.setting("sessionLifetimeSeconds" if kind == "full" else "deviceOnlySessionLifetimeSeconds")
    request.db.execute("INSERT INTO sessions (digest, kind, user_id, device_id, expires_at) VALUES (?, ?, ?, ?, ?)",
                       (digest(token), kind, user["id"], device["device_id"], request.now + lifetime))
    return token


def openid_email(request, session):
    """The address a single sign-on proved, for this organisation, or a refusal."""
    if not isinstance(session, str):
        raise Refusal("bad_request")
    row = request.db.execute("SELECT email FROM openid_sessions WHERE digest = ? AND bank_id = ? AND expires_at > ?",
                             (digest(session), request.bank["id"], request.now)).fetchone()
    if row is None:
        raise Refusal("bad_openid_session")
    return row["email"]


def stored_challenge(db, user_id):
    """The password challenge of the user's vault text, read from the text's head: the rest runs
    to tens of megabytes."""
    head = vault_head(db, user_id, 7)
    if head is None:
        return crypto.PasswordChallenge(vault_content(db, user_id))
    return crypto.PasswordChallenge.of_stored(head)


# --- authentication --------------------------------------------------------------------------

@endpoint("get-authentication-challenges")
def get_authentication_challenges(request):
    user, device = caller(request)
    challenge = issue_challenge(request, user, device)
    if not user["has_data"]:
        return Reply(200, {"error": "empty_data", "deviceChallenge": challenge})
    return Reply(200, {"deviceChallenge": challenge,
                       **stored_challenge(request.db, user["id"]).describe(),
                       "hasPasswordBackup": device["password_backup"] is not None})


@endpoint("authenticate")
def authenticate(request):
    user, device = caller(request)
    db = request.db
    if user["blocked_until"] is not None and user["blocked_until"] > request.now:
        raise Refusal("blocked", nextRetryDate=iso(user["blocked_until"]))
    if not user["has_data"]:
        raise Refusal("empty_data")
    outcome, issued_on = answered_challenge(request, user, device, request.body.data.get("deviceChallengeResponse"))
    if outcome == "bad":
        raise Refusal("bad_device_challenge_response")
    if outcome == "expired":
        return Reply(403, {"error": "expired"})
    if not stored_challenge(db, user["id"]).answered_by(request.body.data.get("passwordChallengeResponse")):
        if issued_on != user["last_updated_at"]:
            # The vault was uploaded since the password challenge went out: the answer was to a
            # challenge that no longer stands, which says nothing of the password.
            return Reply(403, {"error": "bad_password"})
        failures = user["failed_authentications"] + 1
        if failures < request.setting("maxFailedAuthentications"):
            db.execute("UPDATE users SET failed_authentications = ? WHERE id = ?", (failures, user["id"]))
            return Reply(403, {"error": "bad_password"})
        until = request.now + request.setting("authBlockSeconds")
        db.execute("UPDATE users SET failed_authentications = 0, blocked_until = ? WHERE id = ?", (until, user["id"]))
        return Reply(403, {"error": "blocked", "nextRetryDate": iso(until)})
    db.execute("UPDATE users SET failed_authentications = 0, blocked_until = NULL WHERE id = ?", (user["id"],))
    return ok({"deviceSession": new_session(request, "full", user, device)})


@endpoint("authenticate-device-only")
def authenticate_device_only(request):
    user, device = caller(request)
    outcome = check_challenge_response(request, user, device, request.body.data.get("deviceChallengeResponse"))
    if outcome != "ok":
        raise Refusal("expired" if outcome == "expired" else "bad_device_challenge_response")
    return ok({"deviceOnlySession": new_session(request, "device", user, device)})


@endpoint("disconnect")
def disconnect(request):
    session = request.body.data.get("deviceSession")
    if isinstance(session, str):
        request.db.execute("DELETE FROM sessions WHERE digest = ? AND kind = 'full'", (digest(session),))
    return ok()


# --- enrolment -------------------------------------------------------------------------------

_DEVICE_TEXTS = {"deviceName": "name", "deviceType": "type", "osFamily": "os_family",
                 "osNameAndVersion": "os_name_and_version", "installType": "install_type", "appVersion": "app_version"}


def _device_description(body):
    return {column: body.text(key) for key, column in _DEVICE_TEXTS.items()}


def _domain_allowed(bank, email):
    domains = [domain.lower() for domain in bank["allowedEmailDomains"]]
    return not domains or email.rpartition("@")[2] in domains


@endpoint("request-device-access")
def request_device_access(request):
    body, bank, db = request.body, request.bank, request.db
    email = body.non_empty_text("userEmail").lower()
    device_id = body.non_empty_text("deviceId")
    description = _device_description(body)
    public_key = body.text("devicePublicKey")
    if "@" not in email or not crypto.is_public_key(public_key):
        raise Refusal("bad_request")
    if not _domain_allowed(bank, email):
        raise Refusal("email_address_not_allowed")
    if bank["allowedOsFamilies"] and description["os_family"] not in bank["allowedOsFamilies"]:
        raise Refusal("os_not_allowed")
    outcome = bank["deviceEnrolment"]
    if "openidSession" in body.data:
        if openid_email(request, body.data["openidSession"]) != email:
            raise Refusal("bad_openid_session")
        outcome = AUTHORIZED  # the identity provider vouched for the address
    user = request.user_by_email(email)
    if user is None:
        db.execute("INSERT INTO users (bank_id, email) VALUES (?, ?)", (bank["id"], email))
        user = request.user_by_email(email)
    if user["deactivated"] or user["revoked"]:
        raise Refusal("user_deactivated")

    device = request.device_of(user, device_id)
    if device is not None and device["public_key"] == public_key and device["status"] in (AUTHORIZED, PENDING, MAIL_SENT):
        # The same enrolment asked again (the e-mail sent again): it keeps its state, or moves on.
        status = AUTHORIZED if AUTHORIZED in (device["status"], outcome) else device["status"]
        db.execute(f"UPDATE devices SET {', '.join(c + ' = ?' for c in description)}, status = ? "
                   "WHERE user_id = ? AND device_id = ?", (*description.values(), status, user["id"], device_id))
    else:
        # A new key is a new enrolment: nothing proved by the former key carries over.
        status = outcome
        if device is not None:
            forget_device_proofs(db, user["id"], device_id)
            db.execute("DELETE FROM devices WHERE user_id = ? AND device_id = ?", (user["id"], device_id))
        db.execute(f"INSERT INTO devices (user_id, device_id, status, public_key, created_at, {', '.join(description)}) "
                   f"VALUES (?, ?, ?, ?, ?{', ?' * len(description)})",
                   (user["id"], device_id, status, public_key, request.now, *description.values()))
    if status == MAIL_SENT:
        mail_validation_code(db, bank["id"], user, device_id, request.now, request.setting("validationCodeLifetimeSeconds"))
    return ok({"authorizationStatus": status})


@endpoint("check-device")
def check_device(request):
    user, device = caller(request, statuses=(AUTHORIZED, PENDING, MAIL_SENT, REVOKED, REVOKED_BY_ADMIN))
    challenge = prove_device(request, user, device, renew_expired=False)
    if challenge is not None:
        return challenge
    status = device["status"]
    if status in (REVOKED, REVOKED_BY_ADMIN) or user["revoked"]:
        raise Refusal("revoked")
    if status == AUTHORIZED:
        return ok()
    if status == PENDING:
        # The administrator has not accepted the device yet: no code was mailed, none is right.
        raise Refusal("bad_code")
    if device["code_expires_at"] is None or device["code_expires_at"] <= request.now:
        raise Refusal("expired_code")
    code = request.body.data.get("deviceValidationCode")
    if not isinstance(code, str) or not matches(code.strip(), device["code_digest"]):
        raise Refusal("bad_code")
    set_device_status(request.db, user["id"], device["device_id"], AUTHORIZED)
    return ok()


# --- the user's devices ----------------------------------------------------------------------

def describe_device(device):
    return {"deviceName": device["name"], "deviceId": device["device_id"], "createdAt": iso(device["created_at"]),
            "deviceType": device["type"], "osFamily": device["os_family"],
            "osNameAndVersion": device["os_name_and_version"], "installType": device["install_type"],
            "appVersion": device["app_version"]}


@endpoint("get-authorized-devices", FULL)
def get_authorized_devices(request):
    devices = request.db.execute("SELECT * FROM devices WHERE user_id = ? AND status = ? ORDER BY created_at",
                                 (request.user["id"], AUTHORIZED)).fetchall()
    return ok({"devices": [describe_device(device) for device in devices]})


def _live_device(request, device_id):
    device = request.device_of(request.user, device_id)
    if device is None or device["status"] in (REVOKED, REVOKED_BY_ADMIN):
        raise Refusal("unknown_device")
    return device


@endpoint("rename-device", FULL)
def rename_device(request):
    device = _live_device(request, request.body.text("deviceToRename"))
    request.db.execute("UPDATE devices SET name = ? WHERE user_id = ? AND device_id = ?",
                       (request.body.non_empty_text("newName"), request.user["id"], device["device_id"]))
    return ok()


@endpoint("update-device-metadata")
def update_device_metadata(request):
    try:
        user, device = caller(request, statuses=(AUTHORIZED, PENDING, MAIL_SENT))
    except Refusal:
        raise Refusal("device_deleted") from None
    description = _device_description(request.body)
    challenge = prove_device(request, user, device, renew_expired=False)
    if challenge is not None:
        return challenge
    request.db.execute(f"UPDATE devices SET {', '.join(c + ' = ?' for c in description)} "
                       "WHERE user_id = ? AND device_id = ?", (*description.values(), user["id"], device["device_id"]))
    return ok()


@endpoint("revoke-device")
def revoke_device(request):
    """Signed in, any device of the user; without a session, only the calling device itself,
    proved by its key. A device this server no longer knows answers 401: it is gone already."""
    target = request.body.text("deviceToDelete")
    if "deviceSession" in request.body.data:
        request.sign_in("deviceSession", ("full",))
        device = _live_device(request, target)
        set_device_status(request.db, request.user["id"], device["device_id"], REVOKED)
        return ok()
    try:
        user, device = caller(request, statuses=(AUTHORIZED, PENDING, MAIL_SENT))
    except Refusal:
        raise Refusal("unknown_device", status=401) from None
    if target != device["device_id"]:
        raise Refusal("not_own_device")
    challenge = prove_device(request, user, device, renew_expired=True)
    if challenge is not None:
        return challenge
    set_device_status(request.db, user["id"], device["device_id"], REVOKED)
    return ok()


# --- password reset --------------------------------------------------------------------------

@endpoint("request-password-reset")
def request_password_reset(request):
    user, device = caller(request)
    challenge = prove_device(request, user, device, renew_expired=True)
    if challenge is not None:
        return challenge
    if device["password_backup"] is None:
        raise Refusal("no_password_backup")
    mode = request.bank["passwordReset"]
    request.db.execute("INSERT OR REPLACE INTO password_resets (user_id, device_id, mode, token_digest, expires_at) "
                       "VALUES (?, ?, ?, NULL, ?)",
                       (user["id"], device["device_id"], mode,
                        request.now + request.setting("passwordResetLifetimeSeconds")))
    if mode == "mail":
        mail_reset_token(request.db, request.bank["id"], user, device["device_id"], request.now)
        return ok({"resetStatus": "mail_sent"})
    # The token is mailed once the administrator accepts the request.
    return ok({"resetStatus": "pending_admin_check"})


@endpoint("get-password-backup")
def get_password_backup(request):
    user, device = caller(request)
    challenge = prove_device(request, user, device, renew_expired=True)
    if challenge is not None:
        return challenge
    db, body = request.db, request.body
    if "openidSession" in body.data:
        if openid_email(request, body.data["openidSession"]) != user["email"]:
            raise Refusal("bad_openid_session")
    else:
        reset = db.execute("SELECT * FROM password_resets WHERE user_id = ? AND device_id = ?",
                           (user["id"], device["device_id"])).fetchone()
        if reset is None:
            raise Refusal("no_request")
        if reset["expires_at"] <= request.now:
            raise Refusal("expired")
        if reset["mode"] != "mail" and not reset["admin_authorized"]:
            raise Refusal("not_admin_authorized")
        token = body.data.get("resetToken")
        if not isinstance(token, str) or not matches(token, reset["token_digest"]):
            raise Refusal("bad_token")
    if device["password_backup"] is None:
        raise Refusal("no_password_backup")
    db.execute("DELETE FROM password_resets WHERE user_id = ? AND device_id = ?", (user["id"], device["device_id"]))
    return ok({"encryptedPasswordBackup": device["password_backup"]})


