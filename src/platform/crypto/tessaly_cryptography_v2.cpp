#include "platform/crypto/tessaly_cryptography_v2.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sodium.h>

#include "core/error_reporter_interface.h"
#include "core/huge_pages.h"
#include "core/utf8.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/parallel_for.h"
#include "platform/async/run_in_background.h"
#include "platform/crypto/guarded_bytes.h"

namespace tessaly {

namespace {

constexpr std::string_view kFormatK002 = "formatK002";
constexpr std::string_view kFormatP003 = "formatP003";
constexpr std::string_view kFormatP002 = "formatP002";
constexpr std::string_view kArgon2id13 = "argon2id13";
constexpr std::string_view kArgon2i13 = "argon2i13";
constexpr char kSeparator = '-';
constexpr std::string_view kDecryptWithPasswordContext =
    "TessalyCryptographyV2.decryptWithPassword";

// The secret-box key comes first in every derived key; the second half of a "formatP003" key
// authenticates its challenge.
constexpr std::size_t kP003DerivedKeySize = crypto_secretbox_KEYBYTES + crypto_auth_KEYBYTES;
constexpr std::size_t kP002DerivedKeySize = 2 * crypto_secretbox_KEYBYTES;
// The app writes at most 4 passes over 256 MiB (the weak-password settings).
constexpr std::uint64_t kMaxPasswordHashPasses = 16;
constexpr std::uint64_t kMaxPasswordHashMemory = std::uint64_t(1) << 30;
constexpr std::size_t kChallengeSize = 16;
constexpr std::size_t kPrivateKeyProbeSize = 16;

std::atomic<bool> g_initialised{false};

void requireInit()
{
    if (!g_initialised.load(std::memory_order_acquire)) {
        throw std::logic_error("TessalyCryptographyV2.init has not run");
    }
}

std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void wipeSecret(std::string& text)
{
    if (!text.empty()) sodium_memzero(text.data(), text.size());
}

void wipeSecret(Bytes& bytes)
{
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
}

void requireSize(std::span<const std::uint8_t> bytes, std::size_t expected, const char* what)
{
    if (bytes.size() != expected) {
        throw std::invalid_argument(std::string(what) + " must be " + std::to_string(expected) +
                                    " bytes long");
    }
}

// Every field, empty ones included: "a---b" has four.
std::vector<std::string_view> splitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kSeparator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Below this many bytes one thread seals and encodes: handing out parts would cost more than it
// saves.
constexpr std::size_t kPartsFrom = 512 * 1024;
// Sealed bytes per part handed to another processor.
constexpr std::size_t kPartSize = 256 * 1024;
constexpr std::size_t kStreamBlock = 64;
constexpr std::size_t kPolyKeySize = 32;

// crypto_secretbox_easy of the message written at the end of `encoded`, then encoded over the
// whole of it as Base64. A large message is done in parts on every processor, to the same bytes:
// the box is the Poly1305 tag of the ciphertext, then the message xored with the XSalsa20 stream
// from its 33rd byte on (its first 32 bytes key the tag), so the parts' streams are computed
// apart while one thread runs the tag over them in order, and each part's Base64 follows the tag
// past it. Each part's sealed bytes lie at the end of its own stretch of the text, which its
// Base64 then fills.
void sealAndEncode(std::span<char> encoded, std::span<const std::uint8_t> message, std::span<const std::uint8_t> nonce,
                   std::span<const std::uint8_t> key)
{
    const std::size_t sealedSize = crypto_secretbox_MACBYTES + message.size();
    if (message.size() < kPartsFrom) {
        crypto_secretbox_easy(reinterpret_cast<std::uint8_t*>(encoded.data() + encoded.size() - sealedSize), message.data(),
                              message.size(), nonce.data(), key.data());
        base64EncodeInPlace(encoded, sealedSize);
        return;
    }
    // Where each part starts, in sealed bytes. A part after the first starts on a multiple of
    // three, so that its Base64 has no padding and ends where the next part's begins, and where a
    // block of the stream starts: with the tag in front, sealed byte s is the stream's s + 16.
    constexpr std::size_t kPeriod = 3 * kStreamBlock;
    constexpr std::size_t kFirstOffset = kStreamBlock - crypto_secretbox_MACBYTES;
    std::vector<std::size_t> starts{0};
    const std::size_t partCount = sealedSize / kPartSize + 1;
    for (std::size_t k = 1; k < partCount; ++k) {
        const std::size_t start = (k * sealedSize / partCount - kFirstOffset) / kPeriod * kPeriod + kFirstOffset;
        if (start > starts.back()) starts.push_back(start);
    }
    starts.push_back(sealedSize);
    const std::size_t parts = starts.size() - 1;
    const auto partText = [&](std::size_t k) {
        const std::size_t from = starts[k] / 3 * 4;
        return encoded.subspan(from, k + 1 == parts ? encoded.size() - from : starts[k + 1] / 3 * 4 - from);
    };
    const auto partSealed = [&](std::size_t k) {
        const std::span<char> text = partText(k);
        return reinterpret_cast<std::uint8_t*>(text.data() + text.size() - (starts[k + 1] - starts[k]));
    };

    // A part's stream is computed by whichever thread claims it first; the tag's thread claims
    // those nobody has, so that it never waits for a part no thread is computing.
    enum : std::size_t { kFree, kClaimed, kCiphered };
    std::vector<std::atomic<std::size_t>> stream(parts);
    // The stream's first block: the tag's key, then what covers the message's first bytes.
    std::array<std::uint8_t, kStreamBlock> firstBlock{};
    const auto cipher = [&](std::size_t k) {
        std::size_t free = kFree;
        if (!stream[k].compare_exchange_strong(free, kClaimed)) return;
        std::uint8_t* sealed = partSealed(k);
        const std::size_t size = starts[k + 1] - starts[k];
        if (k > 0) {
            crypto_stream_xsalsa20_xor_ic(sealed, message.data() + starts[k] - crypto_secretbox_MACBYTES, size, nonce.data(),
                                          (starts[k] + crypto_secretbox_MACBYTES) / kStreamBlock, key.data());
        } else {
            std::memcpy(firstBlock.data() + kPolyKeySize, message.data(), kStreamBlock - kPolyKeySize);
            crypto_stream_xsalsa20_xor_ic(firstBlock.data(), firstBlock.data(), firstBlock.size(), nonce.data(), 0, key.data());
            std::uint8_t* ciphertext = sealed + crypto_secretbox_MACBYTES;
            std::memcpy(ciphertext, firstBlock.data() + kPolyKeySize, kStreamBlock - kPolyKeySize);
            crypto_stream_xsalsa20_xor_ic(ciphertext + (kStreamBlock - kPolyKeySize), message.data() + (kStreamBlock - kPolyKeySize),
                                          size - crypto_secretbox_MACBYTES - (kStreamBlock - kPolyKeySize), nonce.data(), 1,
                                          key.data());
        }
        stream[k] = kCiphered;
        stream[k].notify_all();
    };
    // How many parts the tag has read; parts + 1 once the tag is written at the start of the first.
    std::atomic<std::size_t> authenticated{0};
    const auto authenticate = [&] {
        crypto_onetimeauth_poly1305_state tag;
        for (std::size_t k = 0; k < parts; ++k) {
            cipher(k);
            for (std::size_t state = stream[k]; state != kCiphered;) state = awaitChange(stream[k], state);
            if (k == 0) {
                crypto_onetimeauth_poly1305_init(&tag, firstBlock.data());
                sodium_memzero(firstBlock.data(), firstBlock.size());
                crypto_onetimeauth_poly1305_update(&tag, partSealed(0) + crypto_secretbox_MACBYTES,
                                                   starts[1] - crypto_secretbox_MACBYTES);
            } else {
                crypto_onetimeauth_poly1305_update(&tag, partSealed(k), starts[k + 1] - starts[k]);
            }
            authenticated = k + 1;
            authenticated.notify_all();
        }
        crypto_onetimeauth_poly1305_final(&tag, partSealed(0));
        sodium_memzero(&tag, sizeof tag);
        authenticated = parts + 1;
        authenticated.notify_all();
    };
    // A part's Base64 writes over its ciphertext: only once the tag has read it (the first part's,
    // once the tag is in it).
    const auto encode = [&](std::size_t k) {
        const std::size_t needed = k == 0 ? parts + 1 : k + 1;
        for (std::size_t read = authenticated; read < needed;) read = awaitChange(authenticated, read);
        base64EncodeInPlace(partText(k), starts[k + 1] - starts[k]);
    };
    // Handed out in this order, the tag first: whoever waits, waits for a thread at work.
    parallelFor(1 + 2 * parts, 1, [&](std::size_t task, std::size_t) {
        if (task == 0) return authenticate();
        if (task <= parts) return cipher(task - 1);
        encode((task - parts) % parts);
    });
}

// The fields joined with "-", then the secret box of the message in Base64, all in one text: the
// box is sealed into the text's end and encoded over itself, so that a vault's megabytes take
// one buffer rather than a box, its Base64 and their join. `spareCapacity` more characters are
// reserved for the caller to append without moving the text. `text`'s content is replaced.
void sealIntoText(std::string& text, std::initializer_list<std::string_view> fields, std::span<const std::uint8_t> message,
                  std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> key, std::size_t spareCapacity = 0)
{
    const std::size_t sealedSize = crypto_secretbox_MACBYTES + message.size();
    const std::size_t encodedSize = (sealedSize + 2) / 3 * 4;
    std::size_t prefixSize = 0;
    for (std::string_view field : fields) prefixSize += field.size() + 1;
    text.clear();
    text.reserve(prefixSize + encodedSize + spareCapacity);
    for (std::string_view field : fields) {
        text += field;
        text += kSeparator;
    }
    text.resize(prefixSize + encodedSize);
    sealAndEncode(std::span<char>(text.data() + prefixSize, encodedSize), message, nonce, key);
}

std::string sealIntoText(std::initializer_list<std::string_view> fields, std::span<const std::uint8_t> message,
                         std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> key,
                         std::size_t spareCapacity = 0)
{
    std::string text;
    sealIntoText(text, fields, message, nonce, key, spareCapacity);
    return text;
}

// Strict UTF-8: no overlong form, surrogate or truncated sequence. The lenient reader answers
// U+FFFD for one malformed byte, so a well-formed U+FFFD is the one that spans three bytes.
bool isStrictUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of ASCII, most of a vault's JSON, eight bytes at a time.
        pos = endOfAsciiWords(text, pos);
        if (pos == text.size()) break;
        const std::size_t start = pos;
        if (readUtf8CodePoint(text, pos) == 0xFFFD && pos - start != 3) return false;
    }
    return true;
}

