#pragma once

#include <QLabel>

namespace tessaly {

// The badge that marks a vault as personal or professional: "PERSO" / "PRO" in lists, the long
// "PERSONAL vault" / "PRO vault" in capitals on the creation page and the password dialog.
class VaultKindLabel : public QLabel {
    Q_OBJECT
public:
    VaultKindLabel(bool isPro, bool isLong, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_isPro;
    bool m_isLong;
};

}  // namespace tessaly
