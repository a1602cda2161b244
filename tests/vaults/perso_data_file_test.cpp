// The personal vault's data file read and written by a reader and a writer of its format alone.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "model/perso/perso_content_reader.h"
#include "model/events/tessaly_event.h"
#include "platform/files/perso_vault_persistor.h"
#include "support/password_text_reference.h"
#include "support/run_task.h"
#include "tests/model/events/event_fixtures.h"
#include "tests/model/perso/content_tree_text.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

// Checks the personal vault's file format from both sides. One test has a vault write its file and
// opens it with the support reader; the other two seal a content text with the support writer,
// store it as vault 3 and unlock a new orchestrator on it. Both sides meet in contentTreeText, the
// plain text that is sealed under this password. The file is that sealed text, a newline, then the
// encrypted master password backup.
constexpr const char* kPassword = "Rk2-a \"quoted\" password";

// Every kind, in the list and in the queue, and texts that need escapes.
void addEvents(RawPersoVaultContent& content)
{
    // The fixtures are copied so that one more text can join them: its name holds an escaped
    // quote, tab, backslash, control character, accented letter and surrogate pair.
    std::vector<std::string> texts(eventFixtures().begin(), eventFixtures().end());
    texts.push_back(R"({"elId":"1_\"9\"","name":"tab\there \\ \u0001 caf\u00e9 \ud83d\ude00","parentID":"0_0","T":"createFolder"})");
    // Indices run from 100 upwards, one per text, and insert_or_assign replaces an event already
    // at such an index.
    std::int64_t index = 100;
    for (const std::string& text : texts) {
        const TessalyEvent event = TessalyEvent::fromJsonSafe(json::parseObject(text));
        content.eventList.insert_or_assign(index++, event);
        content.eventQueue.push_back(event);
    }
}

class PersoDataFile : public PersoVaultTest {};

TEST_F(PersoDataFile, AWrittenFileOpensWithAReaderOfTheFormat)
{
    const auto vault = createVault(0, "Personal", false);
    setMasterPassword(*vault, kPassword);
    // This changes the content in memory only, so _persist must run before the file is read.
    addEvents(PersoVaultOrchestratorTestAccess::mutableContent(*vault));
    runTask(vault->_persist());

    const std::string file = dataFile(0);
    const std::size_t lineEnd = file.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    // The backup must be the whole rest of the file: even a trailing newline would fail here.
    EXPECT_EQ(file.substr(lineEnd + 1), PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*vault));
    EXPECT_EQ(openPasswordText(file.substr(0, lineEnd), kPassword), contentTreeText(*contentOf(*vault)));
}

TEST_F(PersoDataFile, AFileWrittenByAWriterOfTheFormatOpensWithItsContent)
{
    const auto created = createVault(0, "Personal", false);
    // A copy, so the events added below never reach the created vault, which only supplies a valid
    // starting content.
    RawPersoVaultContent content = *contentOf(*created);
    for (const char* text :
         {R"({"elId":"1_\"9\"","name":"tab\there \\ \u0001 caf\u00e9 \ud83d\ude00","parentID":"0_0","T":"createFolder"})",
          R"({"T":"fromANewerVersion","x":[1.5,{"y":null}]})"}) {
        content.eventQueue.push_back(TessalyEvent::fromJsonSafe(json::parseObject(text)));
    }
    const std::string backup = "formatK002-backup-line";
    runTask(PersoVaultPersistor::write(3, sealPasswordText(contentTreeText(content), kPassword) + "\n" + backup));

    const auto vault = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{3, "Written apart"});
    runTask(vault->authWithPassword(kPassword));
    // Stops the test if the password did not open the file, before the content is dereferenced.
    ASSERT_TRUE(vault->isUnlocked());
    EXPECT_EQ(contentOf(*vault)->eventsInLogOrder(), content.eventsInLogOrder());
    EXPECT_EQ(contentOf(*vault)->metadata, content.metadata);
    EXPECT_EQ(PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*vault), backup);
}

// Many times the size of one part of the text that threads read at once, with names that look
// like the place between two entries.
TEST_F(PersoDataFile, ALargeVaultOpensWithItsWholeContent)
{
    const auto created = createVault(0, "Personal", false);
    RawPersoVaultContent content = *contentOf(*created);
    for (std::int64_t index = 1; index <= 4000; ++index) {
        const std::string id = "1_" + std::to_string(index);
        // At index 50 the JSON name reads },\"51\":{ and decodes to },"51":{, which resembles the
        // end of one entry and the start of entry 51. Splitting the text there would break the
        // event.
        const std::string name = index % 50 == 0 ? R"(},\")" + std::to_string(index + 1) + R"(\":{)" : "Name " + id;
        const std::string text =
            index % 10 == 1
                ? R"({"elId":")" + id + R"(","name":")" + name + R"(","parentID":"0_0","T":"createFolder"})"
                : R"({"elId":")" + id + R"(","name":")" + name + R"(","urls":["https://)" + id +
                      R"(.example"],"login":"me","pwd":"pw-)" + id + R"(","note":null,"parentID":"0_0",)"
                      R"("date":"2024-03-05T14:07:09.000Z","T":"createInternetAccount"})";
        content.eventList.insert_or_assign(index, TessalyEvent::fromJsonSafe(json::parseObject(text)));
    }
    const std::string text = contentTreeText(content);
    // Guards the test's purpose: a text of few parts would no longer exercise the joining of
    // parts.
    ASSERT_GT(text.size(), 8 * detail::kContentPartBytes);
    runTask(PersoVaultPersistor::write(3, sealPasswordText(text, kPassword) + "\nformatK002-backup-line"));

    const auto vault = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{3, "Large"});
    runTask(vault->authWithPassword(kPassword));
    ASSERT_TRUE(vault->isUnlocked());
    EXPECT_EQ(contentOf(*vault)->eventsInLogOrder(), content.eventsInLogOrder());
    // Comparing the whole text also covers what the event comparison leaves out, such as the
    // metadata.
    EXPECT_EQ(contentTreeText(*contentOf(*vault)), text);
}

}  // namespace
}  // namespace tessaly::testing
