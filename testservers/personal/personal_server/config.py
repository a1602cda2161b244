"""What the server publishes: app versions, urgent message, registered URLs, lifetimes."""

import re

from server_common.config import Config as BaseConfig
from server_common.config import is_number as _is_number
from server_common.config import is_positive as _is_positive
from server_common.config import is_text_list as _is_text_list
from server_common.config import is_text_map as _is_text_map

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


class Config(BaseConfig):
    def __init__(self):
        super().__init__(_KEYS)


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
