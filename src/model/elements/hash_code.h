#pragma once

#include <cstddef>
#include <functional>

// std::hash for a value type whose hashCode() member is consistent with its equality.
#define TESSALY_STD_HASH_FROM_HASH_CODE(Type)                                  \
    template <>                                                               \
    struct std::hash<Type> {                                                  \
        std::size_t operator()(const Type& value) const noexcept              \
        {                                                                     \
            return value.hashCode();                                          \
        }                                                                     \
    };
