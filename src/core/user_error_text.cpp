/*
 * Keeps one process-wide function that turns a failure into the text for the user, and falls back
 * to exceptionText while none is set.
 */
#include "core/user_error_text.h"

#include <utility>

#include "core/exception_text.h"

namespace tessaly {
namespace {

UserErrorText& installedText()
{
    // Created on first use, so it is ready even during static initialisation.
    static UserErrorText text;
    return text;
}

}  // namespace

void setUserErrorText(UserErrorText text)
{
    installedText() = std::move(text);
}

std::string userErrorText(const std::exception_ptr& error)
{
    const UserErrorText& text = installedText();
    return text ? text(error) : exceptionText(error);
}

}  // namespace tessaly
