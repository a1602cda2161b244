"""The organisations ("banks") this server hosts and the server-wide settings."""

from server_common.config import Config, is_integer, is_positive, is_text_list

ENROLMENT_OUTCOMES = ("AUTHORIZED", "PENDING", "MAIL_SENT")
RESET_MODES = ("mail", "admin")
BUILT_IN_PROVIDER = "built-in"  # an "ssoConfigs" entry naming this server's own OpenID provider


def _is_bool(value):
    return isinstance(value, bool)


def _is_text(value):
    return isinstance(value, str)


def _optional(check):
    return lambda value: value is None or check(value)


def _text_records(*keys):
    return lambda value: isinstance(value, list) and all(
        isinstance(item, dict) and set(item) == set(keys) and all(isinstance(item[k], str) for k in keys)
        for item in value)


def _is_sso_configs(value):
    return isinstance(value, list) and all(
        item == BUILT_IN_PROVIDER or _text_records("openid_configuration_url", "client_id")([item])
        for item in value)


# bank key -> (default, check); "id", "publicId" and "name" have no default.
BANK_KEYS = {
    "id": (None, lambda v: is_integer(v) and v >= 1),
    "publicId": (None, lambda v: _is_text(v) and v != "" and "/" not in v),
    "name": (None, _is_text),
    "newUrl": (None, _optional(_is_text)),
    "preventUpdatePopup": (False, _is_bool),
    "ssoConfigs": ([], _is_sso_configs),
    "urlList": ([], _text_records("name", "url")),
    "allowedEmailDomains": ([], is_text_list),
    "allowedOsFamilies": ([], is_text_list),
    "deviceEnrolment": ("MAIL_SENT", lambda v: v in ENROLMENT_OUTCOMES),
    "passwordReset": ("mail", lambda v: v in RESET_MODES),
    "allowedOffline": (True, _is_bool),
    "allowedToExport": (True, _is_bool),
    "defaultAutolockDelay": (None, _optional(is_integer)),
    "maxAutolockDelay": (None, _optional(is_integer)),
    "adminForceSafeBrowserSetup": (False, _is_bool),
}
_REQUIRED = ("id", "publicId", "name")


def complete_bank(bank):
    """The bank with every key, defaults filled in; ValueError names what is wrong."""
    if not isinstance(bank, dict):
        raise ValueError("a bank is a JSON object")
    for key in _REQUIRED:
        if key not in bank:
            raise ValueError(f"a bank needs {key!r}")
    for key, value in bank.items():
        if key not in BANK_KEYS:
            raise ValueError(f"unknown bank key {key!r}")
        if not BANK_KEYS[key][1](value):
            raise ValueError(f"bad value for bank key {key!r}")
    return {key: bank.get(key, default) for key, (default, _) in BANK_KEYS.items()}


def _is_bank_list(value):
    if not isinstance(value, list) or not value:
        return False
    banks = [complete_bank(bank) for bank in value]
    ids = [bank["id"] for bank in banks]
    public_ids = [bank["publicId"] for bank in banks]
    if len(set(ids)) != len(ids) or len(set(public_ids)) != len(public_ids):
        raise ValueError("bank ids and public ids must be unique")
    return True


DEFAULT_BANK = {"id": 1, "publicId": "tessaly-demo", "name": "Tessaly Demo"}

KEYS = {
    "banks": ([DEFAULT_BANK], _is_bank_list),
    "sessionLifetimeSeconds": (3600, is_positive),
    "deviceOnlySessionLifetimeSeconds": (3600, is_positive),
    "challengeLifetimeSeconds": (300, is_positive),
    "validationCodeLifetimeSeconds": (900, is_positive),
    "passwordResetLifetimeSeconds": (3600, is_positive),
    "openidLifetimeSeconds": (600, is_positive),
    "recoveryLifetimeSeconds": (7 * 86400, is_positive),
    "maxFailedAuthentications": (5, lambda v: is_integer(v) and v >= 1),
    "authBlockSeconds": (300, is_positive),
    "openidUserEmail": (None, _optional(_is_text)),
    "openidError": (None, _optional(_is_text)),
}


class Settings(Config):
    def __init__(self):
        super().__init__(KEYS)

    def banks(self):
        return [complete_bank(bank) for bank in self.get("banks")]

    def bank(self, key):
        """The bank whose id (as decimal text or integer) or public id is `key`, or None."""
        for bank in self.banks():
            if key in (bank["id"], str(bank["id"]), bank["publicId"]):
                return bank
        return None

    def set_bank(self, changes):
        """Changes some keys of the bank named by changes["id"], or adds a new bank."""
        banks = self.get("banks")
        for index, bank in enumerate(banks):
            if bank["id"] == changes.get("id"):
                banks[index] = {**bank, **changes}
                break
        else:
            banks.append(changes)
        self.merge({"banks": banks})
