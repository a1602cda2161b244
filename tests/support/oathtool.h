#pragma once

// The codes of liboath's generator (Debian package oathtool), the oracle of the app's
// one-time codes.

#include <cstdint>
#include <string>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

namespace tessaly::testing {

inline QString oathtoolPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("oathtool"));
}

// The time-based code of a Base32 secret at `unixSeconds`, the hash named as oathtool names it
// ("sha1", "sha256", "sha512"); "" with a test failure when oathtool fails.
inline std::string oathtoolTotp(const std::string& secret, const std::string& hash, std::int64_t digits, std::int64_t period,
                                std::int64_t unixSeconds)
{
    QProcess process;
    process.start(oathtoolPath(), {QStringLiteral("--totp=%1").arg(QString::fromStdString(hash)), QStringLiteral("--base32"),
                                   QStringLiteral("--digits=%1").arg(digits), QStringLiteral("--time-step-size=%1s").arg(period),
                                   QStringLiteral("--now=@%1").arg(unixSeconds), QString::fromStdString(secret)});
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        ADD_FAILURE() << "oathtool: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace tessaly::testing
