/*
 * Moves one password history entry, a password with its element and date, between JSON and its
 * struct. The password goes into the JSON and the hash but not into the debug text, which names
 * the entry by element and date alone.
 */
#include "model/elements/password_history_entry.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

PasswordHistoryEntry PasswordHistoryEntry::fromJson(const boost::json::object& object)
{
    return PasswordHistoryEntry{
        .elementID = json::read<json::Text>(object, "elementID"),
        .password = json::read<json::Text>(object, "password"),
        .date = json::read<json::Date>(object, "date"),
    };
}

boost::json::object PasswordHistoryEntry::toJson() const
{
    boost::json::object out;
    out.reserve(3);
    out["elementID"] = json::toValue(elementID);
    out["password"] = json::toValue(password);
    out["date"] = json::toValue(date);
    return out;
}

std::string PasswordHistoryEntry::toString() const
{
    return DebugText("PasswordHistoryEntry(")
        .field("elementID", elementID)
        .field("date", date)
        .close();
}

std::size_t PasswordHistoryEntry::hashCode() const noexcept
{
    // With the date included, the same password recorded twice for an element makes two distinct
    // entries when the dates differ.
    return hashValues(std::string_view("PasswordHistoryEntry"), elementID, password, date);
}

}  // namespace tessaly
