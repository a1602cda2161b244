/*
 * Exercises encryption of a message under a password, from the layout of a new text to the ways in
 * which opening one can fail. Most tests go through decrypt(), which runs the task to its end with
 * runTask and, by the chosen Way, hands over a string or a view into read-only pages together with
 * their owner. Texts are taken apart and altered by field number: 0 prefix, 1 algorithm, 2 and 3
 * limits, 4 salt, 5 challenge, 6 its tag, 7 nonce, 8 ciphertext. Failures come in three kinds kept
 * apart here: a quiet error result, an error result with one report, and an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include <optional>
#include <string>
#include <vector>

#include <QTimer>
#include <sodium.h>

#include "core/base64.h"
#include "core/unimplemented_error.h"
#include "crypto_test_support.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/password_text_reference.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::CryptoTest;
using testing::fixtureField;
using testing::fieldStart;
using testing::fixtureText;
using testing::runTask;
using testing::textField;
using testing::withAlteredField;
using testing::withField;
using Crypto = TessalyCryptographyV2;
using ::testing::HasSubstr;
using ::testing::Not;

// Inherits the suite set-up that calls TessalyCryptographyV2::init() once, before the first of
// these tests runs.
class PasswordEncryption : public CryptoTest {};

// A copy of a text in memory that faults when written, as a mapped file does.
class ReadOnlyText {
public:
    explicit ReadOnlyText(const std::string& text) : m_size(text.size())
    {
        // One block more than the whole ones, so that the length is not zero, which mmap refuses:
        // an empty text gets 4096 bytes, one of 4095 also 4096, one of 4096 gets 8192.
        m_room = (text.size() / 4096 + 1) * 4096;
        m_data = ::mmap(nullptr, m_room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Thrown from the constructor, so the destructor does not run and munmap does not see
        // MAP_FAILED.
        if (m_data == MAP_FAILED) throw std::runtime_error("no memory");
        // The copy has to precede mprotect, since from then on a write to these pages faults.
        std::memcpy(m_data, text.data(), text.size());
        ::mprotect(m_data, m_room, PROT_READ);
    }
    ~ReadOnlyText() { ::munmap(m_data, m_room); }
    // A copy would hold the same address and unmap it a second time.
    ReadOnlyText(const ReadOnlyText&) = delete;
    ReadOnlyText& operator=(const ReadOnlyText&) = delete;
    // Covers the text alone, without the zero bytes that fill the rest of the room. The view
    // dangles once this object is destroyed.
    std::string_view text() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    void* m_data;
    std::size_t m_size;
    // Length of the mapping, kept because munmap needs it and m_size is smaller.
    std::size_t m_room;
};

// The text given to the decryption as its own buffer, or read where it lies in memory that its
// owner keeps alive until the decryption ends.
enum class Way { ownBuffer, readOnlyMemory };
constexpr Way kWays[] = {Way::ownBuffer, Way::readOnlyMemory};

// Runs the decryption to its end and returns its result. Exceptions pass through to the caller,
// which the unknown prefix test relies on.
DecryptionResult decrypt(const std::string& text, const std::string& password, Way way = Way::ownBuffer)
{
    if (way == Way::ownBuffer) return runTask(Crypto::decryptWithPassword(text, password));
    auto memory = std::make_shared<ReadOnlyText>(text);
    DecryptionResult result = runTask(Crypto::decryptWithPassword(memory->text(), memory, password));
    // The local pointer must be the one reference left; a count of 2 would mean that something
    // still holds the memory after the result is there. Not reached when the decryption throws.
    EXPECT_EQ(memory.use_count(), 1) << "the owner is let go once the decryption ends";
    return result;
}

// Takes salt, challenge, algorithm and limits from the text, but the format from the caller. The
// prefix in field 0 is not looked at, so a test can ask for the answer under the other format.
std::string challengeResponse(const std::string& text, PasswordEncryptedDataFormat format,
                              const std::string& password)
{
    return runTask(Crypto::computePasswordChallengeResponse(
        textField(text, 5), textField(text, 4), format, textField(text, 1),
        std::stoll(textField(text, 2)), std::stoll(textField(text, 3)), password));
}

TEST_F(PasswordEncryption, WritesNineFieldsWithTheChallengeAndItsTag)
{
    // The second letter takes two bytes in UTF-8, so the password has more bytes than characters.
    const std::string password = "pässword";
    const std::string text =
        runTask(Crypto::encryptWithPassword("secret-data", password, /*withChallenge=*/true));

    // Stops the test on a wrong count, because textField would mislead then: a separator that is
    // not found gives npos + 1, which is 0, and the search starts again at the front of the text.
    ASSERT_EQ(std::count(text.begin(), text.end(), '-'), 8);
    EXPECT_EQ(textField(text, 0), "formatP003");
    EXPECT_EQ(textField(text, 1), "argon2id13");
    EXPECT_EQ(textField(text, 2), std::to_string(crypto_pwhash_opslimit_interactive()));
    EXPECT_EQ(textField(text, 3), std::to_string(crypto_pwhash_memlimit_interactive()));
    EXPECT_EQ(base64Decode(textField(text, 4)).size(), 16u);
    EXPECT_EQ(base64Decode(textField(text, 5)).size(), 16u);
    EXPECT_EQ(base64Decode(textField(text, 6)).size(), 32u);
    EXPECT_EQ(base64Decode(textField(text, 7)).size(), 24u);
    // The sealed bytes are the message and a 16-byte tag: 11 + 16 = 27 here.
    EXPECT_EQ(base64Decode(textField(text, 8)).size(), std::string("secret-data").size() + 16);

    EXPECT_EQ(decrypt(text, password), DecryptionResult::success("secret-data"));
    // What an organisation server checks: the answer computed from the text's own parameters.
    EXPECT_EQ(challengeResponse(text, PasswordEncryptedDataFormat::p003, password),
              textField(text, 6));
}

