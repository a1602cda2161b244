#pragma once

#include <ostream>

#include <QString>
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

}  // namespace tessaly::testing
