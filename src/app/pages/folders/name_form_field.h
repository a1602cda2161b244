#pragma once

#include <QString>

namespace tessaly {

class FreezeSafeTextFormField;

// A one-line name field of the folder dialogs: sentence capitals, no spell checking, and "This
// field is required" for an empty text when validated (blanks alone are a name). Without
// corrections, suggestions and input learning when `quiet`.
FreezeSafeTextFormField* requiredNameField(const QString& label, const QString& objectName, bool quiet);

}  // namespace tessaly