// A Base64 secret key in guarded memory; the decoded copy in ordinary memory is wiped.
GuardedBytes decodeSecretKey(std::string_view base64, std::size_t expected, const char* what)
{
    Bytes raw = base64Decode(base64);
    if (raw.size() != expected) {
        wipeSecret(raw);
        requireSize(raw, expected, what);
    }
    GuardedBytes key(raw);
    wipeSecret(raw);
    key.makeReadOnly();
    return key;
}

GuardedBytes guardedKey(std::span<const std::uint8_t> key)
{
    requireSize(key, crypto_secretbox_KEYBYTES, "A secret key");
    GuardedBytes guarded(key);
    guarded.makeReadOnly();
    return guarded;
}

int algorithmNamed(std::string_view name)
{
    return name == kArgon2i13 ? crypto_pwhash_ALG_ARGON2I13 : crypto_pwhash_ALG_ARGON2ID13;
}

std::uint64_t parseLimit(std::string_view field, const char* what)
{
    std::uint64_t value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || stop != end) {
        throw std::invalid_argument(std::string(what) + " is not a decimal integer");
    }
    return value;
}

std::uint64_t nonNegative(std::int64_t value, const char* what)
{
    if (value < 0) throw std::invalid_argument(std::string(what) + " is negative");
    return static_cast<std::uint64_t>(value);
}

