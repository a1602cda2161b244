#include "stories/import/import_data_helper.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/date_time.h"
#include "core/safe_uri.h"
#include "model/elements/element_id.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "stories/import/csv_reader.h"
#include "stories/import/export_structure_json.h"
#include "stories/import/import_errors.h"
#include "stories/import/keepass_reader.h"
#include "stories/import/text_decoding.h"
#include "stories/import/totp_link.h"
#include "stories/import/xlsx_reader.h"
#include "vaults/perso/duplicate_account.h"

namespace tessaly {

namespace {

const std::string kRootID(ElementIDX::rootFolderID);

std::string duplicateKey(std::string_view a, std::string_view b, std::string_view c)
{
    std::string key;
    key.reserve(a.size() + b.size() + c.size() + 2);
    key.append(a).append(1, '\0').append(b).append(1, '\0').append(c);
    return key;
}

// The existing elements by the fields every duplicate shares, in list order.
template <class State, class KeyOf>
std::unordered_map<std::string, std::vector<std::shared_ptr<const State>>> indexBy(
    const std::vector<std::shared_ptr<const State>>& elements, KeyOf keyOf)
{
    std::unordered_map<std::string, std::vector<std::shared_ptr<const State>>> index;
    for (const auto& element : elements) index[keyOf(*element)].push_back(element);
    return index;
}

std::optional<TotpUrlDescriptor> totpFromText(const std::string& text, std::size_t rowNumber)
{
    if (text.empty()) return std::nullopt;
    const auto uri = validTotpUri(text);
    if (!uri) return TotpUrlDescriptor::fromSecret(text);
    try {
        return TotpUrlDescriptor::fromValidatedUri(*uri);
    } catch (const std::exception&) {
        throw ImportFileException("The file", "has a one-time-password link with a number that cannot be read (row " +
                                                  std::to_string(rowNumber) + ")");
    }
}

// The folders of every row's path: new ones as creation events, and each path's identifier.
class FolderPass {
public:
    FolderPass(const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
               const std::function<std::string()>& nextElementID, std::vector<TessalyEvent>& events)
        : m_getFolders(getFolders), m_nextElementID(nextElementID), m_events(events)
    {
    }

    void add(const std::string& path)
    {
        if (path.empty() || m_ids.contains(path)) return;
        std::string accumulated;
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const std::size_t end = path.find('/', start);
            const std::string segment = path.substr(start, end - start);
            const std::string parent = first ? kRootID : m_ids.at(accumulated);
            accumulated = first ? segment : accumulated + "/" + segment;
            if (!m_ids.contains(accumulated)) m_ids.emplace(accumulated, folderFor(segment, parent));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    const std::string& idOf(const std::string& path) const { return path.empty() ? kRootID : m_ids.at(path); }

private:
    std::string folderFor(const std::string& name, const std::string& parent)
    {
        std::optional<std::string> found;
        for (const auto& folder : m_getFolders()) {
            if (folder->name() == name && folder->parentID() == parent &&
                folder->id().find('/') == std::string::npos) {
                found = folder->id();
            }
        }
        if (found) return *found;
        std::string id = m_nextElementID();
        m_events.emplace_back(FolderCreationEvent(id, name, parent));
        return id;
    }

    const std::function<std::vector<std::shared_ptr<const FolderState>>()>& m_getFolders;
    const std::function<std::string()>& m_nextElementID;
    std::vector<TessalyEvent>& m_events;
    std::unordered_map<std::string, std::string> m_ids;
};

}  // namespace

std::vector<CSVParseResult> readImportRows(std::string_view bytes, ImportType type)
{
    if (bytes.size() > kMaxImportFileBytes) {
        throw ImportFileException("The file", "is larger than the " + std::to_string(kMaxImportFileBytes / (1024 * 1024)) +
                                                  " MB an import reads");
    }
    switch (type) {
    case ImportType::xlsx:
        return parseXlsx(bytes);
    case ImportType::keepass:
        return parseKeepassXML(decodeImportText(bytes));
    case ImportType::json:
        return exportStructureFromJson(decodeImportText(bytes));
    case ImportType::csv:
        break;
    }
    return parseCSV(decodeImportText(bytes));
}

std::int64_t importDataHelper(std::string_view bytes, const std::function<void(TessalyEvent)>& addEvent,
                              const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
                              const std::function<std::string()>& nextElementID, ImportType type,
                              const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                              const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes)
{
    const std::vector<CSVParseResult> rows = readImportRows(bytes, type);
    // Everything that can fail is read before any identifier is taken.
    std::vector<std::optional<TotpUrlDescriptor>> totps(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto* row = std::get_if<CSVParseResultInternetAccount>(&rows[i])) totps[i] = totpFromText(row->totp, i + 1);
        if (std::ranges::count(folderOf(rows[i]), '/') >= kMaxImportFolderDepth) {
            throw ImportFileException("The file", "has a folder path of more than " + std::to_string(kMaxImportFolderDepth) +
                                                      " folders (row " + std::to_string(i + 1) + ")");
        }
    }
    std::vector<TessalyEvent> events;

