#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace tessaly {

// The body of an event upload written as its events are sealed: the request's keys, then
// "encryptedEventsQueue" (items {"tempId", "encryptedData"}) and "encryptedMissingEvents" (items
// {"eventIndex", "encryptedData"}), the same compact text as the body built as JSON values and
// serialised. An import uploads hundreds of thousands of events at once: this way the upload is
// in memory once, as the text that is sent, not also as sealed texts and as values.
class EventUploadText {
public:
    // `frame`: the keys before the lists, in order. `endpoint`: where the upload may go.
    EventUploadText(std::string endpoint, const boost::json::object& frame);

    // Every queued event comes before the first missing one.
    void addQueued(std::int64_t tempId, std::string_view encryptedData);
    void addMissing(std::int64_t eventIndex, std::string_view encryptedData);

    // Room for a text of `size` bytes in all: a large upload grows once rather than by doublings.
    void reserve(std::size_t size) { m_text.reserve(size); }
    std::size_t size() const noexcept { return m_text.size(); }
    std::size_t capacity() const noexcept { return m_text.capacity(); }
    // No item in either list.
    bool empty() const noexcept { return m_items == 0; }
    const std::string& endpoint() const noexcept { return m_endpoint; }

    // The whole body, its lists closed.
    std::string take() &&;

private:
    void addItem(std::string_view idKey, std::int64_t id, std::string_view encryptedData);

    std::string m_endpoint;
    std::string m_text;
    std::size_t m_items = 0;
    bool m_firstOfList = true;
    bool m_inMissing = false;
};

}  // namespace tessaly