TEST_F(PasswordEncryption, LeavesBothChallengeFieldsEmptyWithoutChallenge)
{
    const std::string message = fixtureText("message");
    const std::string text = runTask(Crypto::encryptWithPassword(message, "pw", false));
    EXPECT_EQ(std::count(text.begin(), text.end(), '-'), 8);
    EXPECT_EQ(textField(text, 5), "");
    EXPECT_EQ(textField(text, 6), "");
    // Two empty fields between salt and nonce leave three separators in a row, so the later fields
    // keep their numbers with or without a challenge.
    EXPECT_THAT(text, HasSubstr(textField(text, 4) + "---" + textField(text, 7)));
    EXPECT_EQ(decrypt(text, "pw"), DecryptionResult::success(message));
}

TEST_F(PasswordEncryption, ReadsTextsMadeByPyNaCl)
{
    const std::string message = fixtureText("message");
    const std::string password = fixtureText("password");
    // Argon2i only for "argon2i13"; any other algorithm name means Argon2id.
    for (const char* key : {"formatP003WithChallenge", "formatP003WithoutChallenge",
                            "formatP003Argon2i", "formatP003OtherAlgorithmName", "formatP002",
                            "formatP002Argon2i"}) {
        for (const Way way : kWays) {
            EXPECT_EQ(decrypt(fixtureField(key, "text"), password, way), DecryptionResult::success(message))
                << key << " " << static_cast<int>(way);
        }
    }
}

TEST_F(PasswordEncryption, AnswersPasswordChallengesLikePyNaCl)
{
    const std::string password = fixtureText("password");
    // formatP003 authenticates with the second half of the derived key, formatP002 with the first.
    EXPECT_EQ(challengeResponse(fixtureField("formatP003WithChallenge", "text"),
                                PasswordEncryptedDataFormat::p003, password),
              fixtureField("formatP003WithChallenge", "response"));
    EXPECT_EQ(challengeResponse(fixtureField("formatP002", "text"),
                                PasswordEncryptedDataFormat::deprecatedP002, password),
              fixtureField("formatP002", "response"));
    // Same text and password, only the format argument differs, so an answer equal to the
    // fixture's would mean that the argument has no effect on the key half used.
    EXPECT_NE(challengeResponse(fixtureField("formatP002", "text"),
                                PasswordEncryptedDataFormat::p003, password),
              fixtureField("formatP002", "response"));
}

