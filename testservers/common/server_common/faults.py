"""Faults injected into app requests: a delay, an error status, or a dropped connection.

A fault counts the app requests it matches (all of them, or one endpoint's) from the moment
it is added, and fires on the matching requests nth .. nth + times - 1 (times 0: from nth on).
"before" faults act instead of the request; "after" faults let the request change the data,
then replace or drop its reply, as when a reply is lost on the way back.
"""

import threading

ACTIONS = ("delay", "error", "drop")
PHASES = ("before", "after")


class Fault:
    def __init__(self, fault_id, spec):
        if not isinstance(spec, dict):
            raise ValueError("a fault is a JSON object")
        unknown = set(spec) - {"action", "endpoint", "nth", "times", "ms", "status", "body", "phase"}
        if unknown:
            raise ValueError(f"unknown fault keys: {', '.join(sorted(unknown))}")
        self.id = fault_id
        self.action = spec.get("action")
        self.endpoint = spec.get("endpoint")
        self.nth = spec.get("nth", 1)
        self.times = spec.get("times", 1)
        self.ms = spec.get("ms", 0)
        self.status = spec.get("status", 500)
        self.body = spec.get("body", {"error": "injected_fault"})
        self.phase = spec.get("phase", "before")
        self.seen = 0
        if self.action not in ACTIONS:
            raise ValueError(f"action must be one of {', '.join(ACTIONS)}")
        if self.endpoint is not None and not isinstance(self.endpoint, str):
            raise ValueError("endpoint must be an endpoint name")
        for name, low in (("nth", 1), ("times", 0), ("ms", 0)):
            value = getattr(self, name)
            if not isinstance(value, int) or isinstance(value, bool) or value < low:
                raise ValueError(f"{name} must be an integer of at least {low}")
        if not isinstance(self.status, int) or not 100 <= self.status <= 599:
            raise ValueError("status must be an HTTP status")
        if self.phase not in PHASES or (self.action == "delay" and self.phase != "before"):
            raise ValueError("phase must be before or after (a delay always comes before)")

    def count(self, endpoint):
        """Counts a request; answers whether the fault fires on it."""
        if self.endpoint is not None and self.endpoint != endpoint:
            return False
        self.seen += 1
        return self.seen >= self.nth and (self.times == 0 or self.seen < self.nth + self.times)

    def describe(self):
        return {"id": self.id, "action": self.action, "endpoint": self.endpoint, "nth": self.nth,
                "times": self.times, "ms": self.ms, "status": self.status, "body": self.body,
                "phase": self.phase, "seen": self.seen}


class Decision:
    """What to do with one request: total delay, then at most one error or drop."""

    def __init__(self):
        self.delay_ms = 0
        self.fault = None

    def acts(self, phase):
        return self.fault is not None and self.fault.phase == phase


class FaultPlan:
    def __init__(self):
        self._lock = threading.Lock()
        self._faults = []
        self._next_id = 1
        self.requests = 0

    def add(self, spec):
        with self._lock:
            fault = Fault(self._next_id, spec)
            self._next_id += 1
            self._faults.append(fault)
            return fault.id

    def clear(self):
        with self._lock:
            self._faults.clear()

    def describe(self):
        with self._lock:
            return {"requests": self.requests, "faults": [fault.describe() for fault in self._faults]}

    def decide(self, endpoint):
        decision = Decision()
        with self._lock:
            self.requests += 1
            for fault in self._faults:
                if not fault.count(endpoint):
                    continue
                if fault.action == "delay":
                    decision.delay_ms += fault.ms
                elif decision.fault is None:
                    decision.fault = fault
        return decision


def parse_cli_spec(text):
    """"action=error,status=500,nth=3,endpoint=get-app-versions" -> the JSON form."""
    spec = {}
    for item in text.split(","):
        key, sep, value = item.partition("=")
        if not sep or not key.strip():
            raise ValueError(f"bad fault item {item!r}: expected key=value")
        value = value.strip()
        spec[key.strip()] = int(value) if value.lstrip("-").isdigit() else value
    return spec
