#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

namespace tessaly {

// The rating question: true for "Rate in Microsoft Store", false for "Later"; nothing once the
// context is gone. It cannot be dismissed any other way.
QCoro::Task<std::optional<bool>> askForAppRating(QPointer<QWidget> context, bool isPerso);

// Starts the store rating story with that question; returns at once.
void suggestAppRatingIfNeeded(QWidget* context);

}  // namespace tessaly
