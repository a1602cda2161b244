#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>

// Shamir's secret sharing over the field of 2^256 - 189, one polynomial per 32-byte chunk of
// the secret. Share texts travel to other users' devices: their format and arithmetic are fixed.

namespace tessaly {

// A refused input; the text says which.
class SecretSharingError : public std::runtime_error {
public:
    explicit SecretSharingError(const std::string& message) : std::runtime_error(message) {}
};

class SSS {
public:
    // A uniform integer in 0 .. 65535.
    using RandomPiece = std::function<std::uint32_t()>;
    // One (x, y) per chunk.
    using DecodedShare = std::vector<std::pair<mpz_class, mpz_class>>;

    // libsodium's random numbers.
    SSS();
    // A given source, for reproducible splits.
    explicit SSS(RandomPiece random);

    static const mpz_class& prime();

    // `shares` share texts of 88 characters per chunk; any `minimum` of them rebuild the secret.
    std::vector<std::string> create(std::int64_t minimum, std::int64_t shares, const std::string& secret);
    // Nothing tells too few shares or shares of different splits: they give another text or fail
    // as UTF-8.
    std::string combine(const std::vector<std::string>& shares) const;

    // A share text with invalid Base64 characters raises the decoder's error.
    static bool isValidShareBase64(const std::string& share);
    static std::vector<DecodedShare> decodeShareBase64(const std::vector<std::string>& shares);
    static std::vector<mpz_class> splitSecretToBigInt(const std::string& secret);
    static std::string mergeBigIntToString(const std::vector<mpz_class>& chunks);
    // Horner's rule over the chunk's coefficients, lowest first.
    static mpz_class evaluatePolynomial(const std::vector<std::vector<mpz_class>>& polynomials,
                                        std::size_t chunk, const mpz_class& x);
    // Sixteen random pieces written in decimal one after the other.
    std::string genNumber();

    static std::vector<std::uint8_t> hexToU8(std::string hex);
    static std::string u8ToHex(const std::vector<std::uint8_t>& bytes);
    static std::vector<std::uint8_t> hexToBytes(const std::string& hex);
    static std::string trimRightDoubledZero(std::string hex);

private:
    // A field value not yet in `used`, which it joins.
    mpz_class randomFieldValue(std::vector<mpz_class>& used);

    RandomPiece m_random;
};

}  // namespace tessaly
