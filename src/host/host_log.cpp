/*
 * Defines the "tessaly.host" logging category, the name that filter rules select it by.
 */
#include "host/host_log.h"

namespace tessaly {

Q_LOGGING_CATEGORY(lcHost, "tessaly.host")

}  // namespace tessaly
