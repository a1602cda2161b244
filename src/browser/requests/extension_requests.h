#pragma once

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "browser/server/request_answer.h"

namespace tessaly {

// The request dispatcher of the browser extensions: one decrypted request map in, one answer map
// out, never an exception. "request" names the kind; see extension_requests.cpp for each kind's
// arguments and answers. Every request with a "request" key restarts the auto-lock delay of every
// unlocked vault. Secrets reach only the answer: the log holds the kind, the error report the
// failure's text, which names ids at most.
QCoro::Task<RequestAnswer> handleBrowserExtensionMessages(boost::json::object request);

// Whether an "unlockVault" request waits for the user; one at a time for the whole app.
bool browserUnlockInProgress();

}  // namespace tessaly
