"""Endpoint registry, the request frames (plain, signed in, device only) and the request object."""

from server_common.wire import Refusal as AnyRefusal

from .store import USER_ROW
from .wire import Body, Refusal, Reply, digest

PLAIN, FULL, DEVICE = "plain", "full", "device"

# endpoint name -> (handler, frame)
_ROUTES = {}


def endpoint(name, frame=PLAIN):
    """Registers handler(request) -> Reply under "/<bank>/api2/<name>" and "/api2/<name>"."""

    def register(handler):
        _ROUTES[name] = (handler, frame)
        return handler

    return register


class Answer(Exception):
    """Ends a request early with a reply that is not an error (the transaction is rolled back)."""

    def __init__(self, reply):
        super().__init__(reply.status)
        self.reply = reply


class Context:
    def __init__(self, store, settings, clock):
        self.store = store
        self.settings = self.config = settings  # the shared frame reads and changes them as "config"
        self.clock = clock


class Request:
    def __init__(self, ctx, db, bank, body, base_url):
        self.ctx = ctx
        self.db = db
        self.bank = bank
        self.body = body
        self.base_url = base_url
        self.now = ctx.clock.now()
        self.user = None
        self.device = None
        self.kept = []  # (sql, parameters) that hold even when the request is refused

    def setting(self, key):
        return self.ctx.settings.get(key)

    def execute_kept(self, sql, parameters):
        """A change that holds whatever the request's outcome, such as a proof used up: a refusal
        later in the request rolls back everything else, not this."""
        self.db.execute(sql, parameters)
        self.kept.append((sql, parameters))

    def user_by_email(self, email):
        """The user of this organisation with that address, or None. An address the organisation
        has since changed ends the request with {"newEmailAddress": the new one}."""
        if not isinstance(email, str):
            raise Refusal("bad_request")
        email = email.lower()
        user = self.db.execute(USER_ROW + " WHERE bank_id = ? AND email = ?",
                               (self.bank["id"], email)).fetchone()
        if user is not None:
            return user
        moved = self.db.execute(
            "SELECT users.email FROM former_emails JOIN users ON users.id = former_emails.user_id "
            "WHERE former_emails.bank_id = ? AND former_emails.email = ?", (self.bank["id"], email)).fetchone()
        if moved is not None:
            raise Answer(Reply(200, {"newEmailAddress": moved["email"]}))
        return None

    def device_of(self, user, device_id):
        if user is None or not isinstance(device_id, str):
            return None
        return self.db.execute("SELECT * FROM devices WHERE user_id = ? AND device_id = ?",
                               (user["id"], device_id)).fetchone()

    def sign_in(self, session_key, kinds):
        """Finds the caller by the session under `session_key`; 401 "badDeviceSession" when it is
        unknown, expired, or does not belong to the identity keys of the body."""
        token = self.body.data.get(session_key)
        row = None
        if isinstance(token, str):
            row = self.db.execute(
                "SELECT * FROM sessions WHERE digest = ? AND expires_at > ?", (digest(token), self.now)).fetchone()
        if row is None or row["kind"] not in kinds:
            raise Refusal("badDeviceSession")
        user = self.db.execute(USER_ROW + " WHERE id = ?", (row["user_id"],)).fetchone()
        if user is None or user["bank_id"] != self.bank["id"]:
            raise Refusal("badDeviceSession")
        email = self.body.data.get("userEmail")
        if email is not None and (not isinstance(email, str) or email.lower() != user["email"]):
            named = self.user_by_email(email)  # a former address answers the new one
            if named is None or named["id"] != user["id"]:
                raise Refusal("badDeviceSession")
        if self.body.data.get("deviceId", row["device_id"]) != row["device_id"]:
            raise Refusal("badDeviceSession")
        self.user = user
        self.device = self.device_of(user, row["device_id"])


def handle(ctx, bank_key, name, raw, base_url):
    route = _ROUTES.get(name)
    if route is None:
        return Reply(404, {"error": "not_found"})
    bank = ctx.settings.bank(bank_key)
    if bank is None:
        return Reply(404, {"error": "unknown_organisation"})
    handler, frame = route
    request = None
    try:
        body = Body.parse(raw)
        with ctx.store.transaction() as db:
            request = Request(ctx, db, bank, body, base_url)
            if frame == FULL:
                request.sign_in("deviceSession", ("full",))
            elif frame == DEVICE:
                # The app hands a full session over as a device-only one when it has one.
                request.sign_in("deviceOnlySession", ("full", "device"))
            return handler(request)
    except Answer as answer:
        _keep_after_rollback(ctx, request)
        return answer.reply
    except AnyRefusal as refusal:  # Body's own refusals are of the base kind
        _keep_after_rollback(ctx, request)
        return Reply(refusal.status, {"error": refusal.error, **getattr(refusal, "extra", {})})


def _keep_after_rollback(ctx, request):
    if request is None or not request.kept:
        return
    with ctx.store.transaction() as db:
        for sql, parameters in request.kept:
            db.execute(sql, parameters)
