"""Refusals of the organisation server and the statuses that go with them.

The app reads the "error" text; the status matters where the app gives it a meaning: 401 renews
the session, 404 means the server is not found (so no refusal uses it), 400 is a malformed
request. The rest are 403, or 409 for a stale version stamp."""

from server_common.wire import NO_CONTENT, Body, Clock, Reply, digest, iso, matches  # noqa: F401
from server_common.wire import Refusal as BaseRefusal

_STATUS = {
    "bad_request": 400,
    "badDeviceSession": 401,
    "shared_vault_access_revoked": 401,
    "outdated": 409,
    "method_not_allowed": 405,
}


class Refusal(BaseRefusal):
    STATUS = _STATUS

    def __init__(self, error, status=None, **extra):
        super().__init__(error, status or _STATUS.get(error, 403))
        self.extra = extra


def ok(payload=None):
    return Reply(200, {} if payload is None else payload)