GuardedBytes derivePasswordKey(std::span<const std::uint8_t> password,
                               std::span<const std::uint8_t> salt, std::uint64_t opsLimit,
                               std::uint64_t memLimit, int algorithm, std::size_t size)
{
    requireSize(salt, crypto_pwhash_SALTBYTES, "The password-hash salt");
    // Texts and servers name their own cost: one beyond every cost the app writes, with a wide
    // margin, would cost hours and gigabytes, so it is refused without being tried.
    if (opsLimit > kMaxPasswordHashPasses || memLimit > kMaxPasswordHashMemory) {
        throw std::invalid_argument("The password-hash cost is beyond what this app accepts");
    }
    GuardedBytes key(size);
    if (crypto_pwhash(key.data(), key.size(), reinterpret_cast<const char*>(password.data()),
                      password.size(), salt.data(), opsLimit, static_cast<std::size_t>(memLimit),
                      algorithm) != 0) {
        throw std::runtime_error("crypto_pwhash refused its limits or ran out of memory");
    }
    key.makeReadOnly();
    return key;
}

// The opened text, or nothing when the tag does not match.
std::optional<std::string> secretBoxOpen(std::span<const std::uint8_t> sealed,
                                         std::span<const std::uint8_t> nonce,
                                         std::span<const std::uint8_t> key)
{
    std::string opened(sealed.size() - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<std::uint8_t*>(opened.data()), sealed.data(),
                                   sealed.size(), nonce.data(), key.data()) != 0) {
        return std::nullopt;
    }
    return opened;
}

