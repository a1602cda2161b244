#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QScrollArea>

#include "model/connectors/website_config.h"
#include "state/credentials/element_lookups.h"

class QHBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// A row of filled buttons, 48 high, 4 apart, scrolling sideways; hidden when it has no chip.
class SuggestionChipRow : public QScrollArea {
    Q_OBJECT
public:
    explicit SuggestionChipRow(const char* chipPrefix, QWidget* parent = nullptr);

    void setChips(const QStringList& texts, std::function<void(int)> onPressed);
    QStringList chipTexts() const { return m_texts; }

private:
    QString m_prefix;
    QStringList m_texts;
    QWidget* m_strip;
    QHBoxLayout* m_row;
};

// The known websites whose name holds the typed title; a choice calls onSelect.
class WebsiteSuggestions : public SuggestionChipRow {
    Q_OBJECT
public:
    explicit WebsiteSuggestions(std::function<void(const WebsiteConfig&)> onSelect, QWidget* parent = nullptr);
    void setInput(const QString& input);

private:
    void rebuild();

    std::function<void(const WebsiteConfig&)> m_onSelect;
    QString m_input;
    std::vector<WebsiteConfig> m_shown;
    RebuildSubscriber* m_subscriber;
};

// The vault's e-mail logins that hold the typed login and differ from it; a choice calls onSelect.
class LoginSuggestionRow : public SuggestionChipRow {
    Q_OBJECT
public:
    explicit LoginSuggestionRow(std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);
    void setInput(const QString& input);

private:
    void rebuild();

    std::function<void(const QString&)> m_onSelect;
    QString m_input;
    LoginSuggestions m_suggestions;
    RebuildSubscriber* m_subscriber;
};

}  // namespace tessaly
