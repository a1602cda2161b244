#pragma once

#include <QMargins>
#include <QString>

#include "ui/theme/material_icon.h"

class QFrame;
class QLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

// What the trusted-contact and shared-vault access pages share.
namespace tessaly {

// The page's app bar (its back arrow pops the page while it is on top), then a scrolling column
// with the given margins; the column.
QVBoxLayout* contactPageScaffold(QWidget* page, const char* objectName, const QString& title, QMargins margins);

// Shrinks the page's title, down to 12 points, while it is wider than its room; only then is it
// cut.
void shrinkTitleToFit(QWidget* page);

// The thin grey line between rows.
QFrame* thinDivider();

// Deletes the rows of a list before it is rebuilt.
void clearRows(QLayout* layout);


// The round primary-coloured floating button with a white glyph.
void styleFloatingButton(QToolButton* button, MaterialGlyph glyph);
// Keeps a floating button 16 pixels from its parent's bottom right corner.
void placeFloatingButton(QToolButton* button);

}  // namespace tessaly