// Every Base64 padding of the sealed bytes and a vault-sized message; the room asked for after
// the text is there and changes nothing in it.
TEST_F(PasswordEncryption, TextsOpenWithLibsodiumAloneAndKeepTheRoomAskedFor)
{
    std::string large(1'000'001, '\0');
    // Bytes 32 to 121, all printable ASCII, so the message stays valid UTF-8.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(' ' + i % 90);
    // One two-byte character at the very end, which makes 1,000,003 bytes.
    large += "\xC3\xA9";
    // With the 16-byte tag these sizes leave remainders 1, 2, 0, 1 and 2 when divided by three,
    // which covers two, one and no padding characters.
    for (const std::string& message : {std::string(), std::string("a"), std::string("ab"), std::string("abc"), large}) {
        SCOPED_TRACE(message.size());
        for (std::size_t spare : {0u, 137u}) {
            PasswordEncryptionOptions options;
            options.spareCapacity = spare;
            const std::string text = runTask(Crypto::encryptWithPassword(message, "pw", false, options));
            EXPECT_GE(text.capacity(), text.size() + spare);
            // Length of padded Base64, worked out in whole groups of three bytes: an empty message
            // seals to 16 bytes and 18 / 3 * 4 = 24 characters, "abc" to 19 bytes and 21 / 3 * 4 =
            // 28. The last field runs to the end of the text, so spare room counted into the size
            // would show here.
            EXPECT_EQ(text.size() - fieldStart(text, 8), (message.size() + 16 + 2) / 3 * 4);
            EXPECT_EQ(testing::openPasswordText(text, "pw"), message);
        }
    }
}

TEST_F(PasswordEncryption, RaisesChallengeFailures)
{
    const std::string text = fixtureField("formatP003WithChallenge", "text");
    // The task is made outside EXPECT_THROW and run inside it, here and below: the error has to
    // come from running the task, not from the call that creates it. This salt decodes to four
    // bytes instead of sixteen.
    auto badSalt = Crypto::computePasswordChallengeResponse(
        textField(text, 5), "c2FsdA==", PasswordEncryptedDataFormat::p003, "argon2id13", 2,
        67108864, "pw");
    EXPECT_THROW(runTask(std::move(badSalt)), std::invalid_argument);
    auto negativeCost = Crypto::computePasswordChallengeResponse(
        textField(text, 5), textField(text, 4), PasswordEncryptedDataFormat::p003, "argon2id13",
        -1, 67108864, "pw");
    EXPECT_THROW(runTask(std::move(negativeCost)), std::invalid_argument);
    // Both numbers fit the 64-bit parameters, so they arrive unchanged and it is their size that
    // has to be refused.
    auto hugeCost = Crypto::computePasswordChallengeResponse(
        textField(text, 5), textField(text, 4), PasswordEncryptedDataFormat::p003, "argon2id13",
        4294967295, 4398046510080, "pw");
    EXPECT_THROW(runTask(std::move(hugeCost)), std::invalid_argument);
    // Salt and limits are good here, so the challenge alone is at fault, and the error is a
    // FormatException rather than an invalid_argument.
    auto badBase64 = Crypto::computePasswordChallengeResponse(
        "%%%", textField(text, 4), PasswordEncryptedDataFormat::p003, "argon2id13", 2, 67108864,
        "pw");
    EXPECT_THROW(runTask(std::move(badBase64)), FormatException);
}

