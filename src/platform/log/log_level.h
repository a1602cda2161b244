#pragma once

#include <string>

#include "core/error_reporter_interface.h"

namespace tessaly {

// The severity of a report: debug, info, warning, error, fatal.
using LogLevel = ReportLevel;

// "LogLevel." + the value's name.
std::string toString(LogLevel level);
// The value's name: "debug" .. "fatal".
const char* logLevelName(LogLevel level);

}  // namespace tessaly
