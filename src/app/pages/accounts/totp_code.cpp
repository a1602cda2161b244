#include "app/pages/accounts/totp_code.h"

#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace tessaly {
namespace {

QByteArray decodeBase32(std::string_view secret)
{
    QByteArray out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char raw : secret) {
        if (raw == ' ' || raw == '-' || raw == '=' || raw == '\t') continue;
        const char c = (raw >= 'a' && raw <= 'z') ? static_cast<char>(raw - 'a' + 'A') : raw;
        int value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= '2' && c <= '7') {
            value = c - '2' + 26;
        } else {
            throw std::invalid_argument("The one-time-password secret is not Base32");
        }
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    if (out.isEmpty()) throw std::invalid_argument("The one-time-password secret is empty");
    return out;
}

QCryptographicHash::Algorithm algorithmOf(const TotpUrlDescriptor& key)
{
    const QString name = QString::fromStdString(key.algorithm.value_or("SHA1")).toUpper();
    if (name == QLatin1String("SHA256")) return QCryptographicHash::Sha256;
    if (name == QLatin1String("SHA512")) return QCryptographicHash::Sha512;
    return QCryptographicHash::Sha1;
}

TotpTiming& timing()
{
    static TotpTiming value;
    return value;
}

}  // namespace

std::string computeTotpCode(const TotpUrlDescriptor& key, std::int64_t unixSeconds)
{
    const std::int64_t period = key.period && *key.period > 0 ? *key.period : 30;
    const std::int64_t digits = key.digits && *key.digits > 0 ? *key.digits : 6;
    if (digits > 10) throw std::invalid_argument("A one-time password has at most 10 digits");
    QByteArray secret = decodeBase32(key.secret);
    const auto counter = static_cast<std::uint64_t>(unixSeconds / period);
    QByteArray message(8, '\0');
    for (int i = 0; i < 8; ++i) message[7 - i] = static_cast<char>((counter >> (8 * i)) & 0xFF);
    const QByteArray mac = QMessageAuthenticationCode::hash(message, secret, algorithmOf(key));
    secret.fill('\0');
    const int offset = mac.back() & 0x0F;
    const std::uint64_t binary = (static_cast<std::uint64_t>(mac[offset] & 0x7F) << 24) |
                                 (static_cast<std::uint64_t>(mac[offset + 1] & 0xFF) << 16) |
                                 (static_cast<std::uint64_t>(mac[offset + 2] & 0xFF) << 8) |
                                 static_cast<std::uint64_t>(mac[offset + 3] & 0xFF);
    std::uint64_t modulo = 1;
    for (std::int64_t i = 0; i < digits; ++i) modulo *= 10;
    std::string code = std::to_string(binary % modulo);
    if (static_cast<std::int64_t>(code.size()) < digits) code.insert(0, static_cast<std::size_t>(digits) - code.size(), '0');
    return code;
}

int remainingTotpSeconds(int secondOfMinute)
{
    return 30 - (secondOfMinute % 30);
}

QString groupTotpCode(const QString& code)
{
    QString grouped;
    for (qsizetype i = 0; i < code.size(); ++i) {
        grouped += code[i];
        if ((i + 1) % 3 == 0) grouped += QLatin1Char(' ');
    }
    return grouped;
}

const TotpTiming& totpTiming()
{
    TotpTiming& value = timing();
    if (!value.nowMs) value.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (value.timeScale <= 0) value.timeScale = 1.0;
    return value;
}

void setTotpTiming(TotpTiming timing_)
{
    timing() = std::move(timing_);
}

}  // namespace tessaly
