#pragma once

#include <string>

namespace tessaly {

// The running operating system, as a seam that tests can replace.
class AbstractPlatform {
public:
    virtual ~AbstractPlatform() = default;
    // The platform's name as the personal server knows it ("windows").
    virtual std::string operatingSystem() const = 0;
};

// The real one. This build stands in for the Windows app, and answers "windows" everywhere.
class RealPlatform final : public AbstractPlatform {
public:
    std::string operatingSystem() const override { return "windows"; }
};

}  // namespace tessaly
