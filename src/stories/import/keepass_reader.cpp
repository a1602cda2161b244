#include "stories/import/keepass_reader.h"

#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "model/elements/totp_url_descriptor.h"
#include "model/exceptions/import_exceptions.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"
#include "stories/import/safe_xml.h"
#include "stories/import/totp_link.h"

namespace tessaly {

namespace {

const std::string kKeepassFile = "The KeePass XML file";

using KeepassEntry = std::map<std::string, std::string>;

struct KeepassGroup {
    std::optional<std::string> name;
    std::vector<std::variant<KeepassEntry, std::unique_ptr<KeepassGroup>>> items;
};

// The first "Key" and "Value" of a "String", whose start was just read.
std::pair<std::optional<std::string>, std::string> readKeepassString(SafeXmlReader& reader)
{
    std::optional<std::string> key;
    std::optional<std::string> value;
    while (reader.next() != SafeXmlReader::Token::endElement) {
        if (!reader.isStartElement()) continue;
        const std::string_view name = reader.name();
        if (name == "Key" && !key) {
            key = reader.readAllText();
        } else if (name == "Value" && !value) {
            value = reader.readAllText();
        } else {
            reader.skipElement();
        }
    }
    return {std::move(key), value.value_or(std::string())};
}

// The keys an entry's row reads; any other key holding text is a field the import leaves out.
bool isReadKey(const std::string& key)
{
    return key == "Title" || key == "URL" || key == "UserName" || key == "Password" || key == "Notes" ||
           key == "otp" || key == "TimeOtp-Secret-Base32" || key == "TimeOtp-Algorithm" || key == "TimeOtp-Length" ||
           key == "TimeOtp-Period";
}

// What the walk of "Root" has met so far.
struct KeepassReading {
    std::size_t total;
    ImportRows& out;
    std::size_t elements = 0;

