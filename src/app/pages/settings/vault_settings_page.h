#pragma once

#include <functional>
#include <optional>

#include <QWidget>
#include <qcorotask.h>

#include "stories/export/export_format.h"

namespace tessaly {

class RebuildSubscriber;

// The page of the fallback unlocking requests to approve, registered by the page that builds it;
// without one the vault settings offer no such row.
using ShamirApprovalPageFactory = std::function<QWidget*()>;
void registerShamirApprovalPage(ShamirApprovalPageFactory factory);

// The current vault's settings: password and biometry, auto-lock delay, lock with the session,
// clipboard, rename, export, fallback unlocking requests, deletion.
class VaultSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit VaultSettingsView(QWidget* parent = nullptr);

    void onRenameVaultPressed();
    void onExportDataPressed();
    void onDeleteVaultPressed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RebuildSubscriber* m_subscriber;
};

// The settings page the vault page opens: the vault's settings, then the app-wide ones.
class VaultSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit VaultSettingsScreen(QWidget* parent = nullptr);
};

// "Choose an export format": the chosen format, or nothing when cancelled.
QCoro::Task<std::optional<ExportFormat>> showExportFormatDialog(QWidget* context);

}  // namespace tessaly
