#pragma once

#include <ostream>

#include "platform/native/biometry_get_result.h"
#include "platform/native/biometry_upsert_result.h"
#include "platform/native/keychain_results.h"

// Test failure texts with every field (the text forms leave the item value out on purpose).
namespace tessaly {

inline void PrintTo(const BiometryGetResult& result, std::ostream* out)
{
    *out << result.toString() << " itemValue: " << result.itemValue.value_or("null");
}

inline void PrintTo(const BiometryUpsertResult& result, std::ostream* out)
{
    *out << result.toString();
}

inline void PrintTo(const KeychainDeleteResult& result, std::ostream* out)
{
    *out << result.toString();
}

}  // namespace tessaly
