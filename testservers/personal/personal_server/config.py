"""What the server publishes: app versions, urgent message, registered URLs, lifetimes."""

import copy
import json
import re
import threading


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _is_positive(value):
    return _is_number(value) and value > 0


def _is_text_list(value):
    return isinstance(value, list) and all(isinstance(item, str) for item in value)


def _is_text_map(value, allow_null):
    return isinstance(value, dict) and all(
        isinstance(item, str) or (allow_null and item is None) for item in value.values())


# key -> (default, check)
_KEYS = {
    "minimumAllowedAppVersion": ("0.0.0", lambda v: isinstance(v, str)),
    "mostRecentVersionByPlatform": ({"windows": None}, lambda v: _is_text_map(v, True)),
    "appVersionCheckIntervalInMinutes": (1440, _is_number),
    "emergencyMessage": (None, lambda v: v is None or isinstance(v, dict)),
    "emergencyMessageCheckFrequencyMinutes": (60, lambda v: isinstance(v, int) and not isinstance(v, bool)),
    "proUrls": ([], _is_text_list),
    "partnerUrls": ([], _is_text_list),
    "proServerRedirections": ({}, lambda v: _is_text_map(v, False)),
    "transferLifetimeSeconds": (600, _is_positive),
    "invitationLifetimeSeconds": (86400, _is_positive),
}


class Config:
    """Thread-safe settings; `merge` validates every key before changing anything."""

    def __init__(self):
        self._lock = threading.Lock()
        self._values = {key: copy.deepcopy(default) for key, (default, _) in _KEYS.items()}

    @staticmethod
    def keys():
        return list(_KEYS)

    def merge(self, values):
        if not isinstance(values, dict):
            raise ValueError("configuration must be a JSON object")
        for key, value in values.items():
            if key not in _KEYS:
                raise ValueError(f"unknown configuration key {key!r}")
            if not _KEYS[key][1](value):
                raise ValueError(f"bad value for configuration key {key!r}")
        with self._lock:
            self._values.update(copy.deepcopy(values))

    def load_file(self, path):
        with open(path, encoding="utf-8") as stream:
            self.merge(json.load(stream))

    def snapshot(self):
        with self._lock:
            return copy.deepcopy(self._values)

    def get(self, key):
        with self._lock:
            return copy.deepcopy(self._values[key])


def version_tuple(text):
    """"7.4.1+1203" -> (7, 4, 1); a part without digits counts as 0."""
    parts = []
    for part in text.split("+", 1)[0].split("."):
        digits = re.match(r"\d*", part.strip()).group()
        parts.append(int(digits) if digits else 0)
    while len(parts) > 1 and parts[-1] == 0:
        parts.pop()
    return tuple(parts)


def is_older(version, minimum):
    return version_tuple(version) < version_tuple(minimum)


def same_url(a, b):
    return a.rstrip("/") == b.rstrip("/")
