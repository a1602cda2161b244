#pragma once

#include <functional>

#include <QString>
#include <qcorotask.h>

#include "stories/updates/app_update_stories.h"

class QWidget;

namespace tessaly {

// The store download's progress is updateProgress() and its end an UpdateEndStatus, both of the
// update stories.

// What "UPDATE" runs: the update story, with its two callbacks. Installed by the app once the
// update stories exist; until then the product's page is opened (see productPageUrl).
using AppUpdateRunner = std::function<QCoro::Task<>(std::function<void()> onDownloadStarted,
                                                    std::function<void(UpdateEndStatus)> onEnd)>;
void setAppUpdateRunner(AppUpdateRunner runner);

// The product's page in the application store (storePageUrl): the store identifier is a setting
// (TESSALY_STORE_PRODUCT_ID, "9ntessalyapp" by default).
QString productPageUrl();

// Recommends (closable with "LATER") or demands (blocking) an update. A second request while one
// is open is dropped; the task ends when the dialog closes (at once when dropped).
QCoro::Task<> showAppUpdateDialog(QWidget* context, QString currentVersion, QString expectedVersion, bool isBlocking);
bool isAppUpdateDialogShown();

}  // namespace tessaly
