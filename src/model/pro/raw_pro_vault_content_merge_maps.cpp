/*
 * Merges in two passes: the first walks the document last read, which settles the order and takes
 * the fresh value where there is one, and the second appends the keys the first did not meet.
 */
#include "model/pro/raw_pro_vault_content_merge_maps.h"

namespace tessaly {

boost::json::object rawProVaultContentMergeMaps(const boost::json::object& lastRead,
                                                const boost::json::object& fresh)
{
    boost::json::object merged;
    merged.reserve(lastRead.size() + fresh.size());
    for (const auto& entry : lastRead) {
        const boost::json::value* freshValue = fresh.if_contains(entry.key());
        merged[entry.key()] = freshValue != nullptr ? *freshValue : entry.value();
    }
    for (const auto& entry : fresh) {
        if (!lastRead.contains(entry.key())) {
            merged[entry.key()] = entry.value();
        }
    }
    return merged;
}

}  // namespace tessaly
