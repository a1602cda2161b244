#!/usr/bin/python3
"""Local personal server for tests and the demo run.

    server.py --port N --data DIR [--config FILE] [options]

Listens on 127.0.0.1 only and prints the port it listens on as the first line of stdout.
Logs one line per request to stderr (method, path, status), never a body.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))

from server_common import frame  # noqa: E402
from server_common.wire import Clock, Reply  # noqa: E402

from personal_server import contacts, shared_vaults, small, transfers, vaults  # noqa: E402
from personal_server.config import Config  # noqa: E402
from personal_server.routes import Context, handle  # noqa: E402
from personal_server.store import Store  # noqa: E402

ENDPOINT_MODULES = (vaults, shared_vaults, contacts, transfers, small)  # importing them registers their endpoints
APP_PREFIXES = ("api", "api2")


class Handler(frame.Handler):
    server_version = "TessalyPersonalTestServer"

    def app_endpoint(self, path):
        parts = path.split("/")
        if len(parts) != 3 or parts[1] not in APP_PREFIXES:
            return None
        return parts[2]

    def handle_app(self, path, raw):
        _, prefix, name = path.split("/")
        return handle(self.server.context, prefix, name, raw)

    def control_action(self, name, payload):
        if name == "support-requests" and self.command == "GET":
            with self.server.context.store.transaction() as db:
                return Reply(200, {"requests": small.support_requests(db)})
        if name == "device-socket-ports" and self.command == "GET":
            with self.server.context.store.transaction() as db:
                return Reply(200, {"ports": small.device_socket_ports(db)})
        return None


def parse_arguments(argv):
    parser = frame.argument_parser("Local personal server for tests and the demo run.")
    parser.add_argument("--min-app-version", help="minimumAllowedAppVersion; older apps are refused")
    parser.add_argument("--pro-url", action="append", default=[], help="registered organisation URL (repeatable)")
    parser.add_argument("--partner-url", action="append", default=[], help="registered partner URL (repeatable)")
    parser.add_argument("--transfer-lifetime", type=float, help="one-time transfer lifetime in seconds")
    parser.add_argument("--invitation-lifetime", type=float, help="contact invitation lifetime in seconds")
    args = parser.parse_args(argv)

    def overrides(config):
        values = {}
        if args.min_app_version is not None:
            values["minimumAllowedAppVersion"] = args.min_app_version
        if args.pro_url:
            values["proUrls"] = config.get("proUrls") + args.pro_url
        if args.partner_url:
            values["partnerUrls"] = config.get("partnerUrls") + args.partner_url
        if args.transfer_lifetime is not None:
            values["transferLifetimeSeconds"] = args.transfer_lifetime
        if args.invitation_lifetime is not None:
            values["invitationLifetimeSeconds"] = args.invitation_lifetime
        return values

    config = Config()
    faults = frame.configure(parser, args, config, overrides)
    return args, config, faults


def main(argv=None):
    args, config, faults = parse_arguments(argv)
    store = Store(args.data)
    frame.serve(args.port, Handler, Context(store, config, Clock()), faults, store.close)


if __name__ == "__main__":
    main()