TEST_F(PasswordEncryption, FailsSilentlyForAWrongPasswordOrAlteredData)
{
    testing::ScopedRecordingReporter reporter;
    const std::string text = fixtureField("formatP003WithoutChallenge", "text");
    const std::string password = fixtureText("password");
    for (const Way way : kWays) {
        EXPECT_EQ(decrypt(text, password + "x", way), DecryptionResult::error());
        EXPECT_EQ(decrypt(text, "", way), DecryptionResult::error());
        // An altered field still decodes to as many bytes as before, so the text stays well
        // formed. Another salt derives another key, and another nonce or ciphertext no longer
        // matches the tag.
        for (std::size_t field : {4, 7, 8}) {  // salt, nonce, ciphertext
            EXPECT_EQ(decrypt(withAlteredField(text, field), password, way), DecryptionResult::error())
                << "field " << field;
        }
    }
    // Looked at after all ten failures, five for each way: a wrong password is an ordinary event
    // and must not fill the error reports.
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(PasswordEncryption, ReportsMalformedTextsOnceAndFailsSoftly)
{
    const std::string text = fixtureField("formatP003WithoutChallenge", "text");
    const std::string password = fixtureText("password");
    // Cut at the last separator, which drops the ciphertext and leaves fields 0 to 7.
    const std::string eightFields = text.substr(0, text.rfind('-'));
    std::string badLimit = text;
    // The first "-2-" is the field with the number of passes. A fixture made with another number
    // would make replace throw std::out_of_range, so the two belong together.
    badLimit.replace(badLimit.find("-2-"), 3, "-two-");
    // Each row spoils a good text in one respect and keeps the rest, so the failure can be traced
    // to its name. "AAAA" is valid Base64 but gives three bytes, not the sixteen of a salt;
    // 1073741825 is one byte more than 1 GiB.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"prefix only", "formatP003"},
        {"eight fields", eightFields},
        {"limit not an integer", badLimit},
        {"bad Base64 salt", "formatP003-argon2id13-2-8388608-%%%%---" + textField(text, 7) + "-" +
                                textField(text, 8)},
        {"salt of the wrong size", "formatP003-argon2id13-2-8388608-AAAA---" +
                                       textField(text, 7) + "-" + textField(text, 8)},
        {"limit refused by libsodium", "formatP003-argon2id13-0-8388608-" + textField(text, 4) +
                                           "---" + textField(text, 7) + "-" +
                                           textField(text, 8)},
        {"not UTF-8 inside", fixtureField("formatP003NotUtf8", "text")},
        // Costs a text may name but no version writes: tried, they would take hours.
        {"libsodium's largest number of passes", withField(text, 2, "4294967295")},
        {"more passes than accepted", withField(text, 2, "17")},
        {"more memory than accepted", withField(text, 3, "1073741825")},
        {"formatP002 with libsodium's largest cost",
         withField(withField(fixtureField("formatP002", "text"), 2, "4294967295"), 3,
                   "4398046510080")},
    };
    for (const auto& c : cases) {
        for (const Way way : kWays) {
            // A new reporter for each text and way, so the count below starts at zero each time.
            testing::ScopedRecordingReporter reporter;
            EXPECT_EQ(decrypt(c.text, password, way), DecryptionResult::error()) << c.name;
            // Has to be an ASSERT: the next lines read reports[0].
            ASSERT_EQ(reporter->reports.size(), 1u) << c.name;
            EXPECT_EQ(reporter->reports[0].context, "TessalyCryptographyV2.decryptWithPassword");
            EXPECT_THAT(reporter->reports[0].message, Not(HasSubstr(password))) << c.name;
        }
    }
}

// A vault's content: megabytes, opened in big buffers, its text either decoded over itself or read
// where it lies.
TEST_F(PasswordEncryption, OpensAMessageOfMegabytesEitherWay)
{
    std::string message((5u << 20) + 1, '\0');
    // The step of 31 walks through the alphabet (i = 1 gives 'f') and i / 977 shifts it now and
    // then, so the text does not simply repeat every 26 letters and a misplaced block would show.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + (i * 31 + i / 977) % 26);
    const std::string text = runTask(Crypto::encryptWithPassword(message, "pw", false));
    for (const Way way : kWays) {
        const DecryptionResult opened = decrypt(text, "pw", way);
        // Guards the dereference below, which has no value to read after a failed decryption.
        ASSERT_TRUE(opened.value.has_value()) << static_cast<int>(way);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
        EXPECT_TRUE(*opened.value == message) << static_cast<int>(way);
    }
}

TEST_F(PasswordEncryption, RaisesForAnUnknownPrefix)
{
    const std::string k002 = fixtureText("formatK002");
    // A text of the secret key format, an unknown version and an empty text: without a known
    // prefix the caller gets an exception instead of an error result, and nothing is reported.
    for (const std::string& text : {k002, std::string("formatP001-x"), std::string()}) {
        for (const Way way : kWays) {
            testing::ScopedRecordingReporter reporter;
            EXPECT_THROW(decrypt(text, "pw", way), BadCryptoFormatException);
            EXPECT_TRUE(reporter->reports.empty());
        }
    }
}

