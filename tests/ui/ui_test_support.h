#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include "ui/l10n/language.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tessaly::test {

// Spins the event loop until `condition` holds, or two seconds have passed.
template <class Condition>
bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 2000);
}

// Runs each test in a given language and leaves English installed behind it.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { Language::install(QStringLiteral("en")); }
    static void useFrench() { Language::install(QStringLiteral("fr")); }
    static void useEnglish() { Language::install(QStringLiteral("en")); }
};

}  // namespace tessaly::test
