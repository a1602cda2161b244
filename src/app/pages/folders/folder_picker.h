#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <qcorotask.h>

class QLineEdit;
class QVBoxLayout;

namespace tessaly {

class CredentialElementState;
class FolderForDisplay;
class FolderTile;
class RebuildSubscriber;
class SearchFooter;

using PickedElements = std::vector<std::shared_ptr<const CredentialElementState>>;

// The user may write in the folder: owner or editor (every folder outside shared vaults).
bool canWriteInFolder(const std::string& folderId);

// One row of the folder picker: the folder shown unfolded with a chevron at its right end,
// disabled unless it is selectable and the user may write in it.
FolderTile* selectableFolderTile(const FolderForDisplay& folder, int depth, std::function<void()> onTap,
                                 bool isSelectable, QWidget* parent = nullptr);

// The folder picker: every folder of the current vault matching the folder search, in tree order;
// the folders the elements may not go to (moved, or restored from the trash) are disabled. A tap
// on an enabled row asks "Pick folder "name"?" and closes the picker with that row when confirmed.
class FolderPickerDialog : public QDialog {
    Q_OBJECT
public:
    FolderPickerDialog(QWidget* context, PickedElements elements, bool isRestore);

    std::shared_ptr<const FolderForDisplay> chosen() const { return m_chosen; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void confirmRow(std::shared_ptr<const FolderForDisplay> folder);

    PickedElements m_elements;
    bool m_isRestore;
    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_rows;
    SearchFooter* m_search;
    std::shared_ptr<const FolderForDisplay> m_chosen;
};

// Opens the picker and gives the chosen folder row, or null when it closed without a choice.
QCoro::Task<std::shared_ptr<const FolderForDisplay>> showFolderPicker(QWidget* context, PickedElements elements,
                                                                      bool isRestore = false);

// "Create in folder": shows the chosen parent folder and opens the picker on a click, or on Enter or
// Space once Tab reached it (nothing can be typed into it). Closing the picker without a choice
// selects the root folder; either way the selected folder's identifier is reported.
class FolderPickerFormField : public QWidget {
    Q_OBJECT
public:
    FolderPickerFormField(const std::string& initialFolderId, std::function<void(const std::string&)> onFolderSelected,
                          QWidget* parent = nullptr);

    std::string selectedFolderId() const;
    QLineEdit* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> pick();
    void select(std::shared_ptr<const FolderForDisplay> folder);

    std::function<void(const std::string&)> m_onFolderSelected;
    std::shared_ptr<const FolderForDisplay> m_selected;
    QLineEdit* m_field;
    bool m_picking = false;
};

struct FolderCreationAnswer {
    std::string name;
    std::string parentID;
};

// Asks the name of a new folder and, when offered, its parent (the root at first). Without the
// parent choice the parent given back is always the root "0_0". Nothing when cancelled.
QCoro::Task<std::optional<FolderCreationAnswer>> showFolderCreationDialog(QWidget* context, bool offerParentChoice);

}  // namespace tessaly
