/*
 * Declares the lcHost category so that several sources can log to it.
 */
#pragma once

#include <QLoggingCategory>

namespace tessaly {

Q_DECLARE_LOGGING_CATEGORY(lcHost)

}  // namespace tessaly
