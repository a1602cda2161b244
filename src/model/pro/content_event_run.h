#pragma once

#include <memory>

#include "model/pro/remapped_ids.h"

namespace tessaly {

class TessalyEvent;

// Events applied one after the other to one professional content (a vault's or a shared vault's),
// each as the content's applyEvent says, with the content's lists indexed by identifier while the
// run lives: an event costs time in proportion to the elements it names, not to the size of the
// content. Nothing else may read or change the content meanwhile; its lists are put in order when
// the run ends, whatever happened.
template <class Content>
class ContentEventRun {
public:
    explicit ContentEventRun(Content& content);
    // `remappedIds` is read at each event: it may gain entries between two.
    ContentEventRun(Content& content, const RemappedIds& remappedIds);
    ~ContentEventRun();
    ContentEventRun(const ContentEventRun&) = delete;
    ContentEventRun& operator=(const ContentEventRun&) = delete;

    // A refused kind raises std::runtime_error and changes nothing; the run may go on.
    void apply(const TessalyEvent& event);

    // Each content's own, beside its applyEvent.
    struct Applier;

private:
    std::unique_ptr<Applier> m_applier;
};

}  // namespace tessaly
