/*
 * Maps event kinds to their tag texts and back through two arrays built at compile time from the
 * event table. Kind to tag is a plain index; tag to kind is a binary search over a sorted copy.
 */
#include "model/events/event_kind.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tessaly {
namespace {

constexpr std::array<std::string_view, kEventKindCount> kTags = {
#define TESSALY_EVENT_TAG_TEXT(Class, tag, markers) #tag,
    TESSALY_ALL_EVENTS(TESSALY_EVENT_TAG_TEXT)
#undef TESSALY_EVENT_TAG_TEXT
};

using TagEntry = std::pair<std::string_view, EventKind>;

// The tags sorted, for a binary search on every event read.
constexpr std::array<TagEntry, kEventKindCount> kSortedTags = [] {
    std::array<TagEntry, kEventKindCount> entries{};
    for (std::size_t i = 0; i < kEventKindCount; ++i) {
        entries[i] = {kTags[i], static_cast<EventKind>(i)};
    }
    // Pairs compare by tag first, so equal tags end up side by side, where the assertion below
    // finds them.
    std::sort(entries.begin(), entries.end());
    return entries;
}();

static_assert(std::adjacent_find(kSortedTags.begin(), kSortedTags.end(),
                                 [](const TagEntry& a, const TagEntry& b) {
                                     return a.first == b.first;
                                 }) == kSortedTags.end(),
              "tags must be distinct");

}  // namespace

std::string_view eventTag(EventKind kind) noexcept
{
    return kTags[static_cast<std::size_t>(kind)];
}

std::optional<EventKind> eventKindFromTag(std::string_view tag) noexcept
{
    const auto found = std::lower_bound(
        kSortedTags.begin(), kSortedTags.end(), tag,
        [](const TagEntry& entry, std::string_view wanted) { return entry.first < wanted; });
    // lower_bound gives the first tag not below the wanted one: "createFold" lands on
    // "createFolder", so the equality test is needed.
    if (found == kSortedTags.end() || found->first != tag) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace tessaly
