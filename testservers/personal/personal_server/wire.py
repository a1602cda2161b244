"""Request reading and refusals shared by every endpoint."""

from server_common.wire import (NO_CONTENT, Body, Clock, Reply, as_integer, digest, iso, matches,  # noqa: F401
                                new_id)
from server_common.wire import Refusal as BaseRefusal

# Statuses that go with each refusal text. The client reads the "error" text;
# the status only has to stay outside 2xx (and away from 404/408 on the endpoints
# that give those a meaning of their own).
_STATUS = {
    "bad_request": 400,
    "unauthorized": 403,
    "deprecated_app": 403,
    "device_revoked": 403,
    "revoked": 403,
    "contact_relationship_revoked": 403,
    "pending_invitation": 409,
    "shared_vault_access_revoked": 403,
    "shared_vault_missing_error": 404,
    "cannot_self_accept_invitation": 403,
    "bad_sync_id": 404,
    "expired": 410,
    "already_consumed": 409,
    "bad_sync_code": 403,
    "not_found": 404,
    "method_not_allowed": 405,
}


class Refusal(BaseRefusal):
    STATUS = _STATUS