    FolderPass folders(getFolders, nextElementID, events);
    for (const CSVParseResult& row : rows) folders.add(folderOf(row));

    // The position of the first row equal to each row, for default names.
    std::unordered_map<CSVParseResult, std::size_t, CSVParseResultHash> firstEqual;
    const auto defaultNumber = [&](std::size_t position) {
        return std::to_string(firstEqual.try_emplace(rows[position], position).first->second + 1);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) firstEqual.try_emplace(rows[i], i);

    const auto accountsByKey = indexBy(internetAccounts, [](const InternetAccountState& a) {
        return duplicateKey(a.name(), a.login(), a.password());
    });
    const auto codesByKey = indexBy(secureCodes, [](const SecureCodeState& c) {
        return duplicateKey(c.name(), c.code(), c.note().value_or(std::string()));
    });
    const DateTime now = DateTime::now();
    std::int64_t created = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& parentID = folders.idOf(folderOf(rows[i]));
        if (const auto* row = std::get_if<CSVParseResultInternetAccount>(&rows[i])) {
            CandidateInternetAccountState candidate;
            candidate.name = getNonEmptyName(
                row->name, row->urls.empty() ? std::nullopt : std::optional<std::string_view>(row->urls.front()),
                "Compte Internet " + defaultNumber(i));
            candidate.urls = row->urls;
            candidate.login = row->username;
            candidate.password = row->password;
            if (!row->note.empty()) candidate.note = row->note;
            candidate.totp = std::move(totps[i]);
            const auto same = accountsByKey.find(duplicateKey(candidate.name, candidate.login, candidate.password));
            if (same != accountsByKey.end() && findExactSameAccount(same->second, candidate)) continue;
            events.emplace_back(InternetAccountCreationEvent(nextElementID(), std::move(candidate.name),
                                                             std::move(candidate.urls), std::move(candidate.login),
                                                             std::move(candidate.password), std::move(candidate.note),
                                                             std::move(candidate.totp), parentID, now));
        } else {
            const auto& code = std::get<CSVParseResultSecureCode>(rows[i]);
            const std::string name = code.name.empty() ? "Code " + defaultNumber(i) : code.name;
            const auto same = codesByKey.find(duplicateKey(name, code.code, code.note));
            // An empty note in the row is no note, as an existing code without one.
            if (same != codesByKey.end() && std::ranges::any_of(same->second, [&](const auto& c) {
                    return c->note() == (code.note.empty() ? std::nullopt : std::optional(code.note));
                })) {
                continue;
            }
            events.emplace_back(SecureCodeCreationEvent(nextElementID(), name, code.code, parentID,
                                                        code.note.empty() ? std::nullopt : std::optional(code.note)));
        }
        ++created;
    }
    for (TessalyEvent& event : events) addEvent(std::move(event));
    return created;
}

}  // namespace tessaly
