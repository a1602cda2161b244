"""A small OpenID Connect identity provider for single sign-on (discovery document, authorisation
with PKCE, code exchange), and the organisation endpoint that exchanges an authorisation code.

Each organisation whose "ssoConfigs" lists "built-in" gets a provider under "/oidc/<public id>/";
its client id is "tessaly-<public id>". The organisation server exchanges codes with the provider
in-process, as it would over HTTP with a real provider. The signed-in identity is "login_email" of
the authorisation request, else the "openidUserEmail" setting, else a form asks for it."""

import base64
import hashlib
import hmac
import html
import json
import secrets
import threading
from urllib.parse import parse_qs, urlencode, urlsplit

from .routes import endpoint
from .settings import BUILT_IN_PROVIDER
from .wire import Reply, digest, ok

REDIRECT_URI = "tessaly://openidconnect/"
_CODE_LIFETIME = 120


def client_id(bank):
    return f"tessaly-{bank['publicId']}"


def discovery_path(bank):
    return f"/oidc/{bank['publicId']}/.well-known/openid-configuration"


def _code_challenge(verifier):
    return base64.urlsafe_b64encode(hashlib.sha256(verifier.encode("utf-8")).digest()).decode("ascii").rstrip("=")


def _unsigned_token(claims):
    def part(value):
        return base64.urlsafe_b64encode(json.dumps(value, separators=(",", ":")).encode()).decode().rstrip("=")
    return f"{part({'alg': 'none', 'typ': 'JWT'})}.{part(claims)}."


class Provider:
    """Authorisation codes live in memory: they last two minutes and serve once."""

    def __init__(self):
        self._lock = threading.Lock()
        self._codes = {}

    def issue(self, bank, email, params, now):
        code = secrets.token_urlsafe(24)
        with self._lock:
            self._codes[code] = {"bank": bank["id"], "email": email, "client_id": params["client_id"],
                                 "redirect_uri": params["redirect_uri"], "challenge": params["code_challenge"],
                                 "nonce": params.get("nonce"), "expires_at": now + _CODE_LIFETIME}
        return code

    def redeem(self, bank, code, client, redirect_uri, verifier, now):
        """The grant of a valid code (used up), or None."""
        with self._lock:
            grant = self._codes.pop(code, None) if isinstance(code, str) else None
        if grant is None or grant["expires_at"] <= now or grant["bank"] != bank["id"]:
            return None
        if grant["client_id"] != client or grant["redirect_uri"] != redirect_uri or not isinstance(verifier, str):
            return None
        if not hmac.compare_digest(_code_challenge(verifier), grant["challenge"]):
            return None
        return grant


def _page(status, title, body):
    text = f"<!DOCTYPE html><html><head><title>{html.escape(title)}</title></head><body>{body}</body></html>"
    return Reply(status, text.encode("utf-8"), content_type="text/html; charset=utf-8")


def _redirect(uri, **params):
    separator = "&" if urlsplit(uri).query else "?"
    return Reply(302, b"", content_type="text/plain", headers={"Location": uri + separator + urlencode(params)})


def provider_request(ctx, method, path, query, raw, base_url):
    """The provider's reply to a request under "/oidc/", or None when the path names nothing."""
    parts = path.split("/")  # "", "oidc", bank, rest...
    if len(parts) < 4 or parts[1] != "oidc":
        return None
    bank = ctx.settings.bank(parts[2])
    if bank is None or BUILT_IN_PROVIDER not in bank["ssoConfigs"]:
        return None
    rest = "/".join(parts[3:])
    issuer = f"{base_url}/oidc/{bank['publicId']}"
    if rest == ".well-known/openid-configuration" and method == "GET":
        return Reply(200, {"issuer": issuer, "authorization_endpoint": issuer + "/authorize",
                           "token_endpoint": issuer + "/token", "response_types_supported": ["code"],
                           "subject_types_supported": ["public"], "id_token_signing_alg_values_supported": ["none"],
                           "scopes_supported": ["openid", "email"], "code_challenge_methods_supported": ["S256"]})
    if rest == "authorize" and method == "GET":
        return _authorize(ctx, bank, {k: v[0] for k, v in parse_qs(query).items()})
    if rest == "token" and method == "POST":
        return _token(ctx, bank, {k: v[0] for k, v in parse_qs(raw.decode("utf-8", "replace")).items()}, issuer)
    return None


