/*
 * Computes time-based one-time codes from a descriptor and the seconds left in the current
 * half-minute. oneTimeCodeAt first decodes the secret as Base32 and hands the key to codeWithKey;
 * an invalid_argument from that attempt leads to a second one with the secret's raw characters as
 * the key. Keys are held in SecretBytes, which wipes its buffer on destruction.
 */
#include "browser/requests/one_time_code.h"

#include <stdexcept>

#include <QByteArray>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QString>
#include <sodium.h>

namespace tessaly {

namespace {

// QByteArray shares its buffer between copies and data() detaches a shared one, so the wipe
// reaches the key only while no other QByteArray holds the same buffer. Pass `bytes` by reference.
struct SecretBytes {
    QByteArray bytes;
    ~SecretBytes() { sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size())); }
};

// RFC 4648 without padding; blanks and "=" are dropped first. Nothing on any other character.
bool decodeBase32(const std::string& text, QByteArray& out)
{
    // Reserved up front so that no copy of the key is left behind by a reallocation.
    out.reserve(static_cast<qsizetype>(text.size()));
    // Each character adds 5 bits at the low end and a byte leaves once 8 are pending. "MY" is 12
    // then 24: the buffer is 12 * 32 + 24 = 408 with 10 bits, 408 >> 2 gives byte 102, and the 2
    // bits left over are dropped. Older bits may shift out at the top, since only the lowest
    // pending ones are read.
    std::uint64_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '=') continue;
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a';
        else if (c >= '2' && c <= '7') value = c - '2' + 26;
        if (value < 0) return false;
        buffer = (buffer << 5) | static_cast<std::uint64_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Text with fewer than 8 bits, such as a single letter, decodes to no byte and counts as a
    // failure.
    return !out.isEmpty();
}

QCryptographicHash::Algorithm algorithmOf(const std::optional<std::string>& name, QCryptographicHash::Algorithm fallback)
{
    if (!name) return fallback;
    const QString upper = QString::fromStdString(*name).toUpper();
    if (upper == "SHA1") return QCryptographicHash::Sha1;
    if (upper == "SHA256") return QCryptographicHash::Sha256;
    if (upper == "SHA512") return QCryptographicHash::Sha512;
    throw std::invalid_argument("Unsupported one-time password algorithm");
}

std::string codeWithKey(const QByteArray& key, QCryptographicHash::Algorithm algorithm, std::int64_t digits,
                        std::int64_t period, std::int64_t unixSeconds)
{
    if (digits <= 0 || digits > 18) throw std::invalid_argument("Unsupported one-time password length");
    if (period <= 0) throw std::invalid_argument("Unsupported one-time password period");
    if (key.isEmpty()) throw std::invalid_argument("Empty one-time password key");
    // Whole periods since the epoch: with a period of 30, second 59 gives counter 1 and second 60
    // gives 2.
    const auto counter = static_cast<std::uint64_t>(unixSeconds / period);
    QByteArray message(8, '\0');
    // The counter goes in big-endian, as the standard requires: index 7 takes the lowest byte.
    for (int i = 7; i >= 0; --i) message[i] = static_cast<char>((counter >> (8 * (7 - i))) & 0xFF);
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, algorithm);
    // The last byte's low four bits pick an offset from 0 to 15, so the four bytes read end at
    // index 18 at most, inside even the 20 bytes of SHA1.
    const int offset = mac.at(mac.size() - 1) & 0x0F;
    // Masking the top bit keeps the value below 2^31. The 0xFF masks undo the sign extension of a
    // negative char.
    const std::uint64_t binary = (static_cast<std::uint64_t>(mac.at(offset) & 0x7F) << 24) |
                                 (static_cast<std::uint64_t>(mac.at(offset + 1) & 0xFF) << 16) |
                                 (static_cast<std::uint64_t>(mac.at(offset + 2) & 0xFF) << 8) |
                                 static_cast<std::uint64_t>(mac.at(offset + 3) & 0xFF);
    // Growth stops once the modulus exceeds the value, as a larger one would not change the
    // remainder. With 6 digits, 1234567 gives "234567", while 4021 stops at 10000 and is padded to
    // "004021".
    std::uint64_t modulus = 1;
    for (std::int64_t i = 0; i < digits && modulus <= binary; ++i) modulus *= 10;
    std::string code = std::to_string(binary % modulus);
    if (static_cast<std::int64_t>(code.size()) < digits) code.insert(0, static_cast<std::size_t>(digits) - code.size(), '0');
    return code;
}

}  // namespace

std::string oneTimeCodeAt(const TotpUrlDescriptor& descriptor, std::int64_t unixSeconds)
{
    const std::int64_t digits = descriptor.digits.value_or(6);
    const std::int64_t period = descriptor.period.value_or(30);
    try {
        SecretBytes key;
        if (!decodeBase32(QString::fromStdString(descriptor.secret).toUpper().toStdString(), key.bytes)) {
            throw std::invalid_argument("The one-time password secret is not Base32");
        }
        return codeWithKey(key.bytes, algorithmOf(descriptor.algorithm, QCryptographicHash::Sha1), digits, period,
                           unixSeconds);
    } catch (const std::invalid_argument&) {
        // Any invalid_argument of the first attempt leads here, not only bad Base32. An
        // unsupported digit count, period or algorithm name fails again below and reaches the
        // caller. The first key has already been wiped by the unwinding.
        SecretBytes key{QByteArray::fromStdString(descriptor.secret)};
        return codeWithKey(key.bytes, algorithmOf(descriptor.algorithm, QCryptographicHash::Sha256), digits, period,
                           unixSeconds);
    }
}

std::string currentOneTimeCode(const TotpUrlDescriptor& descriptor)
{
    return oneTimeCodeAt(descriptor, QDateTime::currentSecsSinceEpoch());
}

int remainingOneTimeCodeSeconds(int secondOfMinute)
{
    return 30 - secondOfMinute % 30;
}

int remainingOneTimeCodeSeconds()
{
    return remainingOneTimeCodeSeconds(QDateTime::currentDateTime().time().second());
}

}  // namespace tessaly
