import os
import subprocess
import sys
import tempfile
import unittest

from tests.server_process import SERVER, ServerTestCase

MESSAGE = {"publishDate": "2024-05-01T08:00:00.000Z", "maxDate": None, "minVersion": "7.0", "maxVersion": None,
           "hideAndroid": False, "hideIOS": False, "hideMacOS": False, "hideWindows": False, "hideLinux": True,
           "link": "https://status.example", "fr": "Incident en cours", "en": "Ongoing incident"}


class SmallEndpointsTest(ServerTestCase):
    CONFIG = {
        "minimumAllowedAppVersion": "7.1.0",
        "mostRecentVersionByPlatform": {"windows": "7.6.0", "linux": None},
        "appVersionCheckIntervalInMinutes": 30,
        "emergencyMessage": MESSAGE,
        "emergencyMessageCheckFrequencyMinutes": 15,
        "proUrls": ["https://pro.example.com"],
        "proServerRedirections": {"https://old.example.com": "https://new.example.com"},
    }
    SERVER_ARGS = ("--pro-url", "https://second.example.com/", "--partner-url", "https://partner.example")

    def test_published_app_versions(self):
        reply = self.server.post("get-app-versions")
        self.assertEqual(reply.raw, b'{"minimumAllowedAppVersion":"7.1.0","mostRecentVersionByPlatform":'
                                    b'{"windows":"7.6.0","linux":null},"appVersionCheckIntervalInMinutes":30}')

    def test_urgent_message_and_its_change_at_run_time(self):
        self.assertEqual(self.server.post("get-emergency-message").payload,
                         {"emergencyMessage": MESSAGE, "emergencyMessageCheckFrequencyMinutes": 15})
        changed = self.server.control("POST", "config", {"emergencyMessage": None})
        self.assertEqual(changed.payload["emergencyMessage"], None)
        self.assertEqual(self.server.post("get-emergency-message").payload,
                         {"emergencyMessage": None, "emergencyMessageCheckFrequencyMinutes": 15})
        self.server.control("POST", "config", {"emergencyMessage": MESSAGE})
        refused = self.server.control("POST", "config", {"emergencyMessageCheckFrequencyMinutes": "15"})
        self.assertEqual(refused.status, 400)

    def test_registered_organisation_urls(self):
        cases = [("https://pro.example.com", 204, None), ("https://pro.example.com/", 204, None),
                 ("https://second.example.com", 204, None), ("https://other.example.com", 200, "unregistered_pro")]
        for url, status, error in cases:
            with self.subTest(url):
                reply = self.server.post("checkIsPro", {"proUrl": url}, prefix="api")
                self.assertEqual((reply.status, reply.error), (status, error))

    def test_registered_partners(self):
        cases = [("https://partner.example", 204), ("https://else.example", 200)]
        for url, status in cases:
            with self.subTest(url):
                reply = self.server.post("checkPartner", {"dataReceiverUrl": url, "baseVersion": "7.5.0"},
                                         prefix="api")
                self.assertEqual(reply.status, status)

    def test_organisation_server_redirections(self):
        cases = [("https://old.example.com", 200, {"redirectionUrl": "https://new.example.com"}),
                 ("https://old.example.com/", 200, {"redirectionUrl": "https://new.example.com"}),
                 ("https://unknown.example.com", 200, {})]
        for url, status, payload in cases:
            with self.subTest(url):
                reply = self.server.post("get-pro-server-redirection", {"url": url})
                self.assertEqual((reply.status, reply.payload), (status, payload))

    def test_support_requests_are_accepted_and_kept_for_inspection(self):
        request = {"isPro": False, "bankName": None, "serverUrl": None, "osFamily": "windows",
                   "appVersion": "7.5.0+1203", "emailMessage": "help", "logs": {"log.txt": "line"}}
        reply = self.server.post("contact-support", request)
        self.assertEqual((reply.status, reply.raw), (204, b""))
        kept = self.server.control("GET", "support-requests").payload["requests"]
        self.assertEqual(kept[-1], request)

    def test_the_browser_bridge_port_of_a_device_is_kept_and_replaced(self):
        for port in (50123, 61000):
            reply = self.server.post("set-device-socket-port", {"deviceUuid": "device-7", "socketPort": port})
            self.assertEqual((reply.status, reply.payload), (200, {}))
        ports = self.server.control("GET", "device-socket-ports").payload["ports"]
        self.assertEqual(ports["device-7"], 61000)
        for body in ({"deviceUuid": "device-7"}, {"deviceUuid": "device-7", "socketPort": "50123"}):
            with self.subTest(body):
                self.assertEqual(self.server.post("set-device-socket-port", body).status, 400)


class StartUpTest(unittest.TestCase):
    def test_a_bad_configuration_stops_the_server_before_it_listens(self):
        with tempfile.TemporaryDirectory() as folder:
            config = os.path.join(folder, "config.json")
            for content in ('{"proUrls": "https://x"}', '{"unknownKey": 1}', "not json"):
                with self.subTest(content):
                    with open(config, "w", encoding="utf-8") as stream:
                        stream.write(content)
                    run = subprocess.run([sys.executable, SERVER, "--data", folder, "--config", config],
                                         capture_output=True, timeout=10)
                    self.assertEqual(run.returncode, 2)
                    self.assertEqual(run.stdout, b"")
