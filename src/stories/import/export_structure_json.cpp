#include "stories/import/export_structure_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <boost/json/basic_parser_impl.hpp>

#include "core/json_read.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"

namespace tessaly {

namespace {

const std::string kJsonFile = "The JSON file";

// The JSON type of a value as error texts name it (json::typeName).
enum class Kind { null, boolean, integer, real, string, array, object };

std::string_view kindName(Kind kind)
{
    switch (kind) {
    case Kind::null:
        return "null";
    case Kind::boolean:
        return "boolean";
    case Kind::integer:
        return "integer";
    case Kind::real:
        return "real number";
    case Kind::string:
        return "string";
    case Kind::array:
        return "array";
    case Kind::object:
        return "object";
    }
    return "value";
}

// The keys a row reads, in the order a wrong value among them is named.
enum Field { kName, kUsername, kPassword, kNote, kFolder, kUrls, kTotp, kFieldCount, kOtherKey = kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kFieldKeys = {"name", "username", "password", "note",
                                                                   "folder", "urls", "totp"};

// One key of the object being read: absent, or its text (or its addresses, the first
// kMaxImportUrls that are not empty, and how many more there were), or the value of the wrong
// type it held (and for "urls", where in the array).
struct FieldValue {
    std::string text;
    std::vector<std::string> urls;
    // Whether the array held any text, empty ones included: it makes the object an account.
    bool listsUrls = false;
    std::size_t urlsLeftOut = 0;
    std::optional<std::pair<std::string, Kind>> wrong;
};

// Reads the export rows as the parser goes, never holding the document: each object becomes a row
// as it ends. The first value of the wrong type is kept and named once the whole text has parsed,
// so that a text that is not JSON is refused as such wherever its fault lies; the number of
// objects is bounded as they begin.
class RowsHandler {
public:
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    using ErrorCode = boost::json::error_code;
    using View = boost::json::string_view;

    RowsHandler(ImportRows& out, std::size_t textSize) : m_out(out), m_budget(textSize, kJsonFile) {}

    // The first value of the wrong type, named by its place.
    const std::optional<JsonReadError>& wrongValue() const { return m_wrong; }

    bool on_document_begin(ErrorCode&) { return true; }
    bool on_document_end(ErrorCode&) { return true; }

    bool on_object_begin(ErrorCode&)
    {
        if (m_depth == 1 && !m_skipping) {
            if (++m_objects > kMaxImportElements) {
                throw ImportFileException(kJsonFile, "holds more than " + std::to_string(kMaxImportElements) + " objects",
                                          ImportFileException::Reason::tooManyElements);
            }
            m_fields = {};
            ++m_depth;
            return true;
        }
        value(Kind::object);
        ++m_depth;
        return true;
    }

    bool on_object_end(std::size_t, ErrorCode&)
    {
        leave();
        if (m_depth == 1 && !m_skipping) endRow();
        return true;
    }

    bool on_array_begin(ErrorCode&)
    {
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        if (m_depth == 2 && !m_skipping && m_key == kUrls) {
            m_fields[kUrls] = FieldValue();
            m_urlIndex = 0;
            ++m_depth;
            return true;
        }
        value(Kind::array);
        ++m_depth;
        return true;
    }

    bool on_array_end(std::size_t, ErrorCode&)
    {
        leave();
        return true;
    }

    bool on_key_part(View s, std::size_t, ErrorCode&)
    {
        if (m_depth == 2 && !m_skipping) m_keyText.append(s.data(), s.size());
        return true;
    }

    bool on_key(View s, std::size_t, ErrorCode&)
    {
        if (m_depth == 2 && !m_skipping) {
            m_keyText.append(s.data(), s.size());
            const auto known = std::ranges::find(kFieldKeys, std::string_view(m_keyText));
            m_key = static_cast<Field>(known - kFieldKeys.begin());
            m_keyText.clear();
        }
        return true;
    }

    bool on_string_part(View s, std::size_t, ErrorCode&)
    {
        if (std::string* text = textTarget()) text->append(s.data(), s.size());
        return true;
    }

