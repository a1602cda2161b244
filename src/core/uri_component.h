#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// Percent-encodes UTF-8 text for use as one component of an address (a query key or value):
// every byte except ASCII letters, digits and - _ . ! ~ * ' ( ) becomes %XX in upper case, so
// a blank reads %20 and "&" reads %26.
std::string encodeUriComponent(std::string_view text);

// Decodes one component of a query: "+" is a blank, "%XX" its byte; an escape that is not one
// stays as it is.
std::string formDecode(std::string_view text);

// Query parameters as name and value, in order.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// The parameters of a query ("a=1&b=2"), each name and value read by formDecode, in the order of
// their names' first appearance; a name given again keeps its last value, and an item without a
// name ("", "=x") is dropped. A query is outside input: the work grows with its length,
// whatever names it repeats.
QueryParameters parseFormQuery(std::string_view query);

}  // namespace tessaly
