#pragma once

#include <string>

namespace tessaly {

// The raw outcome of one HTTP call, as the server clients receive it.
struct TessalyApiResponse {
    std::string url;
    std::string body;
    int statusCode = 0;
    // The app's HTTP path fills it with the status code in decimal.
    std::string reasonPhrase;

    // Diagnostic text; the body appears only as a masked, shortened excerpt.
    std::string toString() const;

    friend bool operator==(const TessalyApiResponse&, const TessalyApiResponse&) = default;
};

}  // namespace tessaly