std::string authenticationTag(std::span<const std::uint8_t> message,
                              std::span<const std::uint8_t> key)
{
    std::array<std::uint8_t, crypto_auth_BYTES> tag{};
    crypto_auth(tag.data(), message.data(), message.size(), key.data());
    return base64Encode(tag);
}

// A copy of `text` in guarded memory; `text` is wiped.
std::shared_ptr<const GuardedBytes> takeSecret(std::string& text)
{
    auto guarded = std::make_shared<GuardedBytes>(asBytes(text));
    wipeSecret(text);
    guarded->makeReadOnly();
    return guarded;
}

std::string encryptWithPasswordNow(std::string message, const GuardedBytes& password,
                                   bool withChallenge, PasswordEncryptionOptions options)
{
    const std::uint64_t opsLimit = options.useWeakPasswordSettings
                                       ? crypto_pwhash_opslimit_sensitive()
                                       : crypto_pwhash_opslimit_interactive();
    const std::uint64_t memLimit = options.useWeakPasswordSettings
                                       ? crypto_pwhash_memlimit_moderate()
                                       : crypto_pwhash_memlimit_interactive();
    const Bytes salt = TessalyCryptographyV2::generateSecureRandomBytes(crypto_pwhash_SALTBYTES);
    const GuardedBytes key = derivePasswordKey(password.bytes(), salt, opsLimit, memLimit,
                                               crypto_pwhash_ALG_ARGON2ID13, kP003DerivedKeySize);

    const Bytes nonce = TessalyCryptographyV2::generateSecureRandomBytes(crypto_secretbox_NONCEBYTES);
    std::string challenge;
    std::string tag;
    if (withChallenge) {
        const Bytes challengeBytes = TessalyCryptographyV2::generateSecureRandomBytes(kChallengeSize);
        challenge = base64Encode(challengeBytes);
        tag = authenticationTag(challengeBytes,
                                key.bytes(crypto_secretbox_KEYBYTES, crypto_auth_KEYBYTES));
    }
    Bytes decoded;
    if (options.usesBase64Message) decoded = base64Decode(message);
    // A vault's content is sealed from its own text, without a copy.
    const std::span<const std::uint8_t> messageBytes = options.usesBase64Message ? std::span<const std::uint8_t>(decoded) : asBytes(message);
    std::string text = sealIntoText({kFormatP003, kArgon2id13, std::to_string(opsLimit), std::to_string(memLimit),
                                     base64Encode(salt), challenge, tag, base64Encode(nonce)},
                                    messageBytes, nonce, key.bytes(0, crypto_secretbox_KEYBYTES), options.spareCapacity);
    wipeSecret(decoded);
    wipeSecret(message);
    return text;
}

