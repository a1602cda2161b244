#pragma once

#include <exception>
#include <functional>
#include <string>

namespace tessaly {

// The text that logic hands to an error callback or toast taking a text: the failure as the user
// is to read it. The interface installs its translated messages at start-up; until then (and in
// the tests of the layers below it) it is the failure's own text.
using UserErrorText = std::function<std::string(const std::exception_ptr& error)>;
void setUserErrorText(UserErrorText text);
std::string userErrorText(const std::exception_ptr& error);

}  // namespace tessaly
