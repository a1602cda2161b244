#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <qcorotask.h>

namespace tessaly {

// What an administrator pre-configured for new professional vaults.
struct GpoConfigurationModel {
    std::optional<std::string> proConfigUrl;

    // Decodes a JSON object text; anything else raises (FormatException, JsonReadError).
    static GpoConfigurationModel fromJson(std::string_view text);
    // "proConfigUrl": text, absent or null.
    static GpoConfigurationModel fromMap(const boost::json::object& map);

    friend bool operator==(const GpoConfigurationModel&, const GpoConfigurationModel&) = default;
};

// The administrator pre-configuration file "gpo-configuration.json", never written by the app.
class GpoConfigurationPersistor {
public:
    // The file's text, or nothing when there is no file.
    static QCoro::Task<std::optional<std::string>> get();
};

class GpoConfiguration {
public:
    // The parsed file; an empty model when it is absent or unreadable (the error goes to the
    // local log).
    static QCoro::Task<GpoConfigurationModel> get();
};

}  // namespace tessaly
