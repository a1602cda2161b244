#pragma once

#include "model/events/event_kind_macros.h"

namespace tessaly {

// The exhaustive visitor of TessalyEvent::when: one handler per kind, named by its tag and
// receiving the kind's fields in declaration order (see event_table.h), e.g.
//   void createFolder(const std::string& elId, const std::string& name,
//                     const std::string& parentID) override;
//   void removeDevice(std::int64_t index) override;
//   void unknownEvent(const boost::json::object& content) override;
// Every handler is pure, so a visitor that misses a kind does not compile.
class TessalyEventVisitor {
public:
    virtual ~TessalyEventVisitor() = default;

#define TESSALY_EVENT_HANDLER(Class, tag, markers)                                        \
    virtual void tag(                                                                     \
        TESSALY_EVENT_DROP_FIRST(TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_HANDLER_PARAMETER))) = 0;
    TESSALY_ALL_EVENTS(TESSALY_EVENT_HANDLER)
#undef TESSALY_EVENT_HANDLER
};

}  // namespace tessaly
