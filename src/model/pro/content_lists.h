#pragma once

// Reading the record lists of the professional contents. Internal to the two contents.

#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "core/json_read.h"

namespace tessaly::content_lists {

// A required array of records.
template <class Record>
std::vector<Record> read(const boost::json::object& object, std::string_view key)
{
    return json::read<json::ListOf<json::Record<Record>>>(object, key);
}

// The trash lists came later: a document without one has an empty trash, but a key present
// with null is as wrong as any other non-array.
template <class Record>
std::vector<Record> readTrash(const boost::json::object& object, std::string_view key)
{
    return json::readIfPresent<json::ListOf<json::Record<Record>>>(object, key)
        .value_or(std::vector<Record>{});
}

// read and readTrash for a document read once: each list is taken out of `object` as it is read,
// its key keeping its place with null, so that the document and its lists are never held whole
// side by side.
template <class Record>
std::vector<Record> take(boost::json::object& object, std::string_view key)
{
    return json::take<json::ListOf<json::Record<Record>>>(object, key);
}

template <class Record>
std::vector<Record> takeTrash(boost::json::object& object, std::string_view key)
{
    return json::takeIfPresent<json::ListOf<json::Record<Record>>>(object, key)
        .value_or(std::vector<Record>{});
}

}  // namespace tessaly::content_lists
