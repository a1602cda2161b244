#pragma once

#include <optional>

#include <QString>
#include <qcorotask.h>

class QWidget;

namespace tessaly {

enum class EditAccessLevelResult { owner, editor, reader, blind, exclude };

// The group names and descriptions the recipients screen and the dialog share.
QString accessGroupTitle(EditAccessLevelResult level);
QString accessGroupDescription(EditAccessLevelResult level);

// Asks which level to give to `count` recipients (or whether to exclude them); nothing when
// cancelled or dismissed.
QCoro::Task<std::optional<EditAccessLevelResult>> requestAccessLevelInput(QWidget* context, int count);

}  // namespace tessaly
