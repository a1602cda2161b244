#pragma once

#include <QLabel>

namespace tessaly {

class FolderState;

// The folder picture, 24 wide: the shared-folder one for a shared vault; grey when disabled.
class FolderIcon : public QLabel {
    Q_OBJECT
public:
    FolderIcon(const FolderState& folder, bool disabled, QWidget* parent = nullptr);

    QString assetPath() const { return m_path; }

    static QString assetPathFor(bool isSharedVault);

private:
    QString m_path;
};

}  // namespace tessaly
