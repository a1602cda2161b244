/*
 * Turns a severity into text, bare or prefixed with "LogLevel."; a value outside the five
 * enumerators falls past the switch and reads as "error".
 */
#include "platform/log/log_level.h"

namespace tessaly {

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    case LogLevel::fatal: return "fatal";
    }
    return "error";
}

std::string toString(LogLevel level)
{
    return std::string("LogLevel.") + logLevelName(level);
}

}  // namespace tessaly
