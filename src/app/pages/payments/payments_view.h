#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QFrame>
#include <QToolButton>
#include <QWidget>

#include "model/views/payment_element.h"
#include "state/engine/value_notifier.h"

class QLabel;
class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;
class SearchFooter;

enum class PaymentAction { edit, delete_ };

// The popup menu of one payment item: "Edit", then "Delete" in red after a divider.
class PaymentActionMenu : public QToolButton {
    Q_OBJECT
public:
    explicit PaymentActionMenu(std::shared_ptr<const PaymentElement> element, QWidget* parent = nullptr);

    // What an entry does; the menu's actions call it.
    void run(PaymentAction action);

private:
    std::shared_ptr<const PaymentElement> m_element;
};

// One item of the payment list: its header (icon, title, menu) and, while expanded, its content.
class PaymentTile : public QFrame {
    Q_OBJECT
public:
    PaymentTile(std::shared_ptr<const PaymentElement> element, bool expanded, std::function<void()> onTap,
                QWidget* parent = nullptr);
};

// The invitation of an empty payment list: its button opens the add menu.
class PaymentListEmpty : public QWidget {
    Q_OBJECT
public:
    explicit PaymentListEmpty(ValueNotifier<bool>& addMenuOpen, QWidget* parent = nullptr);
};

// "Is it safe to keep my bank information here?": a tap shows or hides the answer.
class SafetyHintTile : public QFrame {
    Q_OBJECT
public:
    explicit SafetyHintTile(QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_expanded = false;
    QLabel* m_answer;
};

// The filtered payment items as tiles, at most one of them open.
class PaymentsList : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsList(QWidget* parent = nullptr);

private:
    void rebuild();

    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_column;
    std::optional<std::string> m_openId;
};

// The payment tab: the hint for a personal vault, the list, its empty state or the no-match text,
// and the search footer with its add menu.
class PaymentsView : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsView(QWidget* parent = nullptr);

    ValueNotifier<bool>& addMenuOpen() { return m_addMenuOpen; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeHint();

    ValueNotifier<bool> m_addMenuOpen{false};
    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_content;
    QWidget* m_shown = nullptr;
    SafetyHintTile* m_hint = nullptr;
    QWidget* m_hintRow = nullptr;
    SearchFooter* m_footer;
    int m_shownKind = -1;
};

// Makes the payments view the content of the vault page's payment tab.
void installPaymentsTab();

}  // namespace tessaly