    bool on_string(View s, std::size_t, ErrorCode&)
    {
        if (std::string* text = textTarget()) {
            text->append(s.data(), s.size());
            m_inString = false;
            if (m_depth == 3) endUrl();
            return true;
        }
        value(Kind::string);
        return true;
    }

    bool on_number_part(View, ErrorCode&) { return true; }
    bool on_int64(std::int64_t, View, ErrorCode&) { return value(Kind::integer), true; }
    bool on_uint64(std::uint64_t, View, ErrorCode&) { return value(Kind::integer), true; }
    // A number too large for a double reads as null, as the app's JSON reader takes it.
    bool on_double(double number, View, ErrorCode&) { return value(std::isfinite(number) ? Kind::real : Kind::null), true; }
    bool on_bool(bool, ErrorCode&) { return value(Kind::boolean), true; }
    bool on_null(ErrorCode&) { return value(Kind::null), true; }
    bool on_comment_part(View, ErrorCode&) { return true; }
    bool on_comment(View, ErrorCode&) { return true; }

private:
    // The end of an array or object: the skipping ends with the value that began it.
    void leave()
    {
        --m_depth;
        if (m_skipping && m_depth < m_skipping) m_skipping = 0;
    }

    // Where the characters of the string being read go: a text key of the row, or the next
    // address; nothing when the row does not read it.
    std::string* textTarget()
    {
        if (m_skipping || m_wrong) return nullptr;
        if (m_depth == 2 && m_key != kOtherKey && m_key != kUrls) {
            FieldValue& field = m_fields[m_key];
            // A key written twice is read as its last value.
            if (!m_inString) field = FieldValue();
            m_inString = true;
            return &field.text;
        }
        if (m_depth == 3 && m_key == kUrls) {
            FieldValue& urls = m_fields[kUrls];
            if (urls.wrong) return nullptr;
            if (!m_inString) {
                urls.listsUrls = true;
                m_beyondUrls = urls.urls.size() == kMaxImportUrls;
                if (m_beyondUrls) {
                    m_urlLeftOut.clear();
                } else {
                    urls.urls.emplace_back();
                }
            }
            m_inString = true;
            return m_beyondUrls ? &m_urlLeftOut : &urls.urls.back();
        }
        return nullptr;
    }

    // The address just read: an empty one is none, one beyond those kept is only counted.
    void endUrl()
    {
        ++m_urlIndex;
        FieldValue& urls = m_fields[kUrls];
        if (m_beyondUrls) {
            if (!m_urlLeftOut.empty()) ++urls.urlsLeftOut;
            m_beyondUrls = false;
        } else if (urls.urls.back().empty()) {
            urls.urls.pop_back();
        }
    }

    // A value that is not a text the row reads: a value of the wrong type where the row expects
    // one, and the start of what the reading skips when it holds more.
    void value(Kind kind)
    {
        m_inString = false;
        // Once a value is wrong, nothing else is read: what is left only has to parse.
        if (m_skipping || m_wrong) return;
        const bool opens = kind == Kind::object || kind == Kind::array;
        if (m_depth == 0) {
            // The document itself must be the array of rows.
            noteWrong(JsonReadError::typeMismatch({}, "array", kindName(kind)));
        } else if (m_depth == 1) {
            noteWrong(JsonReadError::typeMismatch("[" + std::to_string(m_objects++) + "]", "object", kindName(kind)));
        } else if (m_depth == 2 && m_key != kOtherKey) {
            m_fields[m_key] = FieldValue();
            m_fields[m_key].wrong = std::pair(std::string(), kind);
        } else if (m_depth == 3 && m_key == kUrls) {
            FieldValue& urls = m_fields[kUrls];
            if (!urls.wrong) urls.wrong = std::pair("[" + std::to_string(m_urlIndex) + "]", kind);
            ++m_urlIndex;
        }
        // What it holds is read by nobody: skipped until the depth comes back below its inside.
        if (opens) m_skipping = m_depth + 1;
    }

    void noteWrong(JsonReadError error)
    {
        if (!m_wrong) m_wrong = std::move(error);
    }

