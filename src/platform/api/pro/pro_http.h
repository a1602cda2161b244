#pragma once

#include <string>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "model/server/tessaly_api_response.h"

// The organisation server client's way to the app's proxied HTTP path.

namespace tessaly::pro_api {

QCoro::Task<TessalyApiResponse> postForJSON(std::string url, boost::json::object body);
QCoro::Task<TessalyApiResponse> getForJSON(std::string url);

}  // namespace tessaly::pro_api
