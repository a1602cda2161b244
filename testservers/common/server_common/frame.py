"""The HTTP frame of the test servers: framing, request log, fault injection, control endpoints
common to every server, command-line options and the serving loop.

A server subclasses `Handler` and gives it `app_endpoint(path)` (the endpoint that a path names,
or None), `handle_app(path, raw)` (the reply of an app request) and, for its own control
endpoints, `control_action(name, payload)`.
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

from .faults import FaultPlan, parse_cli_spec
from .wire import NO_CONTENT, Reply, iso

CONTROL_PREFIX = "/__test__/"
JSON = "application/json; charset=utf-8"
SEND_PIECE = 1 << 20  # characters of a text body gathered, encoded and sent at a time


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    sys_version = ""
    # A reply's body goes out as soon as it is written: otherwise it waits for the client's
    # delayed acknowledgement of the headers, 40 ms a request on a kept-alive connection.
    disable_nagle_algorithm = True

    def do_POST(self):
        self._serve()

    do_GET = do_PUT = do_DELETE = do_PATCH = do_POST

    # --- to be given by the server -------------------------------------------------------

    def app_endpoint(self, path):
        raise NotImplementedError

    def handle_app(self, path, raw):
        raise NotImplementedError

    def control_action(self, name, payload):
        return None

    def serve_other(self, path, raw):
        """Requests outside the app's endpoints and the control ones; False: not found."""
        return False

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

    def _send(self, reply, content_type=JSON):
        body = reply.body()
        self.send_response(reply.status)
        for name, value in reply.headers.items():
            self.send_header(name, value)
        if reply.status != 204:
            # A text body is ASCII: one byte a character.
            length = len(body) if isinstance(body, bytes) else sum(map(len, body))
            self.send_header("Content-Type", reply.content_type or content_type)
            self.send_header("Content-Length", str(length))
        self.end_headers()
        if reply.status == 204:
            return
        if isinstance(body, bytes):
            self.wfile.write(body)
            return
        # Small pieces gathered into one write: a write each would wait on the client's delayed
        # acknowledgements.
        gathered, size = [], 0
        for piece in body:
            if isinstance(piece, bytes):
                piece = memoryview(piece)
            for start in range(0, len(piece), SEND_PIECE):
                part = piece[start:start + SEND_PIECE]
                gathered.append(part if isinstance(part, memoryview) else part.encode("ascii"))
                size += len(part)
                if size >= SEND_PIECE:
                    self.wfile.write(gathered[0] if len(gathered) == 1 else b"".join(gathered))
                    gathered, size = [], 0
        if gathered:
            self.wfile.write(b"".join(gathered))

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
        name = self.app_endpoint(path)
        if name is not None:
            self._serve_app(name, path, raw)
        elif not self.serve_other(path, raw):
            self._send(Reply(404, {"error": "not_found"}))

    def _serve_app(self, name, path, raw):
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
                reply = self.handle_app(path, raw)
            except Exception:  # a fault of this server: report it as a server error, keep serving
                traceback.print_exc()
                reply = Reply(500, {"error": "internal_error"})
        if decision.acts("after"):
            self._inject(decision.fault)
        else:
            self._send(reply)
        self.server.context.store.checkpoint()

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
            reply = self._common_control(name, payload) or self.control_action(name, payload)
            return reply or Reply(404, {"error": "not_found"})
        except (ValueError, TypeError) as error:  # bad JSON or a bad fault/config value
            return Reply(400, {"error": str(error)})

    def _common_control(self, name, payload):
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
        return None


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # the app and several test clients may connect at once


def argument_parser(description):
    """The options every test server takes; a server adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--data", required=True, help="folder of the sqlite data (created when missing)")
    parser.add_argument("--config", help="JSON file of configuration keys (see README.md)")
    parser.add_argument("--fault", action="append", default=[],
                        help="fault to inject, e.g. action=error,status=500,nth=3 (repeatable)")
    return parser


def configure(parser, args, config, overrides):
    """Loads the file, then the options that `overrides(config)` derives (they win), then the faults.
    A bad value ends the program with status 2 before it listens."""
    try:
        if args.config:
            config.load_file(args.config)
        config.merge(overrides(config))
        faults = FaultPlan()
        for spec in args.fault:
            faults.add(parse_cli_spec(spec))
    except (OSError, ValueError) as error:
        parser.error(str(error))
    return faults


def serve(port, handler_class, context, faults, on_stop):
    """Listens on 127.0.0.1, prints the port as the first line of stdout, serves until SIGTERM or
    Ctrl-C, then calls `on_stop`."""
    server = Server(("127.0.0.1", port), handler_class)
    server.context = context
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
        on_stop()