// Throws for a malformed text; a wrong password is a plain failed result. The message is written
// over `buffer` from its start, which then holds the message alone. `buffer` holds at least three
// quarters of the text's size and may be the text's own: each group of the sealed Base64 is read
// before its bytes are written, at or before its place, and every other field is read first.
DecryptionResult decryptWithPasswordInto(std::string_view text, std::string& buffer, const GuardedBytes& password,
                                         PasswordEncryptedDataFormat format)
{
    const std::vector<std::string_view> fields = splitFields(text);
    if (fields.size() < 9) {
        throw std::invalid_argument("A password-encrypted text has fewer than 9 fields");
    }
    const std::uint64_t opsLimit = parseLimit(fields[2], "The operations limit");
    const std::uint64_t memLimit = parseLimit(fields[3], "The memory limit");
    const int algorithm = algorithmNamed(fields[1]);
    const Bytes salt = base64Decode(fields[4]);
    const Bytes nonce = base64Decode(fields[7]);
    requireSize(nonce, crypto_secretbox_NONCEBYTES, "The nonce");
    const std::size_t sealedSize = base64DecodeTo(fields[8], buffer.data());
    if (sealedSize < crypto_secretbox_MACBYTES) {
        throw std::invalid_argument("The ciphertext is shorter than its authentication tag");
    }
    const std::size_t keySize = format == PasswordEncryptedDataFormat::p003 ? kP003DerivedKeySize
                                                                            : kP002DerivedKeySize;
    const GuardedBytes key = derivePasswordKey(password.bytes(), salt, opsLimit, memLimit, algorithm, keySize);
    auto* sealed = reinterpret_cast<std::uint8_t*>(buffer.data());
    if (crypto_secretbox_open_easy(sealed, sealed, sealedSize, nonce.data(),
                                   key.bytes(0, crypto_secretbox_KEYBYTES).data()) != 0) {
        return DecryptionResult::error();
    }
    const std::size_t openedSize = sealedSize - crypto_secretbox_MACBYTES;
    // What lies beyond the message held its ciphertext: wiped before the buffer is given back.
    sodium_memzero(buffer.data() + openedSize, buffer.size() - openedSize);
    buffer.resize(openedSize);
    if (!isStrictUtf8(buffer)) {
        wipeSecret(buffer);
        throw std::invalid_argument("The decrypted data is not UTF-8 text");
    }
    return DecryptionResult::success(std::move(buffer));
}

// The format a password-encrypted text names; an unknown one wipes the password and raises
// BadCryptoFormatException.
PasswordEncryptedDataFormat passwordFormatOf(std::string_view text, std::string& password)
{
    if (text.starts_with(kFormatP002)) return PasswordEncryptedDataFormat::deprecatedP002;
    if (text.starts_with(kFormatP003)) return PasswordEncryptedDataFormat::p003;
    wipeSecret(password);
    throw BadCryptoFormatException();
}

// A decryption on a worker; a malformed text is reported here rather than there, as the reporter
// belongs to this thread, and gives an error result.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
template <class Work>
QCoro::Task<DecryptionResult> decryptInBackground(Work work)
{
    try {
        auto running = runInBackground(std::move(work));
        co_return co_await std::move(running);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), kDecryptWithPasswordContext);
    }
    co_return DecryptionResult::error();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace

