#pragma once

#include <vector>

#include <boost/json/array.hpp>

namespace tessaly {

// The JSON array of records that write themselves with toMap(), in order.
template <class Record>
boost::json::array toMapArray(const std::vector<Record>& records)
{
    boost::json::array out;
    out.reserve(records.size());
    for (const Record& record : records) {
        out.push_back(record.toMap());
    }
    return out;
}

}  // namespace tessaly
