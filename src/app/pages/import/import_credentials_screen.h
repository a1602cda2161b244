#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <qcorotask.h>

#include "stories/import/import_story.h"

namespace tessaly {

// The managers and browsers whose export the import page explains, in the page's order.
enum class PasswordManager { chromeDesktop, chromeMobile, brave, safariDesktop, firefox, edge, opera };

// One piece of export instructions: a sentence, a copyable internal address, or the sentence
// pointing at the list's menu with the menu's icon.
struct InstructionBlock {
    enum class Kind { text, link, menu };
    Kind kind = Kind::text;
    // The sentence, the address, or the icon's asset path.
    QString value;
};

struct PasswordManagerData {
    QString name;
    QString logoPath;
    std::vector<InstructionBlock> instructions;
};

// In the loaded language, one entry per manager in the page's order.
std::vector<std::pair<PasswordManager, PasswordManagerData>> getPasswordManagersMap();

// The toast's text for a problem with the import file: whatever it is, the file is to be saved
// again as UTF-8, the one fix the user can make.
QString importFileProblemText(ImportFileProblem problem);
// What was imported: how many elements, of which accounts and secure codes, and folders created.
QString importedText(const ImportOutcome& outcome);
// The elements the vault held already, which were not imported again, or nothing.
std::optional<QString> duplicatesText(const ImportOutcome& outcome);
// What of the file no element received and why: rows that no element could take, fields that
// have no place in one ("Not imported: the field pin (1 entry), which ..."), or nothing.
std::optional<QString> notImportedText(const ImportOutcome& outcome);
// The toast of an import's result: what was imported.
void notifyImported(const ImportOutcome& outcome);
// "Delete imported file?" on the page on top, after the result, with what was not imported as a
// warning: true to delete.
QCoro::Task<bool> confirmDeleteImportedFile(ImportOutcome outcome);
// The loader's text while an import reads its file.
QString importProgressText(ImportWatch::Stage stage, std::size_t done, std::size_t total, bool rows);

// A flat light-grey card: the logo and the name; a tap anywhere, or Enter or Space while it holds
// the keyboard's focus, calls onTap.
class PasswordManagerCard : public QAbstractButton {
    Q_OBJECT
public:
    PasswordManagerCard(const QString& logoPath, const QString& name, std::function<void()> onTap,
                        QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// "How to export my passwords?" with the instructions in order and "CLOSE".
QCoro::Task<> showExportPasswordFromAnotherManagerDialog(QWidget* context, std::vector<InstructionBlock> instructions);

// The file the user picks for an import; the desktop's open-file dialog unless replaced (tests).
using ImportFilePicker = std::function<QCoro::Task<std::optional<PickFileResult>>(QWidget* context)>;
void setImportFilePicker(ImportFilePicker picker);

// "Import my credentials": the formats, the import button, the export help cards and the columns
// to use when the automatic import fails.
class ImportCredentialsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportCredentialsScreen(QWidget* parent = nullptr);

    // Runs the import story with the page's callbacks.
    QCoro::Task<> onImportPressed();
};

void openImportCredentialsScreen();

}  // namespace tessaly
