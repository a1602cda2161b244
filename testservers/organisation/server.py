#!/usr/bin/python3
"""Local organisation server for tests and the demo run.

    server.py --port N --data DIR [--config FILE] [options]

Listens on 127.0.0.1 only and prints the port it listens on as the first line of stdout.
Logs one line per request to stderr (method, path, status), never a body.
"""

import os
import sys
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))

from server_common import frame  # noqa: E402
from server_common.wire import Clock  # noqa: E402

from organisation_server import accounts, admin, openid, shamir, shared_vaults, vault_data  # noqa: E402
from organisation_server.routes import Context, handle  # noqa: E402
from organisation_server.settings import ENROLMENT_OUTCOMES, RESET_MODES, Settings  # noqa: E402
from organisation_server.store import Store  # noqa: E402

ENDPOINT_MODULES = (accounts, vault_data, shared_vaults, shamir, openid)  # importing them registers their endpoints


def app_route(path):
    """(bank key, endpoint) of "/<bank>/api2/<endpoint>" or "/api2/<endpoint>" (the first bank)."""
    parts = path.split("/")[1:]
    if len(parts) == 2 and parts[0] == "api2":
        return 1, parts[1]
    if len(parts) == 3 and parts[1] == "api2" and parts[0]:
        return parts[0], parts[2]
    return None


class Handler(frame.Handler):
    server_version = "TessalyOrganisationTestServer"

    def base_url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def app_endpoint(self, path):
        route = app_route(path)
        return None if route is None else route[1]

    def handle_app(self, path, raw):
        bank_key, name = app_route(path)
        return handle(self.server.context, bank_key, name, raw, self.base_url())

    def serve_other(self, path, raw):
        reply = openid.provider_request(self.server.context, self.command, path, urlsplit(self.path).query, raw,
                                        self.base_url())
        if reply is None:
            return False
        self._send(reply)
        return True

    def control_action(self, name, payload):
        return admin.control(self.server.context, self.command, name, payload)


def parse_arguments(argv):
    parser = frame.argument_parser("Local organisation server for tests and the demo run.")
    parser.add_argument("--enrolment", choices=ENROLMENT_OUTCOMES,
                        help="what a device access request of the first bank answers")
    parser.add_argument("--password-reset", choices=RESET_MODES, help="password reset of the first bank")
    parser.add_argument("--sso", action="store_true", help="the first bank offers single sign-on (built-in provider)")
    parser.add_argument("--openid-user", help="the address the built-in identity provider signs in")
    args = parser.parse_args(argv)

    def overrides(settings):
        values = {}
        banks = settings.get("banks")
        first = banks[0]
        if args.enrolment:
            first["deviceEnrolment"] = args.enrolment
        if args.password_reset:
            first["passwordReset"] = args.password_reset
        if args.sso and "built-in" not in first.get("ssoConfigs", []):
            first["ssoConfigs"] = ["built-in", *first.get("ssoConfigs", [])]
        if args.enrolment or args.password_reset or args.sso:
            values["banks"] = banks
        if args.openid_user:
            values["openidUserEmail"] = args.openid_user
        return values

    settings = Settings()
    faults = frame.configure(parser, args, settings, overrides)
    return args, settings, faults


def main(argv=None):
    args, settings, faults = parse_arguments(argv)
    store = Store(args.data)
    context = Context(store, settings, Clock())
    context.openid = openid.Provider()
    frame.serve(args.port, Handler, context, faults, store.close)


if __name__ == "__main__":
    main()
