#pragma once

#include <vector>

#include <QWidget>
#include <qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tessaly {

class RebuildSubscriber;

// "Advanced search & filters": a box per flag of the current vault's credential filter, each
// applied at once, the help on searching by folder path, and the switch that keeps the filter
// on this device. "Reset" shows while any filter is in force.
class CredentialFilters : public QWidget {
    Q_OBJECT
public:
    explicit CredentialFilters(QWidget* parent = nullptr);

    // Built by the dialog around it: shown only while a filter is in force.
    void setResetButton(QPushButton* reset);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslate();

    RebuildSubscriber* m_subscriber;
    std::vector<QCheckBox*> m_boxes;
    QCheckBox* m_keep;
    std::vector<QLabel*> m_texts;
    QPushButton* m_reset = nullptr;
};

// Opens the filters as a dialog that Escape closes; ends when it closes.
QCoro::Task<> showCredentialFilterBottomSheet(QWidget* context);

}  // namespace tessaly
