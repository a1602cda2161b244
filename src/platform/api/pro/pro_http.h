#pragma once

#include <memory>
#include <string>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "model/server/tessaly_api_response.h"

// The organisation server client's way to the app's proxied HTTP path.

namespace tessaly::pro_api {

QCoro::Task<TessalyApiResponse> postForJSON(std::string url, boost::json::object body);
// The same with a body already written as compact JSON text, shared with a caller that may send
// it again.
QCoro::Task<TessalyApiResponse> postJsonText(std::string url, std::shared_ptr<const std::string> body);
QCoro::Task<TessalyApiResponse> getForJSON(std::string url);

}  // namespace tessaly::pro_api
