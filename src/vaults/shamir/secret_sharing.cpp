/*
 * Splits a secret text into share texts and rebuilds it from them, with GMP doing the field
 * arithmetic. create cuts the secret into 32-byte numbers, makes each the constant term of its own
 * polynomial, and writes one point (x, y) of each polynomial into a share. combine checks and
 * decodes the shares, computes each polynomial's value at x = 0 and joins these numbers back into
 * text. Both directions depend on the same chunk size, zero padding and order of values. The
 * object's one state is its source of random pieces, which combining does not use.
 */
#include "vaults/shamir/secret_sharing.h"

#include <algorithm>

#include <sodium.h>

#include "core/base64.h"
#include "core/utf8.h"

namespace tessaly {

namespace {

constexpr std::size_t kChunkBytes = 32;
// 32 bytes make 11 Base64 groups of 4 characters, the last one padded, hence 44. A share holds x
// and then y for a chunk, hence 88.
constexpr std::size_t kValueChars = 44;
constexpr std::size_t kShareChunkChars = 2 * kValueChars;
constexpr std::uint32_t kRandomPieceBound = 65536;
// Sixteen pieces of at most 5 digits give up to 80 digits, while the prime has 78, so
// randomFieldValue has to refuse some numbers.
constexpr int kRandomPiecesPerNumber = 16;

// 32 bytes, big-endian, zero-padded on the left, in URL-safe Base64.
std::string encodeShareValue(const mpz_class& value)
{
    std::vector<std::uint8_t> bytes(kChunkBytes, 0);
    std::size_t written = 0;
    // mpz_export writes just the significant bytes, at the front of the buffer, and the rotation
    // then moves the unused zeros before them: 258 is exported as 01 02 00 ... and ends as ... 00
    // 01 02. Zero writes nothing and stays 32 zero bytes. The value must fit in 32 bytes, as a
    // reduced field value does.
    mpz_export(bytes.data(), &written, 1, 1, 1, 0, value.get_mpz_t());
    std::rotate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(written), bytes.end());
    return base64UrlEncode(bytes);
}

mpz_class decodeShareValue(std::string_view text)
{
    const Bytes bytes = base64UrlDecode(text);
    mpz_class value;
    // Empty input leaves the number zero, which isValidShareBase64 refuses.
    if (!bytes.empty()) mpz_import(value.get_mpz_t(), bytes.size(), 1, 1, 1, 0, bytes.data());
    return value;
}

// U+FFFD can stand for bytes that could not be decoded, or be a character really present in the
// text. Comparing the bytes just read with its own encoding tells the two apart.
bool isWellFormedUtf8(std::string_view text)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (readUtf8CodePoint(text, pos) == U'\uFFFD' && text.substr(start, pos - start) != replacement) return false;
    }
    return true;
}

// mpz_mod gives a result from 0 to the prime minus 1 even for a negative number, where GMP's %
// operator keeps the sign: modulo 7, -3 becomes 4. combine needs this for its negated and
// subtracted x values.
mpz_class reduced(const mpz_class& value)
{
    mpz_class result;
    mpz_mod(result.get_mpz_t(), value.get_mpz_t(), SSS::prime().get_mpz_t());
    return result;
}

}  // namespace

SSS::SSS() : SSS([] { return randombytes_uniform(kRandomPieceBound); }) {}

SSS::SSS(RandomPiece random) : m_random(std::move(random)) {}

const mpz_class& SSS::prime()
{
    static const mpz_class p =
        mpz_class("115792089237316195423570985008687907853269984665640564039457584007913129639747");
    return p;
}

std::string SSS::genNumber()
{
    std::string digits;
    // Pieces are joined without padding: 12, 7 and 40 give 12740. The remainder keeps a caller's
    // own source within the range of a piece.
    for (int i = 0; i < kRandomPiecesPerNumber; ++i) digits += std::to_string(m_random() % kRandomPieceBound);
    return digits;
}