void TessalyCryptographyV2::init()
{
    if (g_initialised.load(std::memory_order_acquire)) return;
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    g_initialised.store(true, std::memory_order_release);
}

std::string TessalyCryptographyV2::encryptWithSecretKey(std::string_view message,
                                                        std::span<const std::uint8_t> key)
{
    requireInit();
    return encryptWithSecretKey(message, guardedKey(key));
}

std::string TessalyCryptographyV2::encryptWithSecretKey(std::string_view message,
                                                        const GuardedBytes& key)
{
    requireInit();
    requireSize(key.bytes(), crypto_secretbox_KEYBYTES, "A secret key");
    const Bytes nonce = generateSecureRandomBytes(crypto_secretbox_NONCEBYTES);
    return sealIntoText({kFormatK002, base64Encode(nonce)}, asBytes(message), nonce, key.bytes());
}

void TessalyCryptographyV2::encryptWithSecretKey(std::string_view message, std::span<const std::uint8_t> key,
                                                 std::string& text)
{
    requireInit();
    const GuardedBytes guarded = guardedKey(key);
    const Bytes nonce = generateSecureRandomBytes(crypto_secretbox_NONCEBYTES);
    sealIntoText(text, {kFormatK002, base64Encode(nonce)}, asBytes(message), nonce, guarded.bytes());
}

DecryptionResult TessalyCryptographyV2::decryptWithSecretKey(std::string_view text,
                                                             std::span<const std::uint8_t> key)
{
    requireInit();
    if (!text.starts_with(kFormatK002)) throw BadCryptoFormatException();
    return decryptWithSecretKey(text, guardedKey(key));
}