    // The object that just ended becomes a row, or names its first wrong value.
    void endRow()
    {
        m_inString = false;
        const std::size_t index = m_objects - 1;
        for (std::size_t field = 0; field < kFieldCount; ++field) {
            const auto& wrong = m_fields[field].wrong;
            if (!wrong) continue;
            const std::string_view expected = field == kUrls && wrong->first.empty() ? "array" : "string";
            noteWrong(JsonReadError::typeMismatch("[" + std::to_string(index) + "]." + std::string(kFieldKeys[field]) + wrong->first,
                                                  expected, kindName(wrong->second)));
            return;
        }
        if (m_wrong) return;
        // An address costs a string's place besides its text.
        m_budget.spend(m_fields[kUrls].urls.size() * sizeof(std::string));
        m_out.urlsLeftOut += m_fields[kUrls].urlsLeftOut;
        m_out.add(rowOf(m_fields));
    }

    static CSVParseResult rowOf(std::array<FieldValue, kFieldCount>& fields)
    {
        std::string& name = fields[kName].text;
        std::string& username = fields[kUsername].text;
        std::vector<std::string>& urls = fields[kUrls].urls;
        // A key makes an account, as in a CSV file: a secure code would lose it.
        if (makesInternetAccount(fields[kUrls].listsUrls, name, username, fields[kTotp].text)) {
            CSVParseResultInternetAccount account;
            account.folder = std::move(fields[kFolder].text);
            account.note = std::move(fields[kNote].text);
            account.name = std::move(name);
            account.urls = std::move(urls);
            account.username = std::move(username);
            account.password = std::move(fields[kPassword].text);
            account.totp = std::move(fields[kTotp].text);
            return account;
        }
        return CSVParseResultSecureCode{.folder = std::move(fields[kFolder].text), .note = std::move(fields[kNote].text),
                                        .name = std::move(name), .code = std::move(fields[kPassword].text)};
    }

    ImportRows& m_out;
    ImportTextBudget m_budget;
    std::optional<JsonReadError> m_wrong;
    // Open arrays and objects around the value being read.
    std::size_t m_depth = 0;
    // While the contents of an array or object are skipped, the depth inside it; else 0.
    std::size_t m_skipping = 0;
    std::size_t m_objects = 0;
    std::array<FieldValue, kFieldCount> m_fields;
    Field m_key = kOtherKey;
    std::string m_keyText;
    std::size_t m_urlIndex = 0;
    // Whether the string being read has had a part already.
    bool m_inString = false;
    // Whether the address being read comes after those kept, and its text.
    bool m_beyondUrls = false;
    std::string m_urlLeftOut;
};

// The deepest nesting read, as the app's JSON reader allows.
constexpr std::size_t kMaxJsonDepth = 256;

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

void readJsonRows(std::string_view text, ImportRows& out)
{
    if (text.empty()) return;
    std::string fixed;
    json::withoutLoneSurrogates(text, fixed);
    const std::string_view readable = fixed.empty() ? text : std::string_view(fixed);
    boost::json::parse_options options;
    options.max_depth = kMaxJsonDepth;
    boost::json::basic_parser<RowsHandler> parser(options, out, readable.size());
    boost::system::error_code error;
    std::size_t used = 0;
    while (used < readable.size()) {
        importCheckpoint(used, readable.size());
        const std::size_t size = std::min(kJsonImportSlice, readable.size() - used);
        used += parser.write_some(used + size < readable.size(), readable.data() + used, size, error);
        if (error || parser.done()) break;
    }
    // After the value, only blanks.
    const bool blanksAfter = readable.find_first_not_of(" \t\n\r", used) == std::string_view::npos;
    if (error || !parser.done() || !blanksAfter) throw ImportFileException(kJsonFile, "is not valid JSON");
    if (const auto& wrong = parser.handler().wrongValue()) {
        throw ImportFileException(kJsonFile, std::string("does not hold export rows: ") + wrong->what(),
                                  ImportFileException::Reason::notRows);
    }
}

std::vector<CSVParseResult> exportStructureFromJson(std::string_view text)
{
    ImportRows out;
    readJsonRows(text, out);
    return std::move(out.rows);
}

}  // namespace tessaly
