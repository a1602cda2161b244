/*
 * Appends each event straight to one growing JSON text, with two flags recording which list is
 * open and whether the next item needs a comma. The constructor opens the queue list, the first
 * addMissing switches lists for good, and take closes what is open and moves the text out, so
 * nothing may be added afterwards.
 */
#include "platform/api/personal/event_upload_text.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "core/json_write.h"

namespace tessaly {
namespace {

constexpr std::string_view kQueueKey = "\"encryptedEventsQueue\":[";
constexpr std::string_view kMissingKey = "],\"encryptedMissingEvents\":[";

}  // namespace

EventUploadText::EventUploadText(std::string endpoint, const boost::json::object& frame)
    : m_endpoint(std::move(endpoint)), m_text(json::serialize(frame))
{
    // The frame's object stays open for the lists.
    m_text.pop_back();
    // An empty frame leaves just "{", where a comma would break the JSON.
    if (!frame.empty()) m_text += ',';
    m_text += kQueueKey;
}

void EventUploadText::addItem(std::string_view idKey, std::int64_t id, std::string_view encryptedData)
{
    if (!m_firstOfList) m_text += ',';
    m_firstOfList = false;
    m_text += "{\"";
    m_text += idKey;
    m_text += "\":";
    // Enough for the longest value, -9223372036854775808, at 20 characters.
    char digits[24];
    m_text.append(digits, std::to_chars(std::begin(digits), std::end(digits), id).ptr);
    m_text += ",\"encryptedData\":";
    json::appendString(m_text, encryptedData);
    m_text += '}';
    ++m_items;
}

void EventUploadText::addQueued(std::int64_t tempId, std::string_view encryptedData)
{
    if (m_inMissing) throw std::logic_error("A queued event added after a missing one");
    addItem("tempId", tempId, encryptedData);
}

void EventUploadText::addMissing(std::int64_t eventIndex, std::string_view encryptedData)
{
    if (!m_inMissing) {
        m_text += kMissingKey;
        m_inMissing = true;
        m_firstOfList = true;
    }
    addItem("eventIndex", eventIndex, encryptedData);
}

std::string EventUploadText::take() &&
{
    // With no missing event the second list is still written, as [].
    if (!m_inMissing) {
        m_text += kMissingKey;
        m_inMissing = true;
    }
    m_text += "]}";
    return std::move(m_text);
}

}  // namespace tessaly