DecryptionResult TessalyCryptographyV2::decryptWithSecretKey(std::string_view text,
                                                             const GuardedBytes& key)
{
    requireInit();
    if (!text.starts_with(kFormatK002)) throw BadCryptoFormatException();
    requireSize(key.bytes(), crypto_secretbox_KEYBYTES, "A secret key");
    const std::vector<std::string_view> fields = splitFields(text);
    if (fields.size() < 3) return DecryptionResult::error();
    Bytes nonce;
    Bytes sealed;
    try {
        nonce = base64Decode(fields[1]);
        sealed = base64Decode(fields[2]);
    } catch (const FormatException&) {
        return DecryptionResult::error();
    }
    if (nonce.size() != crypto_secretbox_NONCEBYTES || sealed.size() < crypto_secretbox_MACBYTES) {
        return DecryptionResult::error();
    }
    std::optional<std::string> opened = secretBoxOpen(sealed, nonce, key.bytes());
    if (!opened) return DecryptionResult::error();
    if (!isStrictUtf8(*opened)) {
        wipeSecret(*opened);
        return DecryptionResult::error();
    }
    return DecryptionResult::success(std::move(*opened));
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::string> TessalyCryptographyV2::encryptWithPassword(
    std::string message, std::string password, bool withChallenge,
    PasswordEncryptionOptions options)
{
    requireInit();
    std::shared_ptr<const GuardedBytes> guarded = takeSecret(password);
    auto work = [message = std::move(message), guarded, withChallenge, options]() mutable {
        return encryptWithPasswordNow(std::move(message), *guarded, withChallenge, options);
    };
    auto running = runInBackground(std::move(work));
    co_return co_await std::move(running);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<DecryptionResult> TessalyCryptographyV2::decryptWithPassword(std::string text,
                                                                         std::string password)
{
    requireInit();
    const PasswordEncryptedDataFormat format = passwordFormatOf(text, password);
    std::shared_ptr<const GuardedBytes> guarded = takeSecret(password);
    // The text's own buffer becomes the decrypted text: a vault's content is decoded and opened
    // where it lies.
    auto work = [text = std::move(text), guarded, format]() mutable {
        const std::string_view sealed = text;
        return decryptWithPasswordInto(sealed, text, *guarded, format);
    };
    co_return co_await decryptInBackground(std::move(work));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<DecryptionResult> TessalyCryptographyV2::decryptWithPassword(std::string_view text,
                                                                         std::shared_ptr<const void> owner,
                                                                         std::string password)
{
    requireInit();
    const PasswordEncryptedDataFormat format = passwordFormatOf(text, password);
    std::shared_ptr<const GuardedBytes> guarded = takeSecret(password);
    // The buffer comes from this thread's heap, where the caller frees it once read: its memory
    // then holds what the caller builds from the text, rather than fresh pages. It is first
    // touched on the worker.
    std::string buffer;
    reserveInHugePages(buffer, text.size() / 4 * 3);
    auto work = [text, owner = std::move(owner), guarded, format, buffer = std::move(buffer)]() mutable {
        buffer.resize(text.size() / 4 * 3);
        return decryptWithPasswordInto(text, buffer, *guarded, format);
    };
    co_return co_await decryptInBackground(std::move(work));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::string> TessalyCryptographyV2::computePasswordChallengeResponse(
    std::string passwordChallenge, std::string passwordDerivationSalt,
    PasswordEncryptedDataFormat format, std::string derivationAlgorithm, std::int64_t cpuCost,
    std::int64_t memoryCost, std::string password)
{
    requireInit();
    std::shared_ptr<const GuardedBytes> guarded = takeSecret(password);
    auto work = [=] {
        const Bytes challenge = base64Decode(passwordChallenge);
        const Bytes salt = base64Decode(passwordDerivationSalt);
        const bool p003 = format == PasswordEncryptedDataFormat::p003;
        const GuardedBytes key = derivePasswordKey(
            guarded->bytes(), salt, nonNegative(cpuCost, "The CPU cost"),
            nonNegative(memoryCost, "The memory cost"), algorithmNamed(derivationAlgorithm),
            p003 ? kP003DerivedKeySize : kP002DerivedKeySize);
        return authenticationTag(
            challenge, p003 ? key.bytes(crypto_secretbox_KEYBYTES, crypto_auth_KEYBYTES)
                            : key.bytes(0, crypto_secretbox_KEYBYTES));
    };
    auto running = runInBackground(std::move(work));
    co_return co_await std::move(running);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

std::string TessalyCryptographyV2::signWithPrivateKey(std::string_view messageBase64,
                                                      std::string_view secretKeyBase64)
{
    requireInit();
    const Bytes message = base64Decode(messageBase64);
    const GuardedBytes secretKey =
        decodeSecretKey(secretKeyBase64, crypto_sign_SECRETKEYBYTES, "A signing secret key");
    Bytes signedMessage(crypto_sign_BYTES + message.size());
    unsigned long long signedSize = 0;
    crypto_sign(signedMessage.data(), &signedSize, message.data(), message.size(),
                secretKey.data());
    signedMessage.resize(signedSize);
    return base64Encode(signedMessage);
}

std::string TessalyCryptographyV2::signStringWithPrivateKey(std::string_view message,
                                                            std::string_view secretKeyBase64)
{
    requireInit();
    const GuardedBytes secretKey =
        decodeSecretKey(secretKeyBase64, crypto_sign_SECRETKEYBYTES, "A signing secret key");
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, asBytes(message).data(), message.size(),
                         secretKey.data());
    return base64Encode(signature);
}

bool TessalyCryptographyV2::verifyStringSignature(std::string_view message,
                                                  std::string_view signatureBase64,
                                                  std::string_view publicKeyBase64)
{
    requireInit();
    Bytes signature;
    Bytes publicKey;
    try {
        signature = base64Decode(signatureBase64);
        publicKey = base64Decode(publicKeyBase64);
    } catch (const FormatException&) {
        return false;
    }
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    return crypto_sign_verify_detached(signature.data(), asBytes(message).data(), message.size(),
                                       publicKey.data()) == 0;
}

std::string TessalyCryptographyV2::encryptWithPublicKey(std::string_view message,
                                                        std::string_view publicKeyBase64)
{
    requireInit();
    const Bytes publicKey = base64Decode(publicKeyBase64);
    requireSize(publicKey, crypto_box_PUBLICKEYBYTES, "A box public key");
    Bytes sealed(crypto_box_SEALBYTES + message.size());
    if (crypto_box_seal(sealed.data(), asBytes(message).data(), message.size(),
                        publicKey.data()) != 0) {
        throw std::runtime_error("crypto_box_seal failed");
    }
    return base64Encode(sealed);
}

std::string TessalyCryptographyV2::decryptWithPrivateKey(std::string_view sealedBoxBase64,
                                                         const Base64KeyPair& keyPair)
{
    requireInit();
    const Bytes sealed = base64Decode(sealedBoxBase64);
    const Bytes publicKey = base64Decode(keyPair.publicKey);
    requireSize(publicKey, crypto_box_PUBLICKEYBYTES, "A box public key");
    const GuardedBytes secretKey =
        decodeSecretKey(keyPair.privateKey, crypto_box_SECRETKEYBYTES, "A box secret key");
    if (sealed.size() < crypto_box_SEALBYTES) {
        throw std::runtime_error("The sealed box is shorter than its overhead");
    }
    std::string opened(sealed.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<std::uint8_t*>(opened.data()), sealed.data(),
                             sealed.size(), publicKey.data(), secretKey.data()) != 0) {
        throw std::runtime_error("The sealed box could not be opened");
    }
    if (!isStrictUtf8(opened)) {
        wipeSecret(opened);
        throw std::runtime_error("The sealed box does not hold UTF-8 text");
    }
    return opened;
}

bool TessalyCryptographyV2::verifyPrivateKey(std::string_view secretKeyBase64,
                                             std::string_view publicKeyBase64)
{
    requireInit();
    const Bytes publicKey = base64Decode(publicKeyBase64);
    requireSize(publicKey, crypto_box_PUBLICKEYBYTES, "A box public key");
    const GuardedBytes secretKey =
        decodeSecretKey(secretKeyBase64, crypto_box_SECRETKEYBYTES, "A box secret key");
    const Bytes probe = generateSecureRandomBytes(kPrivateKeyProbeSize);
    Bytes sealed(crypto_box_SEALBYTES + probe.size());
    if (crypto_box_seal(sealed.data(), probe.data(), probe.size(), publicKey.data()) != 0) {
        throw std::runtime_error("crypto_box_seal failed");
    }
    Bytes opened(probe.size());
    if (crypto_box_seal_open(opened.data(), sealed.data(), sealed.size(), publicKey.data(),
                             secretKey.data()) != 0) {
        throw std::runtime_error("The sealed box could not be opened");
    }
    return sodium_memcmp(opened.data(), probe.data(), probe.size()) == 0;
}

Base64KeyPair TessalyCryptographyV2::generateSigningKeyPair()
{
    requireInit();
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};
    GuardedBytes secretKey(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    return Base64KeyPair{base64Encode(publicKey), base64Encode(secretKey.bytes())};
}

Base64KeyPair TessalyCryptographyV2::generateEncryptionKeyPair()
{
    requireInit();
    std::array<std::uint8_t, crypto_box_PUBLICKEYBYTES> publicKey{};
    GuardedBytes secretKey(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(publicKey.data(), secretKey.data());
    return Base64KeyPair{base64Encode(publicKey), base64Encode(secretKey.bytes())};
}

std::string TessalyCryptographyV2::generateRandomSecretKey()
{
    Bytes key = generateSecretKeyForEncryption();
    std::string encoded = base64Encode(key);
    wipeSecret(key);
    return encoded;
}

Bytes TessalyCryptographyV2::generateSecretKeyForEncryption()
{
    return generateSecureRandomBytes(crypto_secretbox_KEYBYTES);
}

Bytes TessalyCryptographyV2::generateSecureRandomBytes(std::size_t count)
{
    requireInit();
    Bytes bytes(count);
    if (count > 0) randombytes_buf(bytes.data(), count);
    return bytes;
}

}  // namespace tessaly