def _authorize(ctx, bank, params):
    if params.get("client_id") != client_id(bank) or params.get("redirect_uri") != REDIRECT_URI:
        return _page(400, "Unknown client", "<p>This application is not registered with the identity provider.</p>")
    redirect = params["redirect_uri"]
    state = params.get("state", "")
    if params.get("response_type") != "code" or params.get("code_challenge_method") != "S256" \
            or not params.get("code_challenge") or not state:
        return _redirect(redirect, error="invalid_request", error_description="A PKCE code request is expected.",
                         state=state)
    refusal = ctx.settings.get("openidError")
    if refusal:
        return _redirect(redirect, error=refusal, error_description="Refused by the test identity provider.",
                         state=state)
    email = (params.get("login_email") or ctx.settings.get("openidUserEmail") or "").strip().lower()
    if not email:
        hidden = "".join(f'<input type="hidden" name="{html.escape(k)}" value="{html.escape(v)}">'
                         for k, v in params.items() if k != "login_email")
        return _page(200, "Sign in", f'<form method="get"><label>E-mail <input name="login_email" type="email" '
                                     f'required></label>{hidden}<button>Sign in</button></form>')
    code = ctx.openid.issue(bank, email, params, ctx.clock.now())
    return _redirect(redirect, code=code, state=state)


def _token(ctx, bank, form, issuer):
    if form.get("grant_type") != "authorization_code":
        return Reply(400, {"error": "unsupported_grant_type"})
    now = ctx.clock.now()
    grant = ctx.openid.redeem(bank, form.get("code"), form.get("client_id"), form.get("redirect_uri"),
                              form.get("code_verifier"), now)
    if grant is None:
        return Reply(400, {"error": "invalid_grant"})
    return Reply(200, {"access_token": secrets.token_urlsafe(24), "token_type": "Bearer", "expires_in": 300,
                       "id_token": _id_token(grant, issuer, now)})


def _id_token(grant, issuer, now):
    claims = {"iss": issuer, "aud": grant["client_id"], "sub": grant["email"], "email": grant["email"],
              "email_verified": True, "iat": int(now), "exp": int(now) + 300}
    if grant["nonce"]:
        claims["nonce"] = grant["nonce"]
    return _unsigned_token(claims)


@endpoint("authenticate-with-openid-auth-code")
def authenticate_with_openid_auth_code(request):
    """Exchanges the app's authorisation code with the organisation's provider; the proved address
    gets an OpenID session that "request-device-access" and "get-password-backup" accept."""
    body, bank = request.body, request.bank
    failed = Reply(200, {"error": "authentication_failed"})
    configuration = body.data.get("openidConfigurationUrl")
    if BUILT_IN_PROVIDER not in bank["ssoConfigs"] or not isinstance(configuration, str) \
            or urlsplit(configuration).path != discovery_path(bank):
        return failed
    grant = request.ctx.openid.redeem(bank, body.data.get("authCode"), client_id(bank), body.data.get("redirectUri"),
                                      body.data.get("codeVerifier"), request.now)
    if grant is None or grant["nonce"] != body.data.get("nonce"):
        return failed
    session = secrets.token_urlsafe(32)
    request.db.execute("INSERT INTO openid_sessions (digest, bank_id, email, expires_at) VALUES (?, ?, ?, ?)",
                       (digest(session), bank["id"], grant["email"], request.now + request.setting("openidLifetimeSeconds")))
    return ok({"openidSession": session, "email": grant["email"], "nonce": grant["nonce"]})
