#pragma once

#include <chrono>
#include <functional>

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTimer;

namespace tessaly {

// The light grey band across the bottom of a searchable list: the white search box, whose edits
// reach the caller only after 200 ms without typing, its "Clear" button, optional trailing buttons
// and an optional add menu, all inside the band.
class SearchFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{200};

    SearchFooter(const QString& query, std::function<void(const QString&)> onQueryChanged,
                 std::function<void()> onClear, QList<QWidget*> trailingButtons = {},
                 QWidget* addMenu = nullptr, QWidget* parent = nullptr);

    // A new query of the caller brings the focus back; the field shows it unless typing is still
    // waiting for its debounce, which keeps what is typed.
    void setQuery(const QString& query);
    // Whether "Clear" shows and takes clicks.
    void setShowClear(bool show);

    // Tests run the debounce faster: each delay is divided by `scale`.
    static void setTimeScale(double scale);
    // The debounce still waiting, with its remaining time; none when nothing is pending.
    bool debouncePending() const;

    QLineEdit* field() const noexcept { return m_field; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void placeClear();

    std::function<void(const QString&)> m_onQueryChanged;
    std::function<void()> m_onClear;
    QLineEdit* m_field;
    QPushButton* m_clear = nullptr;
    QTimer* m_debounce;
    QString m_pendingText;
    QString m_query;
    bool m_showClear = false;
    bool m_focused = false;
};

}  // namespace tessaly
