#pragma once

#include <functional>

#include <QString>

#include "stories/credentials/credential_stories.h"

namespace tessaly {

// How a failed save of a form reaches the user: an app exception in its own words (a revoked
// device says so, and how many changes will never be sent, as the synchronisation does), any
// other failure as `generic`; then `after` runs (the form takes a save again).
void setSaveFailureToasts(StoryCallbacks& callbacks, QString generic, std::function<void()> after = {});
void setSaveFailureToasts(EditCallbacks& callbacks, QString generic, std::function<void()> after = {});

}  // namespace tessaly