    // One more entry or group, whose start was just read: beyond the limit the file is refused
    // before it is held.
    void met(SafeXmlReader& reader)
    {
        importCheckpoint(reader.offset(), total);
        if (++elements > kMaxImportElements) {
            throw ImportFileException(kKeepassFile,
                                      "holds more than " + std::to_string(kMaxImportElements) + " entries and groups",
                                      ImportFileException::Reason::tooManyElements);
        }
    }
};

// An entry, whose start was just read: the keys its row reads. The fields it holds beyond them
// are counted as they end and go.
KeepassEntry readKeepassEntry(SafeXmlReader& reader, KeepassReading& reading)
{
    KeepassEntry entry;
    KeepassEntry leftOut;
    while (reader.next() != SafeXmlReader::Token::endElement) {
        if (!reader.isStartElement()) continue;
        if (reader.name() == "String") {
            auto [key, value] = readKeepassString(reader);
            if (!key) continue;
            // A later key overwrites an earlier one.
            (isReadKey(*key) ? entry : leftOut)[*key] = std::move(value);
        } else {
            reader.skipElement();
        }
    }
    for (const auto& [key, value] : leftOut) {
        if (!value.empty()) reading.out.countUnread(key, 0, 1);
    }
    return entry;
}

// The children of a group (or of "Root"), whose start was just read.
std::unique_ptr<KeepassGroup> readKeepassGroup(SafeXmlReader& reader, KeepassReading& reading)
{
    auto group = std::make_unique<KeepassGroup>();
    while (reader.next() != SafeXmlReader::Token::endElement) {
        if (!reader.isStartElement()) continue;
        const std::string_view name = reader.name();
        if (name == "Group") {
            reading.met(reader);
            group->items.emplace_back(readKeepassGroup(reader, reading));
        } else if (name == "Entry") {
            reading.met(reader);
            group->items.emplace_back(readKeepassEntry(reader, reading));
        } else if (name == "Name" && !group->name) {
            group->name = reader.readAllText();
        } else {
            reader.skipElement();
        }
    }
    return group;
}

const std::string* field(const KeepassEntry& entry, const std::string& key)
{
    const auto found = entry.find(key);
    return found == entry.end() ? nullptr : &found->second;
}

std::optional<std::string_view> optionalField(const KeepassEntry& entry, const std::string& key)
{
    const std::string* value = field(entry, key);
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

std::string keepassTotp(const KeepassEntry& entry, std::size_t position)
{
    try {
        if (const std::string* secret = field(entry, "TimeOtp-Secret-Base32")) {
            return TotpUrlDescriptor::fromKeepass(optionalField(entry, "TimeOtp-Algorithm"),
                                                  optionalField(entry, "TimeOtp-Length"),
                                                  optionalField(entry, "TimeOtp-Period"), *secret)
                .toOtpauthUrl();
        }
        if (const std::string* otp = field(entry, "otp")) {
            if (const auto uri = validTotpUri(*otp)) return importedTotp(*uri).toOtpauthUrl();
        }
        return {};
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw ImportFileException(kKeepassFile, "has an entry (number " + std::to_string(position) +
                                                  ") whose one-time-password setting cannot be read",
                                  ImportFileException::Reason::oneTimePassword);
    }
}

// The entry's text under `key`, taken out of it.
std::string takeOrEmpty(KeepassEntry& entry, const std::string& key)
{
    const auto found = entry.find(key);
    return found == entry.end() ? std::string() : std::move(found->second);
}

std::size_t countEntries(const KeepassGroup& group)
{
    std::size_t entries = 0;
    for (const auto& item : group.items) {
        const auto* child = std::get_if<std::unique_ptr<KeepassGroup>>(&item);
        entries += child ? countEntries(**child) : 1;
    }
    return entries;
}

// Each entry's texts move into its row, and the entry is emptied once read. `path` is the group's
// path, each child group's name added to it and taken off again: a group costs its own name, never
// its parents' path, and only an entry copies the path (within the text budget).
void collectKeepassRows(KeepassGroup& group, std::string& path, std::size_t entries, ImportRows& out,
                        ImportTextBudget& budget)
{
    for (auto& item : group.items) {
        if (auto* entry = std::get_if<KeepassEntry>(&item)) {
            std::size_t text = path.size();
            for (const auto& [key, value] : *entry) text += value.size();
            budget.spend(text);
            if ((out.added & 255) == 0) importCheckpoint(out.added, entries, true);
            CSVParseResultInternetAccount account;
            account.totp = keepassTotp(*entry, out.added + 1);
            account.folder = path;
            account.note = takeOrEmpty(*entry, "Notes");
            account.name = takeOrEmpty(*entry, "Title");
            if (std::string url = takeOrEmpty(*entry, "URL"); !url.empty()) account.urls.push_back(std::move(url));
            account.username = takeOrEmpty(*entry, "UserName");
            account.password = takeOrEmpty(*entry, "Password");
            entry->clear();
            out.add(std::move(account));
            continue;
        }
        // A file of many groups and few entries has no other stopping point.
        importCheckpoint(out.added, entries, true);
        KeepassGroup& child = *std::get<std::unique_ptr<KeepassGroup>>(item);
        const std::size_t parentLength = path.size();
        if (child.name) {
            for (char& c : *child.name) {
                if (c == '/') c = '\\';
            }
            if (!path.empty()) path += '/';
            path += *child.name;
            child.name.reset();
        }
        collectKeepassRows(child, path, entries, out, budget);
        path.resize(parentLength);
    }
}

}  // namespace

ImportRows readKeepassRows(std::string_view text)
{
    ImportRows out;
    readKeepassRows(text, out);
    return out;
}

void readKeepassRows(std::string_view text, ImportRows& out)
{
    // The text is UTF-8 whatever the file declares, read where it lies.
    SafeXmlReader reader(text, SafeXmlReader::Encoding::utf8, kKeepassFile);
    for (auto token = reader.next(); token != SafeXmlReader::Token::startElement && token != SafeXmlReader::Token::endDocument;) {
        token = reader.next();
    }
    const bool isKeepass = reader.name() == "KeePassFile";
    KeepassReading reading{text.size(), out};
    std::unique_ptr<KeepassGroup> root;
    while (reader.next() != SafeXmlReader::Token::endDocument) {
        if (isKeepass && !root && reader.depth() == 2 && reader.isStartElement() && reader.name() == "Root") {
            root = readKeepassGroup(reader, reading);
        }
    }
    if (!isKeepass) throw NotKeepassFileException();
    if (root) {
        root->name.reset();
        ImportTextBudget budget(text.size(), kKeepassFile);
        // The document is read: what is left is turning its entries into rows.
        importStage(ImportWatch::Stage::importing);
        std::string path;
        collectKeepassRows(*root, path, countEntries(*root), out, budget);
    }
}

std::vector<CSVParseResult> parseKeepassXML(std::string_view text)
{
    return readKeepassRows(text).rows;
}

}  // namespace tessaly