mpz_class SSS::randomFieldValue(std::vector<mpz_class>& used)
{
    while (true) {
        mpz_class candidate(genNumber(), 10);
        // A number outside the field is drawn again rather than reduced, and so is one already
        // used. A source given by the caller must therefore vary, or the loop does not end.
        if (candidate >= prime()) continue;
        if (std::find(used.begin(), used.end(), candidate) != used.end()) continue;
        used.push_back(candidate);
        return candidate;
    }
}

std::vector<std::string> SSS::create(std::int64_t minimum, std::int64_t shares, const std::string& secret)
{
    if (minimum < 1 || shares < 1) throw SecretSharingError("minimum or shares is invalid");
    if (shares < minimum) throw SecretSharingError("cannot require more shares then existing");
    if (secret.empty()) throw SecretSharingError("secret is NULL or empty");

    const std::vector<mpz_class> chunks = splitSecretToBigInt(secret);
    // Zero counts as used from the start: the point at x = 0 would hold the secret chunk itself,
    // and a zero leading coefficient would lower the number of shares needed.
    std::vector<mpz_class> used{mpz_class(0)};
    std::vector<std::vector<mpz_class>> polynomials;
    polynomials.reserve(chunks.size());
    for (const mpz_class& chunk : chunks) {
        // The chunk is the constant term, followed by minimum - 1 random coefficients. With a
        // minimum of 1 there are none, and y equals the chunk in each share.
        std::vector<mpz_class> coefficients{chunk};
        for (std::int64_t i = 1; i < minimum; ++i) coefficients.push_back(randomFieldValue(used));
        polynomials.push_back(std::move(coefficients));
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(shares));
    for (std::int64_t share = 0; share < shares; ++share) {
        std::string text;
        for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
            // x is new for each share and chunk, because combine divides by the differences
            // between the x values of one chunk.
            const mpz_class x = randomFieldValue(used);
            text += encodeShareValue(x);
            text += encodeShareValue(evaluatePolynomial(polynomials, chunk, x));
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// Lagrange interpolation at x = 0, chunk by chunk: each y is multiplied by the product of -xk /
// (xj - xk) over the other shares. For 5 + 2x and the points (1, 7) and (2, 9), the terms are 7 *
// -2 / -1 = 14 and 9 * -1 / 1 = -9, and their sum is 5.
std::string SSS::combine(const std::vector<std::string>& shares) const
{
    if (shares.empty()) throw SecretSharingError("shares is NULL or empty");
    const std::vector<DecodedShare> decoded = decodeShareBase64(shares);
    const std::size_t chunkCount = decoded.front().size();
    std::vector<mpz_class> secret;
    secret.reserve(chunkCount);
    for (std::size_t chunk = 0; chunk < chunkCount; ++chunk) {
        mpz_class sum = 0;
        for (std::size_t j = 0; j < decoded.size(); ++j) {
            const mpz_class& xj = decoded[j].at(chunk).first;
            mpz_class numerator = 1;
            mpz_class denominator = 1;
            for (std::size_t k = 0; k < decoded.size(); ++k) {
                if (k == j) continue;
                const mpz_class& xk = decoded[k].at(chunk).first;
                numerator = reduced(numerator * -xk);
                denominator = reduced(denominator * (xj - xk));
            }
            mpz_class inverse;
            // Division in the field is multiplication by the inverse. There is none when the
            // denominator is zero, which happens when two shares have the same x, such as one
            // share passed twice.
            if (mpz_invert(inverse.get_mpz_t(), denominator.get_mpz_t(), prime().get_mpz_t()) == 0) {
                throw SecretSharingError("Not invertible");
            }
            const mpz_class term = reduced(reduced(decoded[j][chunk].second * numerator) * inverse);
            sum = reduced(sum + term);
        }
        secret.push_back(std::move(sum));
    }
    return mergeBigIntToString(secret);
}

bool SSS::isValidShareBase64(const std::string& share)
{
    // Whole chunks are required: 176 characters pass, 132 do not, as the last x would lack its y.
    if (share.empty() || share.size() % kShareChunkChars != 0) return false;
    for (std::size_t at = 0; at < share.size(); at += kValueChars) {
        const mpz_class value = decodeShareValue(std::string_view(share).substr(at, kValueChars));
        if (value <= 0 || value >= prime()) return false;
    }
    return true;
}

std::vector<SSS::DecodedShare> SSS::decodeShareBase64(const std::vector<std::string>& shares)
{
    const std::size_t chunkCount = shares.empty() ? 0 : shares.front().size() / kShareChunkChars;
    std::vector<DecodedShare> decoded;
    decoded.reserve(shares.size());
    for (const std::string& share : shares) {
        if (!isValidShareBase64(share)) throw SecretSharingError("one of the shares is invalid");
        // The first share fixes the chunk count: a longer one gives only that many, a shorter
        // one cannot.
        if (share.size() / kShareChunkChars < chunkCount) throw SecretSharingError("one of the shares is invalid");
        DecodedShare pairs;
        const std::size_t chunks = chunkCount;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::string_view run = std::string_view(share).substr(chunk * kShareChunkChars, kShareChunkChars);
            pairs.emplace_back(decodeShareValue(run.substr(0, kValueChars)), decodeShareValue(run.substr(kValueChars)));
        }
        decoded.push_back(std::move(pairs));
    }
    return decoded;
}

std::vector<mpz_class> SSS::splitSecretToBigInt(const std::string& secret)
{
    const std::vector<std::uint8_t> bytes(secret.begin(), secret.end());
    const std::string hex = u8ToHex(bytes);
    constexpr std::size_t digitsPerChunk = 2 * kChunkBytes;
    std::vector<mpz_class> chunks;
    for (std::size_t at = 0; at < hex.size(); at += digitsPerChunk) {
        std::string piece = hex.substr(at, digitsPerChunk);
        // The last piece is filled on the right, so its bytes keep their place: a 40-byte secret
        // gives 64 and 16 digits, and the second piece gets 48 zeros. trimRightDoubledZero takes
        // them off after combining.
        piece.resize(digitsPerChunk, '0');
        chunks.emplace_back(piece, 16);
    }
    return chunks;
}

std::string SSS::mergeBigIntToString(const std::vector<mpz_class>& chunks)
{
    std::string hex;
    for (const mpz_class& chunk : chunks) {
        std::string digits = chunk.get_str(16);
        // get_str drops leading zeros. Without putting them back, a chunk of 63 digits would shift
        // all the bytes after it by half a byte.
        if (digits.size() < 2 * kChunkBytes) digits.insert(0, 2 * kChunkBytes - digits.size(), '0');
        hex += digits;
    }
    const std::vector<std::uint8_t> bytes = hexToBytes(trimRightDoubledZero(std::move(hex)));
    std::string text(bytes.begin(), bytes.end());
    if (!isWellFormedUtf8(text)) throw SecretSharingError("Invalid UTF-8 in the combined secret");
    return text;
}

mpz_class SSS::evaluatePolynomial(const std::vector<std::vector<mpz_class>>& polynomials, std::size_t chunk,
                                  const mpz_class& x)
{
    const std::vector<mpz_class>& coefficients = polynomials.at(chunk);
    mpz_class value = coefficients.back();
    // For coefficients 5, 2, 3 and x = 2 the value goes 3, then 3 * 2 + 2 = 8, then 8 * 2 + 5 =
    // 21. The decrement inside the condition lets the unsigned index reach 0 and stop; a single
    // coefficient is returned as it is.
    for (std::size_t i = coefficients.size() - 1; i-- > 0;) value = reduced(value * x + coefficients[i]);
    return value;
}

std::vector<std::uint8_t> SSS::hexToU8(std::string hex)
{
    // hexToBytes pairs digits from the left and ignores an unpaired last one, so an odd text gets
    // its zero in front: abc is read as 0a bc.
    if (hex.size() % 2 != 0) hex.insert(0, 1, '0');
    return hexToBytes(hex);
}

std::string SSS::u8ToHex(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

std::vector<std::uint8_t> SSS::hexToBytes(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    }
    return bytes;
}

// Removes whole zero bytes from the end of an even-length text and keeps at least one byte: 610000
// becomes 61, and 0000 becomes 00.
std::string SSS::trimRightDoubledZero(std::string hex)
{
    while (hex.ends_with("00") && hex.size() - 1 > 2) hex.resize(hex.size() - 2);
    return hex;
}

}  // namespace tessaly