TEST_F(PasswordEncryption, EncryptsTheDecodedBytesOfABase64Message)
{
    // Binary data: it round-trips only as far as it is UTF-8.
    const std::string binary = base64Encode(Bytes{0xff, 0x00, 0x41});
    const std::string binaryText = runTask(
        Crypto::encryptWithPassword(binary, "123456", false, {.usesBase64Message = true}));
    // Three decoded bytes and the tag make 19; sealing the four Base64 characters themselves would
    // make 20.
    EXPECT_EQ(base64Decode(textField(binaryText, 8)).size(), 3u + 16);
    testing::ScopedRecordingReporter reporter;
    // The password is right, but 0xff cannot occur in UTF-8, so the opened bytes are no text and
    // the failure is reported once.
    EXPECT_EQ(decrypt(binaryText, "123456"), DecryptionResult::error());
    EXPECT_EQ(reporter->reports.size(), 1u);

    auto bad = Crypto::encryptWithPassword("not base64!", "123456", false,
                                           {.usesBase64Message = true});
    EXPECT_THROW(runTask(std::move(bad)), FormatException);
}

// The browser extension set-up: four passes over 256 MiB, so this is the one slow test.
TEST_F(PasswordEncryption, WritesTheWeakPasswordLimitsIntoTheText)
{
    const std::string channelKey = base64Encode(std::string_view("channel key as text"));
    const std::string text = runTask(
        Crypto::encryptWithPassword(channelKey, "123456", false,
                                    {.useWeakPasswordSettings = true, .usesBase64Message = true}),
        std::chrono::seconds(60));
    // The two limits come from different libsodium presets, passes from the sensitive one and
    // memory from the moderate one.
    EXPECT_EQ(textField(text, 2), std::to_string(crypto_pwhash_opslimit_sensitive()));
    EXPECT_EQ(textField(text, 3), std::to_string(crypto_pwhash_memlimit_moderate()));
    // Calls runTask directly because decrypt() has no way to pass the longer time limit.
    EXPECT_EQ(runTask(Crypto::decryptWithPassword(text, "123456"), std::chrono::seconds(60)),
              DecryptionResult::success("channel key as text"));
}

TEST_F(PasswordEncryption, KeepsTheEventLoopRunningWhileHashing)
{
    int ticksWhileRunning = 0;
    bool finished = false;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks after the encryption has ended do not count, or a late burst could hide a blocked
        // loop.
        if (!finished) ++ticksWhileRunning;
    });
    timer.start();
    // The coroutine reaches its captures through this lambda object, so the lambda needs a name
    // and has to live until runTask returns.
    auto encrypt = [&]() -> QCoro::Task<std::string> {
        std::string text = co_await Crypto::encryptWithPassword("m", "pw", true);
        finished = true;
        co_return text;
    };
    const std::string text = runTask(encrypt());
    EXPECT_TRUE(text.starts_with("formatP003-"));
    // A hash on this thread would let no tick through before it ends.
    EXPECT_GE(ticksWhileRunning, 3);
}

// A plain TEST without the libsodium set-up, as only a prefix is read.
TEST(PasswordEncryptedDataFormat, ReadsTheFormatAtTheStartOfAText)
{
    EXPECT_EQ(XPasswordEncryptedDataFormat::fromString("formatP002"),
              PasswordEncryptedDataFormat::deprecatedP002);
    EXPECT_EQ(XPasswordEncryptedDataFormat::fromString("formatP003-argon2id13-..."),
              PasswordEncryptedDataFormat::p003);
    // Nothing at all, a prefix one character short, another family, and a leading space, which is
    // not skipped.
    for (const char* text : {"", "formatP00", "formatK002", " formatP003"}) {
        // A try block instead of EXPECT_THROW, so that the message can be compared as well.
        // ADD_FAILURE is reached only when nothing was thrown.
        try {
            XPasswordEncryptedDataFormat::fromString(text);
            ADD_FAILURE() << text;
        } catch (const UnimplementedError& error) {
            EXPECT_STREQ(error.what(), "Unknown format in XPasswordEncryptionDataFormat.fromString");
        }
    }
}

}  // namespace
}  // namespace tessaly
