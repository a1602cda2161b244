from datetime import datetime

from tests.server_process import ServerTestCase, Vault


def indices(payload):
    return [event["eventIndex"] for event in payload["events"]]


class EventNumberingTest(ServerTestCase):
    def test_each_log_numbers_from_zero_and_the_map_covers_the_whole_queue(self):
        vault = Vault(self.server)
        self.assertEqual(vault.upload(["a", "b", "c"]), {"0": 0, "1": 1, "2": 2})
        self.assertEqual(vault.upload(["d", "e"]), {"0": 3, "1": 4})
        self.assertEqual(Vault(self.server).upload(["x"]), {"0": 0})

    def test_queue_items_are_numbered_in_the_order_sent(self):
        vault = Vault(self.server)
        reply = self.server.post("update-perso-vault-events", vault.sync_keys(
            encryptedEventsQueue=[{"tempId": 7, "encryptedData": "late"}, {"tempId": 2, "encryptedData": "early"}],
            encryptedMissingEvents=[]))
        self.assertEqual(reply.payload, {"insertedEventIdsMap": {"7": 0, "2": 1}})
        self.assertEqual([e["encryptedData"] for e in vault.events()["events"]], ["late", "early"])

    def test_an_empty_upload_stores_nothing(self):
        vault = Vault(self.server)
        self.assertEqual(vault.upload([]), {})
        self.assertEqual(vault.events(), {"events": [], "otherDevicesMissingEventIds": []})

    def test_a_queue_with_a_repeated_temporary_id_is_refused_whole(self):
        vault = Vault(self.server)
        reply = self.server.post("update-perso-vault-events", vault.sync_keys(
            encryptedEventsQueue=[{"tempId": 0, "encryptedData": "a"}, {"tempId": 0, "encryptedData": "b"}],
            encryptedMissingEvents=[]))
        self.assertRefused(reply, "bad_request")
        self.assertEqual(vault.events()["events"], [])

    def test_events_come_after_the_last_index_with_their_creation_date(self):
        vault = Vault(self.server)
        vault.upload(["a", "b", "c", "d", "e"])
        self.assertEqual(indices(vault.events(-1)), [0, 1, 2, 3, 4])
        later = vault.events(2)["events"]
        self.assertEqual([(e["eventIndex"], e["encryptedData"]) for e in later], [(3, "d"), (4, "e")])
        for event in later:
            self.assertEqual(list(event), ["eventIndex", "encryptedData", "createdAt"])
            self.assertRegex(event["createdAt"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
            datetime.fromisoformat(event["createdAt"])
        self.assertEqual(vault.events(4)["events"], [])

    def test_the_whole_log_is_returned_to_a_restoring_device(self):
        vault = Vault(self.server)
        vault.upload(["a", "b"])
        reply = self.server.post("get-all-perso-vault-events", {"vaultSyncId": vault.id, "syncAuthCode": vault.code})
        self.assertEqual([(e["eventIndex"], e["encryptedData"]) for e in reply.payload["allEvents"]],
                         [(0, "a"), (1, "b")])


class MissingEventsTest(ServerTestCase):
    def setUp(self):
        self.one = Vault(self.server)
        self.two = self.one.on_device(2)
        self.one.upload(["e0", "e1", "e2-unreadable", "e3"])
        self.two.events()
        self.two.report(3, [2])

    def test_other_devices_are_asked_for_what_a_device_misses_but_not_the_device_itself(self):
        self.assertEqual(self.one.events(3)["otherDevicesMissingEventIds"], [2])
        self.assertEqual(self.two.events(3)["otherDevicesMissingEventIds"], [])

    def test_a_re_sent_event_replaces_the_stored_one_and_reaches_the_device_that_missed_it(self):
        self.assertEqual(self.one.upload([], missing=[(2, "e2-fresh")]), {})
        # Nobody is asked again while the fresh copy waits for its device.
        self.assertEqual(self.one.events(3)["otherDevicesMissingEventIds"], [])
        delivered = self.two.events(3)["events"]
        self.assertEqual([(e["eventIndex"], e["encryptedData"]) for e in delivered], [(2, "e2-fresh")])
        # Still unreadable on that device: it reports it again and the others are asked again.
        self.two.report(3, [2])
        self.assertEqual(self.one.events(3)["otherDevicesMissingEventIds"], [2])
        self.assertEqual(self.two.events(3)["events"], [])

    def test_re_sent_events_and_a_queue_in_one_upload(self):
        self.assertEqual(self.one.upload(["e4"], missing=[(2, "e2-fresh")]), {"0": 4})
        self.assertEqual([e["encryptedData"] for e in self.one.events()["events"]],
                         ["e0", "e1", "e2-fresh", "e3", "e4"])

    def test_missing_lists_of_revoked_devices_are_ignored(self):
        three = self.one.on_device(3)
        three.events()
        three.report(3, [0])
        self.assertEqual(self.one.events(3)["otherDevicesMissingEventIds"], [0, 2])
        self.server.post("revoke-device", {"vaultId": self.one.id, "syncAuthCode": self.one.code,
                                           "deviceIndex": 1, "deviceToRevokeIndex": 3})
        self.assertEqual(self.one.events(3)["otherDevicesMissingEventIds"], [2])

    def test_a_device_that_recovered_is_no_longer_counted(self):
        self.two.report(3, [])
        self.assertEqual(self.one.events(3)["otherDevicesMissingEventIds"], [])


class DeviceStatusesTest(ServerTestCase):
    def test_live_devices_are_listed_in_index_order_with_what_they_reported(self):
        one = Vault(self.server)
        one.upload(["a", "b", "c"])
        three = one.on_device(3)
        three.events()
        self.server.post("update-device-sync-status", three.sync_keys(lastEventIndex=2, missingEventIds=[1]),
                         app_version="7.4.2")
        one.on_device(2).events()
        self.server.post("revoke-device", {"vaultId": one.id, "syncAuthCode": one.code,
                                           "deviceIndex": 1, "deviceToRevokeIndex": 2})
        reply = self.server.post("get-device-sync-statuses", one.sync_keys())
        devices = reply.payload["devices"]
        self.assertEqual([(d["deviceIndex"], d["appVersion"], d["lastEventIndex"], d["missingEventIndices"])
                          for d in devices], [(1, "7.5.0", -1, []), (3, "7.4.2", 2, [1])])
        for device in devices:
            self.assertEqual(list(device), ["deviceIndex", "appVersion", "lastEventIndex", "missingEventIndices",
                                            "createdAt", "activeAt"])
            self.assertLessEqual(datetime.fromisoformat(device["createdAt"]),
                                 datetime.fromisoformat(device["activeAt"]))
