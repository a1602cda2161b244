#include "stories/import/keepass_reader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "model/elements/totp_url_descriptor.h"
#include "model/exceptions/import_exceptions.h"
#include "stories/import/import_errors.h"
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
    while (reader.next() != QXmlStreamReader::EndElement) {
        if (!reader.xml().isStartElement()) continue;
        const auto name = reader.xml().name();
        if (name == u"Key" && !key) {
            key = reader.readAllText();
        } else if (name == u"Value" && !value) {
            value = reader.readAllText();
        } else {
            reader.skipElement();
        }
    }
    return {std::move(key), value.value_or(std::string())};
}

KeepassEntry readKeepassEntry(SafeXmlReader& reader)
{
    KeepassEntry entry;
    while (reader.next() != QXmlStreamReader::EndElement) {
        if (!reader.xml().isStartElement()) continue;
        if (reader.xml().name() == u"String") {
            auto [key, value] = readKeepassString(reader);
            if (key) entry[*key] = std::move(value);
        } else {
            reader.skipElement();
        }
    }
    return entry;
}

// The children of a group (or of "Root"), whose start was just read.
std::unique_ptr<KeepassGroup> readKeepassGroup(SafeXmlReader& reader)
{
    auto group = std::make_unique<KeepassGroup>();
    while (reader.next() != QXmlStreamReader::EndElement) {
        if (!reader.xml().isStartElement()) continue;
        const auto name = reader.xml().name();
        if (name == u"Group") {
            group->items.emplace_back(readKeepassGroup(reader));
        } else if (name == u"Entry") {
            group->items.emplace_back(readKeepassEntry(reader));
        } else if (name == u"Name" && !group->name) {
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
            if (const auto uri = validTotpUri(*otp)) return TotpUrlDescriptor::fromValidatedUri(*uri).toOtpauthUrl();
        }
        return {};
    } catch (const std::exception&) {
        throw ImportFileException(kKeepassFile, "has an entry (number " + std::to_string(position) +
                                                  ") whose one-time-password setting cannot be read");
    }
}

std::string valueOrEmpty(const KeepassEntry& entry, const std::string& key)
{
    const std::string* value = field(entry, key);
    return value ? *value : std::string();
}

void collectKeepassRows(const KeepassGroup& group, const std::string& path, std::vector<CSVParseResult>& rows)
{
    for (const auto& item : group.items) {
        if (const auto* entry = std::get_if<KeepassEntry>(&item)) {
            CSVParseResultInternetAccount account;
            account.folder = path;
            account.note = valueOrEmpty(*entry, "Notes");
            account.name = valueOrEmpty(*entry, "Title");
            if (std::string url = valueOrEmpty(*entry, "URL"); !url.empty()) account.urls.push_back(std::move(url));
            account.username = valueOrEmpty(*entry, "UserName");
            account.password = valueOrEmpty(*entry, "Password");
            account.totp = keepassTotp(*entry, rows.size() + 1);
            rows.emplace_back(std::move(account));
            continue;
        }
        const KeepassGroup& child = *std::get<std::unique_ptr<KeepassGroup>>(item);
        std::string childPath = path;
        if (child.name) {
            std::string name = *child.name;
            for (char& c : name) {
                if (c == '/') c = '\\';
            }
            childPath = path.empty() ? name : path + "/" + name;
        }
        collectKeepassRows(child, childPath, rows);
    }
}

}  // namespace

std::vector<CSVParseResult> parseKeepassXML(std::string_view text)
{
    SafeXmlReader reader(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), kKeepassFile);
    while (reader.next() != QXmlStreamReader::StartElement) {
    }
    const bool isKeepass = reader.xml().name() == u"KeePassFile";
    std::unique_ptr<KeepassGroup> root;
    while (reader.next() != QXmlStreamReader::EndDocument) {
        if (isKeepass && !root && reader.depth() == 2 && reader.xml().isStartElement() &&
            reader.xml().name() == u"Root") {
            root = readKeepassGroup(reader);
        }
    }
    if (!isKeepass) throw NotKeepassFileException();
    std::vector<CSVParseResult> rows;
    if (root) {
        root->name.reset();
        collectKeepassRows(*root, "", rows);
    }
    return rows;
}

}  // namespace tessaly
