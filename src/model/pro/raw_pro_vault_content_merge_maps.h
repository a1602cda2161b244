#pragma once

#include <boost/json/object.hpp>

namespace tessaly {

// Lays a content's fresh JSON object over the object it was last read from, so that top-level
// keys that only another version of the app writes survive a read and a write here. Keys keep
// the last-read order, then the fresh-only keys follow in fresh order. A key the fresh object
// holds takes its fresh value whole (nothing is merged below the top level); a key only the
// last-read object holds keeps a copy of its value.
boost::json::object rawProVaultContentMergeMaps(const boost::json::object& lastRead,
                                                const boost::json::object& fresh);

}  // namespace tessaly
