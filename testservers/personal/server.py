#!/usr/bin/python3
"""Local personal server for tests and the demo run.

    server.py --port N --data DIR [--config FILE] [options]

Listens on 127.0.0.1 only and prints the port it listens on as the first line of stdout.
Logs one line per request to stderr (method, path, status), never a body.
"""

import argparse
import json
import signal
import socket
import sys
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

from personal_server import contacts, shared_vaults, small, transfers, vaults
from personal_server.config import Config
from personal_server.faults import FaultPlan, parse_cli_spec
from personal_server.routes import Context, handle
from personal_server.store import Store
from personal_server.wire import NO_CONTENT, Clock, Reply, iso

ENDPOINT_MODULES = (vaults, shared_vaults, contacts, transfers, small)  # importing them registers their endpoints
CONTROL_PREFIX = "/__test__/"
APP_PREFIXES = ("api", "api2")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TessalyPersonalTestServer"
    sys_version = ""

    def do_POST(self):
        self._serve()

    do_GET = do_PUT = do_DELETE = do_PATCH = do_POST

    # --- framing ---------------------------------------------------------------------------

    def _path(self):
        return urlsplit(self.path).path

    def _read_body(self):
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = -1
        if length < 0:
            return None
        return self.rfile.read(length)

    def _send(self, reply, content_type="application/json; charset=utf-8"):
        data = reply.body_bytes()
        self.send_response(reply.status)
        if reply.status != 204:
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if reply.status != 204:
            self.wfile.write(data)

    def log_request(self, code="-", size="-"):
        self._log(code)

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        sys.stderr.write("%s\n" % (format % args))
        sys.stderr.flush()

    def _log(self, outcome):
        sys.stderr.write(f"{self.command} {self._path()} {outcome}\n")
        sys.stderr.flush()

    # --- dispatch --------------------------------------------------------------------------

    def _serve(self):
        raw = self._read_body()
        if raw is None:
            self.close_connection = True
            self._send(Reply(400, {"error": "bad_request"}))
            return
        path = self._path()
        if path.startswith(CONTROL_PREFIX):
            self._send(self._control(path[len(CONTROL_PREFIX):], raw))
            return
        parts = path.split("/")
        if len(parts) != 3 or parts[1] not in APP_PREFIXES:
            self._send(Reply(404, {"error": "not_found"}))
            return
        self._serve_app(parts[1], parts[2], raw)

    def _serve_app(self, prefix, name, raw):
        decision = self.server.faults.decide(name)
        if decision.delay_ms:
            time.sleep(decision.delay_ms / 1000)
        if decision.acts("before"):
            self._inject(decision.fault)
            return
        if self.command != "POST":
            reply = Reply(405, {"error": "method_not_allowed"})
        else:
            try:
                reply = handle(self.server.context, prefix, name, raw)
            except Exception:  # a fault of this server: report it as a server error, keep serving
                traceback.print_exc()
                reply = Reply(500, {"error": "internal_error"})
        if decision.acts("after"):
            self._inject(decision.fault)
            return
        self._send(reply)

    def _inject(self, fault):
        if fault.action == "drop":
            self._log("dropped")
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if isinstance(fault.body, str):
            self._send(Reply(fault.status, fault.body.encode("utf-8")), "text/html; charset=utf-8")
        else:
            self._send(Reply(fault.status, fault.body))

    # --- control endpoints (tests only) ----------------------------------------------------

    def _control(self, name, raw):
        if self.client_address[0] != "127.0.0.1":
            return Reply(403, {"error": "forbidden"})
        try:
            payload = json.loads(raw.decode("utf-8")) if raw else None
            return self._control_action(name, payload)
        except (ValueError, TypeError) as error:  # bad JSON or a bad fault/config value
            return Reply(400, {"error": str(error)})

    def _control_action(self, name, payload):
        server, method = self.server, self.command
        if name == "faults":
            if method == "GET":
                return Reply(200, server.faults.describe())
            if method == "POST":
                return Reply(201, {"id": server.faults.add(payload)})
            if method == "DELETE":
                server.faults.clear()
                return NO_CONTENT
        elif name == "clock" and method == "POST":
            seconds = (payload or {}).get("advanceSeconds")
            if not isinstance(seconds, (int, float)) or isinstance(seconds, bool) or seconds < 0:
                raise ValueError("advanceSeconds must be a number of at least 0")
            server.context.clock.advance(seconds)
            return Reply(200, {"now": iso(server.context.clock.now())})
        elif name == "config":
            if method == "POST":
                server.context.config.merge(payload)
            if method in ("GET", "POST"):
                return Reply(200, server.context.config.snapshot())
        elif name == "support-requests" and method == "GET":
            with server.context.store.transaction() as db:
                return Reply(200, {"requests": small.support_requests(db)})
        return Reply(404, {"error": "not_found"})


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # the app and several test clients may connect at once


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Local personal server for tests and the demo run.")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--data", required=True, help="folder of the sqlite data (created when missing)")
    parser.add_argument("--config", help="JSON file of configuration keys (see README.md)")
    parser.add_argument("--min-app-version", help="minimumAllowedAppVersion; older apps are refused")
    parser.add_argument("--pro-url", action="append", default=[], help="registered organisation URL (repeatable)")
    parser.add_argument("--partner-url", action="append", default=[], help="registered partner URL (repeatable)")
    parser.add_argument("--transfer-lifetime", type=float, help="one-time transfer lifetime in seconds")
    parser.add_argument("--invitation-lifetime", type=float, help="contact invitation lifetime in seconds")
    parser.add_argument("--fault", action="append", default=[],
                        help="fault to inject, e.g. action=error,status=500,nth=3 (repeatable)")
    args = parser.parse_args(argv)

    config = Config()
    overrides = {}
    try:
        if args.config:
            config.load_file(args.config)
        if args.min_app_version is not None:
            overrides["minimumAllowedAppVersion"] = args.min_app_version
        if args.pro_url:
            overrides["proUrls"] = config.get("proUrls") + args.pro_url
        if args.partner_url:
            overrides["partnerUrls"] = config.get("partnerUrls") + args.partner_url
        if args.transfer_lifetime is not None:
            overrides["transferLifetimeSeconds"] = args.transfer_lifetime
        if args.invitation_lifetime is not None:
            overrides["invitationLifetimeSeconds"] = args.invitation_lifetime
        config.merge(overrides)
        faults = FaultPlan()
        for spec in args.fault:
            faults.add(parse_cli_spec(spec))
    except (OSError, ValueError) as error:
        parser.error(str(error))
    return args, config, faults


def main(argv=None):
    args, config, faults = parse_arguments(argv)
    store = Store(args.data)
    server = Server(("127.0.0.1", args.port), Handler)
    server.context = Context(store, config, Clock())
    server.faults = faults

    def stop(signum, frame):
        # A second signal must not interrupt the shutdown itself.
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        store.close()


if __name__ == "__main__":
    main()
