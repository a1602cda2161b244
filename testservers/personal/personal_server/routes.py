"""Endpoint registry and the common request frame."""

from server_common.wire import Refusal as AnyRefusal

from .config import is_older
from .wire import Body, Refusal, Reply

# (path prefix, endpoint name) -> (handler, checks the app version)
_ROUTES = {}


def endpoint(prefix, name, checks_app_version=False):
    """Registers handler(ctx, db, body) -> Reply under "/<prefix>/<name>"."""

    def register(handler):
        _ROUTES[(prefix, name)] = (handler, checks_app_version)
        return handler

    return register


class Context:
    def __init__(self, store, config, clock):
        self.store = store
        self.config = config
        self.clock = clock


def handle(ctx, prefix, name, raw_body):
    route = _ROUTES.get((prefix, name))
    if route is None:
        return Reply(404, {"error": "not_found"})
    handler, checks_app_version = route
    try:
        body = Body.parse(raw_body)
        if checks_app_version and is_older(body.text("appVersion"),
                                           ctx.config.get("minimumAllowedAppVersion")):
            raise Refusal("deprecated_app")
        with ctx.store.transaction() as db:
            return handler(ctx, db, body)
    except AnyRefusal as refusal:  # Body's own refusals are of the base kind
        return Reply(refusal.status, {"error": refusal.error})


def known(prefix, name):
    return (prefix, name) in _ROUTES
