#pragma once

#include <exception>

namespace tessaly {

// Whether a failure is an exception the app handles (the app's own family, server, file and other
// run-time failures) rather than a programming fault (std::logic_error and its kin, bad casts and
// accesses, or anything not derived from std::exception), which passes through the handlers that
// only take exceptions.
bool isException(const std::exception_ptr& error);

}  // namespace tessaly
