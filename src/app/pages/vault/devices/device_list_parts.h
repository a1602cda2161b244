#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QIcon>

#include <QRgb>
#include <QStringList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;
class Subscriber;

// A device row: the devices picture, the name (followed by " (current)" for this device) and its
// lines of details, in one colour when given.
QWidget* deviceTile(const QString& objectName, const QString& name, bool isCurrent, const QStringList& lines,
                    std::optional<QRgb> linesColour = std::nullopt);

// One entry of a device's menu, 48 high.
struct DeviceMenuEntry {
    QString text;
    QIcon icon;
    QString objectName;
    std::function<void()> onChosen;
};

// Puts the vertical-ellipsis menu with these entries at the right end of a device row.
void addDeviceMenu(QWidget* tile, const QString& objectName, const std::vector<DeviceMenuEntry>& entries);

// The scrolling body of a device list: the header text, the danger notice when asked, then the
// device rows with a divider before each, and room below the last. Its rows are filled again
// whenever what fillRows read changes, and on a change of language.
class DeviceListFrame : public QWidget {
    Q_OBJECT
public:
    explicit DeviceListFrame(QWidget* parent = nullptr);

protected:
    // Fills the rows, reading the state through the subscriber.
    virtual void fillRows(Subscriber& subscriber) = 0;
    // Called by the subclass once built, then on each change.
    void rebuild();
    void changeEvent(QEvent* event) override;

    void clearRows();
    void addHeader(const QString& text);
    void addDangerNotice(const QString& text);
    void addTile(QWidget* tile);
    // A row in place of the list (a spinner, an error).
    void addRow(QWidget* row, Qt::Alignment alignment = {});
    // The round "Connect a new device" button, floating at the bottom right over the list.
    void addConnectNewDeviceButton(std::function<void()> onPressed);

    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();

    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_rows;
    QToolButton* m_connectNewDevice = nullptr;
};

}  // namespace tessaly
