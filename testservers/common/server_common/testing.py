"""Starts a test server as a subprocess on a free port with a temporary data folder, and talks to it."""

import http.client
import json
import os
import select
import subprocess
import sys
import tempfile
import unittest
from datetime import datetime


class Response:
    def __init__(self, status, raw):
        self.status = status
        self.raw = raw
        try:
            self.payload = json.loads(raw) if raw else None
        except ValueError:
            self.payload = None  # an injected page

    @property
    def error(self):
        return self.payload.get("error") if isinstance(self.payload, dict) else None

    def __repr__(self):
        return f"Response({self.status}, {self.raw!r})"


class ServerProcess:
    """A test server (its server.py at `script`) on a free port with a temporary data folder."""

    def __init__(self, script, *args, config=None):
        self._folder = tempfile.TemporaryDirectory()
        argv = [sys.executable, script, "--port", "0", "--data", os.path.join(self._folder.name, "data"), *args]
        if config is not None:
            path = os.path.join(self._folder.name, "config.json")
            with open(path, "w", encoding="utf-8") as stream:
                json.dump(config, stream)
            argv += ["--config", path]
        self._stderr_path = os.path.join(self._folder.name, "stderr.log")
        self._stderr = open(self._stderr_path, "wb")
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=self._stderr)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        line = self.process.stdout.readline() if ready else b""
        if not line.strip():
            self.stop()
            raise RuntimeError("the server did not start")
        self.port = int(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process.stdout.close()
        self._stderr.close()
        self._folder.cleanup()

    def stderr_text(self):
        with open(self._stderr_path, encoding="utf-8") as stream:
            return stream.read()

    def request(self, method, path, body=None, raw=None, timeout=10):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            data = raw if raw is not None else (None if body is None else json.dumps(body).encode("utf-8"))
            connection.request(method, path, body=data, headers={"Content-Type": "application/json"})
            reply = connection.getresponse()
            return Response(reply.status, reply.read())
        finally:
            connection.close()

    def control(self, method, name, body=None):
        return self.request(method, f"/__test__/{name}", body)

    def seconds_until(self, iso_date):
        """Seconds from the server's clock, which tests may have moved on, to the given date."""
        now = self.control("POST", "clock", {"advanceSeconds": 0}).payload["now"]
        return (datetime.fromisoformat(iso_date) - datetime.fromisoformat(now)).total_seconds()


class ServerTestCase(unittest.TestCase):
    """One server (of SERVER_CLASS) for the whole class; each test makes data of its own."""

    SERVER_CLASS = None
    SERVER_ARGS = ()
    CONFIG = None

    @classmethod
    def setUpClass(cls):
        cls.server = cls.SERVER_CLASS(*cls.SERVER_ARGS, config=cls.CONFIG)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def tearDown(self):
        self.server.control("DELETE", "faults")
