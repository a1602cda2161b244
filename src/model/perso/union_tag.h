#pragma once

#include <string_view>

#include <boost/json/object.hpp>

#include "core/json_read.h"

namespace tessaly {

// The failure of a union reader whose "T" names none of its kinds: key "T", the union's class
// name, and the text Invalid union type "<value>"! where an absent or null "T" shows as null and
// a value other than a text shows as its JSON text.
JsonReadError invalidUnionType(const boost::json::object& object, std::string_view className);

}  // namespace tessaly
