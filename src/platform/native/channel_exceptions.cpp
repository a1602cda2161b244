/*
 * Builds the texts of the channel exceptions and lets callers test a stored failure for a
 * particular error code.
 */
#include "platform/native/channel_exceptions.h"

namespace tessaly {
namespace {

// Absent parts are spelled null: code "busy" with no message and null details gives
// "PlatformException(busy, null, null)".
std::string platformExceptionText(const std::string& code, const std::optional<std::string>& message,
                                  const ChannelValue& details)
{
    return "PlatformException(" + code + ", " + message.value_or("null") + ", " +
           (details.isNull() ? std::string("null") : toDebugString(details)) + ")";
}

}  // namespace

// The base class is initialised before the members, so the text is built while the arguments still
// hold their values; the moves come afterwards.
PlatformChannelException::PlatformChannelException(std::string code, std::optional<std::string> message,
                                                   ChannelValue details)
    : std::runtime_error(platformExceptionText(code, message, details)),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_details(std::move(details))
{
}

MissingPluginException::MissingPluginException(std::string_view method, std::string_view channel)
    : std::runtime_error("No implementation found for method " + std::string(method) + " on channel " +
                         std::string(channel))
{
}

bool isPlatformChannelError(const std::exception_ptr& error, std::string_view code)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so no failure has to answer false
    // first.
    if (!error) return false;
    try {
        // An exception_ptr can be inspected only by rethrowing it; the handlers below keep the
        // exception from leaving this function.
        std::rethrow_exception(error);
    } catch (const PlatformChannelException& e) {
        return e.code() == code;
    } catch (...) {
        return false;
    }
}

}  // namespace tessaly
