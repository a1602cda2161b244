#include "app/pages/vault_list/status_tag.h"

#include <algorithm>
#include <array>

#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

StatusTagColors statusTagColors(StatusTagType type)
{
    static constexpr std::array<StatusTagColors, 6> colors{{
        {0xFF2E3862, 0xFFC6D5FF},
        {0xFF9B2C2C, 0xFFFED7D7},
        {0xFF1D4044, 0xFF81E6D9},
        {0xFFFF6136, 0xFFFFDFD7},
        {0xFF1D4044, 0xFFB2F5EA},
        {0xFF403EDD, 0xFFC6C5F9},
    }};
    return colors[static_cast<std::size_t>(type)];
}

StatusTag::StatusTag(const QString& text, StatusTagType type, bool compact, QWidget* parent)
    : QLabel(parent), m_type(type)
{
    setObjectName(QStringLiteral("statusTag"));
    setTextFormat(Qt::PlainText);
    setText(text.toUpper());
    setFont(QuorvelFont::tag().font);
    // On one line while it fits; on a narrow window a long tag (a request's expiry) wraps rather
    // than widen the page.
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const StatusTagColors colors = statusTagColors(type);
    setStyleSheet(QStringLiteral("QLabel#statusTag { color: %1; background: %2; border-radius: 4px; padding: %3px 8px; }")
                      .arg(palette::css(colors.text), palette::css(colors.background))
                      .arg(compact ? 0 : 4));
}

QSize StatusTag::sizeHint() const
{
    // The narrowest width that keeps the text on one line, as the label itself lays it out.
    constexpr int kWidest = 8192;
    const int oneLine = heightForWidth(kWidest);
    int narrow = minimumSizeHint().width();
    int wide = std::max(narrow, kWidest);
    while (narrow < wide) {
        const int middle = (narrow + wide) / 2;
        if (heightForWidth(middle) <= oneLine)
            wide = middle;
        else
            narrow = middle + 1;
    }
    return {narrow, oneLine};
}

}  // namespace tessaly
