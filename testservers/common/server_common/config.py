"""Thread-safe server settings, each key with a default and a check."""

import copy
import json
import threading


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def is_integer(value):
    return isinstance(value, int) and not isinstance(value, bool)


def is_positive(value):
    return is_number(value) and value > 0


def is_text_list(value):
    return isinstance(value, list) and all(isinstance(item, str) for item in value)


def is_text_map(value, allow_null):
    return isinstance(value, dict) and all(
        isinstance(item, str) or (allow_null and item is None) for item in value.values())


class Config:
    """Thread-safe settings; `merge` validates every key before changing anything."""

    def __init__(self, keys):
        """keys: key -> (default, check); a check may raise ValueError to explain a refusal."""
        self._keys = keys
        self._lock = threading.Lock()
        self._values = {key: copy.deepcopy(default) for key, (default, _) in keys.items()}

    def keys(self):
        return list(self._keys)

    def merge(self, values):
        if not isinstance(values, dict):
            raise ValueError("configuration must be a JSON object")
        for key, value in values.items():
            if key not in self._keys:
                raise ValueError(f"unknown configuration key {key!r}")
            if not self._keys[key][1](value):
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
