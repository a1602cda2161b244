#pragma once

#include <concepts>
#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/elements/hash_code.h"

namespace tessaly {

// What an event that sets an internet account's password (the account creation and the
// password edition, the InternetAccountHistoryEvent kinds) offers.
template <class Event>
concept InternetAccountHistoryEventFields = requires(const Event& event) {
    { event.elId() } -> std::convertible_to<std::string>;
    { event.pwd() } -> std::convertible_to<std::string>;
    { event.date() } -> std::convertible_to<DateTime>;
};

// One password that an internet account had, and since when.
struct PasswordHistoryEntry {
    // The account's identifier.
    std::string elementID = {};
    std::string password = {};
    DateTime date = {};

    template <InternetAccountHistoryEventFields Event>
    static PasswordHistoryEntry fromEvent(const Event& event)
    {
        return PasswordHistoryEntry{
            .elementID = event.elId(), .password = event.pwd(), .date = event.date()};
    }

    static PasswordHistoryEntry fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    // Leaves the password out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const PasswordHistoryEntry&, const PasswordHistoryEntry&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::PasswordHistoryEntry)
