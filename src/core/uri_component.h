#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// Percent-encodes UTF-8 text for use as one component of an address (a query key or value):
// every byte except ASCII letters, digits and - _ . ! ~ * ' ( ) becomes %XX in upper case, so
// a blank reads %20 and "&" reads %26.
std::string encodeUriComponent(std::string_view text);

// Decodes one component of a query: "+" is a blank, "%XX" its byte; an escape that is not one
// stays as it is.
std::string formDecode(std::string_view text);

}  // namespace tessaly
