#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The address of an error-reporting project: scheme://<public key>@host[:port]/[path/]<project>.
struct SentryDsn {
    std::string scheme;
    std::string publicKey;
    std::string host;
    std::optional<int> port;
    std::string pathPrefix;  // "" or "/path" without a trailing "/"
    std::string projectId;

    // Nothing for a text that is not such an address (http or https, a key, a host, a project).
    static std::optional<SentryDsn> parse(std::string_view text);

    // Where events are posted: scheme://host[:port][path]/api/<project>/envelope/
    std::string envelopeUrl() const;
};

}  // namespace tessaly
