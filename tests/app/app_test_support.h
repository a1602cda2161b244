#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <qcorotask.h>

#include "app/shell/startup.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tessaly::testing {

// A start-up whose business logic has nothing to do: the shell's own steps only.
inline QCoro::Task<> noBusinessLogic()
{
    co_return;
}

// An empty page under an object name, as the navigator names routes.
inline QWidget* namedPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

// The shell's start-up without business logic, with an empty home page "vaultListPage".
inline StartupBody shellOnlyStartup()
{
    StartupBody body;
    body.startBusinessLogic = noBusinessLogic;
    body.rootPage = [] { return namedPage("vaultListPage"); };
    return body;
}

// Clicks `button` (found under `name`) as a user can: it must be there and enabled.
inline void clickAsUser(QAbstractButton* button, const QString& name)
{
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types `text` over what `field` holds, key by key, as a user selecting it all first.
inline void typeOver(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

}  // namespace tessaly::testing
