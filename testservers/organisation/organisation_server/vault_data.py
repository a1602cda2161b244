"""The vault itself (encrypted content, version stamp, password backups, public keys) and what
the organisation publishes: its configuration, its website list and the browser set-up preference."""

import json

from . import crypto
from .accounts import caller, check_challenge_response, new_session
from .routes import FULL, endpoint
from .settings import BUILT_IN_PROVIDER
from .store import vault_content_reply
from .wire import Refusal, Reply, iso, ok

ACCESS_LEVELS = ("blind", "reader", "editor", "owner")


def next_stamp(request, previous):
    """A version stamp later than `previous`: the stamps of one vault never repeat."""
    moment = request.now
    while previous is not None and iso(moment) <= previous:
        moment += 0.001
    return iso(moment)


def encrypted_vault(body, key):
    """The vault content: a "formatP003" text carrying the password challenge of the next sign-in."""
    text = body.text(key)
    if not crypto.has_password_challenge(text):
        raise Refusal("bad_request")
    return text


def vault_stats(body):
    stats = body.data.get("vaultStats")
    if not isinstance(stats, dict):
        raise Refusal("bad_request")
    return json.dumps(stats)


def store_backups(request, user):
    """Each {"deviceId", "encryptedPassword"}: the master password sealed to that device's
    password backup key. Devices this user does not have are passed over."""
    backups = request.body.array("backups")
    for backup in backups:
        if not isinstance(backup, dict) or not all(isinstance(backup.get(k), str) for k in ("deviceId", "encryptedPassword")):
            raise Refusal("bad_request")
    for backup in backups:
        request.db.execute("UPDATE devices SET password_backup = ? WHERE user_id = ? AND device_id = ?",
                           (backup["encryptedPassword"], user["id"], backup["deviceId"]))


def vault_settings(bank):
    return {key: bank[key] for key in ("allowedOffline", "allowedToExport", "defaultAutolockDelay", "maxAutolockDelay")}


def describe_shared_vault(row):
    return {"id": row["id"], "name": row["name"], "accessLevel": row["access_level"],
            "encryptedData": row["encrypted_data"], "encryptedKey": row["encrypted_key"],
            "lastUpdatedAt": row["last_updated_at"]}


def shared_vaults_of(request, user_id):
    return request.db.execute(
        "SELECT shared_vaults.*, recipients.access_level, recipients.encrypted_key FROM recipients "
        "JOIN shared_vaults ON shared_vaults.id = recipients.shared_vault_id WHERE recipients.user_id = ? "
        "ORDER BY shared_vaults.id", (user_id,)).fetchall()


@endpoint("get-vault-data", FULL)
def get_vault_data(request):
    user = request.user
    if not user["has_data"]:
        raise Refusal("empty_data")
    return ok({"encryptedData": vault_content_reply(request.db, user["id"]), "lastUpdatedAt": user["last_updated_at"],
               "sharedVaults": [describe_shared_vault(row) for row in shared_vaults_of(request, user["id"])],
               **vault_settings(request.bank),
               "needsPasswordBackup": request.device["password_backup"] is None})


@endpoint("update-vault-data", FULL)
def update_vault_data(request):
    body, user = request.body, request.user
    data = encrypted_vault(body, "newEncryptedData")
    stats = vault_stats(body)
    if not user["has_data"] or body.text("lastUpdatedAt") != user["last_updated_at"]:
        raise Refusal("outdated")
    stamp = next_stamp(request, user["last_updated_at"])
    request.db.execute("UPDATE users SET encrypted_data = ?, last_updated_at = ?, vault_stats = ? WHERE id = ?",
                       (data, stamp, stats, user["id"]))
    store_backups(request, user)
    return ok({"lastUpdatedAt": stamp})


@endpoint("add-new-data")
def add_new_data(request):
    """The first content of a vault, with the user's public keys; the device proves itself with a
    signed challenge, and the upload signs it in."""
    body = request.body
    user, device = caller(request)
    data = encrypted_vault(body, "newEncryptedData")
    sharing_key, signing_key = body.text("sharingPublicKey"), body.text("signingPublicKey")
    if not crypto.is_public_key(sharing_key) or not crypto.is_public_key(signing_key):
        raise Refusal("bad_request")  # both are 32-byte keys
    if user["has_data"]:
        raise Refusal("data_already_exists")
    outcome = check_challenge_response(request, user, device, body.data.get("deviceChallengeResponse"))
    if outcome == "expired":
        return Reply(403, {"error": "expired"})
    if outcome == "bad":
        raise Refusal("bad_device_challenge_response")
    stamp = next_stamp(request, None)
    request.db.execute("UPDATE users SET encrypted_data = ?, last_updated_at = ?, sharing_public_key = ?, "
                       "signing_public_key = ? WHERE id = ?", (data, stamp, sharing_key, signing_key, user["id"]))
    store_backups(request, user)
    return ok({"lastUpdatedAt": stamp, "deviceSession": new_session(request, "full", user, device),
               **vault_settings(request.bank)})


@endpoint("check-user-public-keys", FULL)
def check_user_public_keys(request):
    body, user = request.body, request.user
    return ok({"matchesSharingPublicKey": body.text("sharingPublicKey") == user["sharing_public_key"],
               "matchesSigningPublicKey": body.text("signingPublicKey") == user["signing_public_key"]})


# --- what the organisation publishes -----------------------------------------------------------

def built_in_sso_config(request):
    bank_key = request.bank["publicId"]
    return {"openid_configuration_url": f"{request.base_url}/oidc/{bank_key}/.well-known/openid-configuration",
            "client_id": f"tessaly-{bank_key}"}


def sso_configs(request):
    return [built_in_sso_config(request) if item == BUILT_IN_PROVIDER else item for item in request.bank["ssoConfigs"]]


@endpoint("bank-config")
def bank_config(request):
    bank = request.bank
    return ok({"bankName": bank["name"], "newUrl": bank["newUrl"], "preventUpdatePopup": bank["preventUpdatePopup"],
               "ssoConfigs": sso_configs(request)})


@endpoint("url-list", FULL)
def url_list(request):
    return ok({"urlList": request.bank["urlList"]})


@endpoint("get-browser-setup-preference")
def get_browser_setup_preference(request):
    user, _ = caller(request)
    return ok({"adminForceSafeBrowserSetup": request.bank["adminForceSafeBrowserSetup"],
               "userUseSafeBrowserSetup": bool(user["safe_browser_setup"])})


@endpoint("set-browser-setup-preference", FULL)
def set_browser_setup_preference(request):
    wanted = request.body.data.get("forceUseSafeBrowserSetup")
    if not isinstance(wanted, bool):
        raise Refusal("bad_request")
    request.db.execute("UPDATE users SET safe_browser_setup = ? WHERE id = ?", (int(wanted), request.user["id"]))
    return ok()
