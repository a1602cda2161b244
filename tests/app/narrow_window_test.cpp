// Every page, dialog and menu of the screenshot program's walk, at a window 420 pixels wide, in
// English and in French: each text shows whole (wrapped, not cut) unless its screen's rules cut it,
// every control and text lies within the window or within what a scrolling area brings into
// view, every menu opens inside the window with nothing cut, and no page keeps the window wider.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct WalkOutput {
    int exitCode = -1;
    QStringList checked;
    QStringList problems;
};

WalkOutput checkNarrowWindow()
{
    QProcess walk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TESSALY_KEYRING"), QStringLiteral("off"));
    walk.setProcessEnvironment(environment);
    walk.start(QStringLiteral(TESSALY_SCREENSHOTS_BINARY), {QStringLiteral("--check-layout")});
    WalkOutput output;
    // A safety net only: the walk takes well under a minute.
    if (!walk.waitForFinished(10 * 60 * 1000)) {
        walk.kill();
        walk.waitForFinished();
        return output;
    }
    output.exitCode = walk.exitStatus() == QProcess::NormalExit ? walk.exitCode() : -1;
    for (const QString& line : QString::fromUtf8(walk.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("checked "))) output.checked << line.mid(8);
    }
    static const QRegularExpression problem(QStringLiteral("^\\w+_(en|fr)_narrow\\.png: "));
    for (const QString& line : QString::fromUtf8(walk.readAllStandardError()).split(u'\n')) {
        if (problem.match(line).hasMatch()) output.problems << line;
    }
    return output;
}

TEST(NarrowWindow, EveryPageDialogAndMenuCanBeReadAndReachedInBothLanguages)
{
    const WalkOutput output = checkNarrowWindow();
    EXPECT_EQ(output.problems, QStringList()) << output.problems.join(u'\n').toStdString();
    EXPECT_EQ(output.exitCode, 0);
    // The walk went through the screens where a user met cut texts and controls out of reach.
    for (const char* shot : {"contact_backup_to_restore", "contact_master_password_to_restore", "contacts_tile_menu",
                             "vault_content_pro", "vault_page_pro", "vault_content_credential_menu", "vault_list_with_vaults",
                             "vault_content_selection", "dialog_biometry_sheet", "import_instructions_0",
                             "perso_shared_accesses_menu", "pro_fallback_recovery_new_password"}) {
        for (const char* language : {"en", "fr"}) {
            const QString name = QStringLiteral("%1_%2_narrow.png").arg(QLatin1String(shot), QLatin1String(language));
            EXPECT_TRUE(output.checked.contains(name)) << name.toStdString();
        }
    }
}

}  // namespace
