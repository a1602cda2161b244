"""App-wide endpoints answered from the configuration."""

import json

from .config import same_url
from .routes import endpoint
from .wire import NO_CONTENT, Reply


def _listed(url, urls):
    return any(same_url(url, known) for known in urls)


@endpoint("api", "checkIsPro")
def check_is_pro(ctx, db, body):
    if _listed(body.text("proUrl"), ctx.config.get("proUrls")):
        return NO_CONTENT
    return Reply(200, {"error": "unregistered_pro"})


@endpoint("api", "checkPartner")
def check_partner(ctx, db, body):
    if _listed(body.text("dataReceiverUrl"), ctx.config.get("partnerUrls")):
        return NO_CONTENT
    return Reply(200, {"error": "unregistered_partner"})


@endpoint("api2", "get-pro-server-redirection")
def get_pro_server_redirection(ctx, db, body):
    # No known move is a 200 without "redirectionUrl": the app then tries its default server.
    url = body.text("url")
    for source, target in ctx.config.get("proServerRedirections").items():
        if same_url(url, source):
            return Reply(200, {"redirectionUrl": target})
    return Reply(200, {})


@endpoint("api2", "get-app-versions")
def get_app_versions(ctx, db, body):
    config = ctx.config.snapshot()
    return Reply(200, {key: config[key] for key in (
        "minimumAllowedAppVersion", "mostRecentVersionByPlatform", "appVersionCheckIntervalInMinutes")})


@endpoint("api2", "get-emergency-message")
def get_emergency_message(ctx, db, body):
    config = ctx.config.snapshot()
    return Reply(200, {key: config[key] for key in (
        "emergencyMessage", "emergencyMessageCheckFrequencyMinutes")})


@endpoint("api2", "contact-support")
def contact_support(ctx, db, body):
    db.execute("INSERT INTO support_requests (received_at, body) VALUES (?, ?)",
               (ctx.clock.now(), json.dumps(body.data)))
    return NO_CONTENT


def support_requests(db):
    return [json.loads(row["body"]) for row in db.execute("SELECT body FROM support_requests ORDER BY id")]


@endpoint("api2", "set-device-socket-port")
def set_device_socket_port(ctx, db, body):
    db.execute("INSERT OR REPLACE INTO device_socket_ports (device_uuid, port) VALUES (?, ?)",
               (body.text("deviceUuid"), body.integer("socketPort")))
    return Reply(200, {})


def device_socket_ports(db):
    return {row["device_uuid"]: row["port"] for row in db.execute("SELECT device_uuid, port FROM device_socket_ports")}
