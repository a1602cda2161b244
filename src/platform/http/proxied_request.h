#pragma once

#include <string>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "core/uri.h"
#include "model/server/tessaly_api_response.h"

namespace tessaly {

// Where the server clients send their JSON requests. Every exchange leaves one line: a POST as a
// breadcrumb of the error reporter ("POST <uri> -> <status>"), a GET straight in the local log
// ("GET <uri> -> <status>"), and any failure as "<method> <uri> -> error <text>" in the local
// log. Bodies are never logged. Nothing is retried.
class ProxiedRequest {
public:
    // Every status from 1 to 499 is returned for the caller to judge. A status of 500 or more,
    // or a body that begins with "<!DOCTYPE html>", raises ServerInternalErrorException, reported
    // once here ("postForJson" / "getForJSON"). No response raises HttpTransportException.
    static QCoro::Task<TessalyApiResponse> postForJSON(Uri uri, boost::json::object body);
    // The same with a body already written as compact JSON text.
    static QCoro::Task<TessalyApiResponse> postJsonText(Uri uri, std::string body);
    static QCoro::Task<TessalyApiResponse> getForJSON(Uri uri);

    // Whether an https address asks for HTTP basic authentication (its "WWW-Authenticate" header
    // holds "Basic"). Any other scheme is false without a request; every failure is false. Not
    // logged.
    static QCoro::Task<bool> isHTTPBasicUrl(Uri uri);

    // Settles the transport at start-up: the native path, also for the error reporter's requests.
    // The plug-in applies the system's proxy by itself, so there is nothing more to prepare.
    static void setupProxy();
};

}  // namespace tessaly
