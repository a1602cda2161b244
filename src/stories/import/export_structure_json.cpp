#include "stories/import/export_structure_json.h"

#include <string>
#include <utility>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "stories/import/import_errors.h"

namespace tessaly {

namespace {

const std::string kJsonFile = "The JSON file";

// An absent key is the empty value; null is a value of the wrong type, as any other.
template <class Kind>
json::ValueOf<Kind> readAbsentAsEmpty(const boost::json::object& object, std::string_view key)
{
    return json::readIfPresent<Kind>(object, key).value_or(json::ValueOf<Kind>{});
}

CSVParseResult rowFromJson(const boost::json::object& object)
{
    std::string name = readAbsentAsEmpty<json::Text>(object, "name");
    std::string username = readAbsentAsEmpty<json::Text>(object, "username");
    std::string password = readAbsentAsEmpty<json::Text>(object, "password");
    std::string note = readAbsentAsEmpty<json::Text>(object, "note");
    std::string folder = readAbsentAsEmpty<json::Text>(object, "folder");
    std::vector<std::string> urls = readAbsentAsEmpty<json::ListOf<json::Text>>(object, "urls");
    std::string totp = readAbsentAsEmpty<json::Text>(object, "totp");
    if (!urls.empty() || (!name.empty() && !username.empty())) {
        CSVParseResultInternetAccount account;
        account.folder = std::move(folder);
        account.note = std::move(note);
        account.name = std::move(name);
        for (std::string& url : urls) {
            if (!url.empty()) account.urls.push_back(std::move(url));
        }
        account.username = std::move(username);
        account.password = std::move(password);
        account.totp = std::move(totp);
        return account;
    }
    return CSVParseResultSecureCode{.folder = std::move(folder), .note = std::move(note), .name = std::move(name),
                                    .code = std::move(password)};
}

}  // namespace

boost::json::array exportStructureToJson(std::span<const ExportStructure> rows)
{
    boost::json::array out;
    out.reserve(rows.size());
    for (const ExportStructure& row : rows) {
        boost::json::object object;
        object["folder"] = row.folder;
        object["name"] = row.name;
        object["username"] = row.username;
        object["password"] = row.password;
        boost::json::array urls;
        for (const std::string& url : row.urls) urls.emplace_back(url);
        object["urls"] = std::move(urls);
        object["note"] = row.note;
        object["totp"] = row.totp;
        out.emplace_back(std::move(object));
    }
    return out;
}

std::vector<CSVParseResult> exportStructureFromJson(std::string_view text)
{
    if (text.empty()) return {};
    boost::json::value root;
    try {
        root = json::parse(text);
    } catch (const FormatException&) {
        throw ImportFileException(kJsonFile, "is not valid JSON");
    }
    std::vector<CSVParseResult> rows;
    try {
        const boost::json::array& items = json::Array::read(root);
        rows.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            try {
                rows.push_back(rowFromJson(json::Object::read(items[i])));
            } catch (const JsonReadError& error) {
                throw error.nestedIn("[" + std::to_string(i) + "]");
            }
        }
    } catch (const JsonReadError& error) {
        throw ImportFileException(kJsonFile, std::string("does not hold export rows: ") + error.what(),
                                  ImportFileException::Reason::notRows);
    }
    return rows;
}

}  // namespace tessaly
