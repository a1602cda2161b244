import http.client
import time

from tests.server_process import ServerTestCase, Vault


class FaultInjectionTest(ServerTestCase):
    def add(self, **fault):
        reply = self.server.control("POST", "faults", fault)
        self.assertEqual(reply.status, 201, reply)
        return reply.payload["id"]

    def versions(self):
        return self.server.post("get-app-versions")

    def test_an_error_on_the_nth_request(self):
        self.add(action="error", status=500, nth=2)
        self.assertEqual([self.versions().status for _ in range(3)], [200, 500, 200])

    def test_an_error_on_a_named_endpoint_only(self):
        self.add(action="error", status=408, endpoint="checkIsPro", times=2)
        self.assertEqual(self.versions().status, 200)
        statuses = [self.server.post("checkIsPro", {"proUrl": "u"}, prefix="api").status for _ in range(3)]
        self.assertEqual(statuses, [408, 408, 200])

    def test_a_fault_without_end_lasts_until_cleared(self):
        self.add(action="error", status=503, times=0)
        self.assertEqual([self.versions().status for _ in range(3)], [503] * 3)
        self.assertEqual(self.server.control("DELETE", "faults").status, 204)
        self.assertEqual(self.versions().status, 200)

    def test_an_error_with_a_page_for_a_body(self):
        self.add(action="error", status=200, body="<!DOCTYPE html><html></html>")
        self.assertEqual(self.versions().raw, b"<!DOCTYPE html><html></html>")

    def test_a_dropped_connection_then_normal_service(self):
        self.add(action="drop", endpoint="get-app-versions")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.versions()
        self.assertEqual(self.versions().status, 200)
        self.assertIn("POST /api2/get-app-versions dropped", self.server.stderr_text())

    def test_a_delay(self):
        self.add(action="delay", ms=300)
        started = time.monotonic()
        self.assertEqual(self.versions().status, 200)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)

    def test_a_reply_lost_after_the_events_were_stored(self):
        vault = Vault(self.server)
        self.add(action="drop", phase="after", endpoint="update-perso-vault-events")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            vault.upload(["a", "b"])
        self.assertEqual([e["encryptedData"] for e in vault.events()["events"]], ["a", "b"])

    def test_an_error_after_processing(self):
        vault = Vault(self.server)
        self.add(action="error", status=500, phase="after", endpoint="update-perso-vault-events")
        reply = self.server.post("update-perso-vault-events", vault.sync_keys(
            encryptedEventsQueue=[{"tempId": 0, "encryptedData": "a"}], encryptedMissingEvents=[]))
        self.assertEqual(reply.status, 500)
        self.assertEqual(len(vault.events()["events"]), 1)

    def test_the_plan_shows_what_each_fault_saw(self):
        fault_id = self.add(action="error", endpoint="checkPartner")
        self.versions()
        plan = self.server.control("GET", "faults").payload
        self.assertEqual([(f["id"], f["seen"]) for f in plan["faults"]], [(fault_id, 0)])

    def test_bad_faults_are_refused(self):
        cases = [{}, {"action": "explode"}, {"action": "error", "nth": 0}, {"action": "delay", "phase": "after"},
                 {"action": "error", "status": 42}, {"action": "drop", "colour": "red"}]
        for fault in cases:
            with self.subTest(fault):
                self.assertEqual(self.server.control("POST", "faults", fault).status, 400)


class CommandLineFaultTest(ServerTestCase):
    SERVER_ARGS = ("--fault", "action=error,status=503,nth=2,endpoint=get-app-versions")

    def test_faults_given_at_start_count_from_start(self):
        self.assertEqual([self.server.post("get-app-versions").status for _ in range(3)], [200, 503, 200])
