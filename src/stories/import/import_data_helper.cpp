#include "stories/import/import_data_helper.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/safe_uri.h"
#include "model/elements/element_id.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "stories/import/csv_reader.h"
#include "stories/import/export_structure_json.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"
#include "stories/import/keepass_reader.h"
#include "stories/import/text_decoding.h"
#include "stories/import/totp_link.h"
#include "stories/import/xlsx_reader.h"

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
        return importedTotp(*uri);
    } catch (const std::exception&) {
        throw ImportFileException("The file", "has a one-time-password link with a number that cannot be read (row " +
                                                  std::to_string(rowNumber) + ")",
                                  ImportFileException::Reason::oneTimePassword);
    }
}

// Whether a row is named by its position among the rows, and so needs the first row equal to it.
bool takesDefaultName(const CSVParseResult& row)
{
    if (const auto* account = std::get_if<CSVParseResultInternetAccount>(&row)) {
        return account->name.empty() && (account->urls.empty() || account->urls.front().empty());
    }
    return std::get<CSVParseResultSecureCode>(row).name.empty();
}

// For each row named by position, one plus the position of the first row equal to it (counted
// over all rows); 0 for the others. Only such rows are compared, and never copied.
std::vector<std::size_t> defaultNumbers(const std::vector<CSVParseResult>& rows)
{
    std::vector<std::size_t> numbers(rows.size(), 0);
    std::unordered_map<std::size_t, std::vector<std::size_t>> byHash;
    const CSVParseResultHash hash;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!takesDefaultName(rows[i])) continue;
        auto& same = byHash[hash(rows[i])];
        const auto first = std::ranges::find_if(same, [&](std::size_t j) { return rows[j] == rows[i]; });
        numbers[i] = (first == same.end() ? i : *first) + 1;
        if (first == same.end()) same.push_back(i);
    }
    return numbers;
}

// The folders of the kept rows' paths: existing personal folders by name and parent, new ones
// planned in the order first needed.
class FolderPlanner {
public:
    FolderPlanner(const std::vector<std::shared_ptr<const FolderState>>& folders, std::vector<ImportPlan::Folder>& planned)
        : m_planned(planned)
    {
        // The last of several equal folders wins; a folder inside a shared vault never does.
        for (const auto& folder : folders) {
            if (folder->id().find('/') == std::string::npos) m_existing[duplicateKey(folder->name(), folder->parentID(), "")] = folder->id();
        }
    }

    ImportPlan::Parent parentOf(const std::string& path)
    {
        if (path.empty()) return {kRootID, std::nullopt};
        if (const auto known = m_byPath.find(path); known != m_byPath.end()) return known->second;
        std::string accumulated;
        ImportPlan::Parent parent{kRootID, std::nullopt};
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const std::size_t end = path.find('/', start);
            const std::string segment = path.substr(start, end - start);
            accumulated = first ? segment : accumulated + "/" + segment;
            auto known = m_byPath.find(accumulated);
            if (known == m_byPath.end()) known = m_byPath.emplace(accumulated, folderFor(segment, parent)).first;
            parent = known->second;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return parent;
    }

private:
    ImportPlan::Parent folderFor(const std::string& name, const ImportPlan::Parent& parent)
    {
        if (!parent.planned) {
            const auto existing = m_existing.find(duplicateKey(name, parent.existingID, ""));
            if (existing != m_existing.end()) return {existing->second, std::nullopt};
        }
        m_planned.push_back({name, parent});
        return {std::string(), m_planned.size() - 1};
    }

    std::vector<ImportPlan::Folder>& m_planned;
    std::unordered_map<std::string, std::string> m_existing;
    std::unordered_map<std::string, ImportPlan::Parent> m_byPath;
};

std::string parentID(const ImportPlan::Parent& parent, const std::vector<std::string>& folderIDs)
{
    return parent.planned ? folderIDs[*parent.planned] : parent.existingID;
}

}  // namespace

ImportRows readImportFile(std::string_view bytes, ImportType type)
{
    if (bytes.size() > kMaxImportFileBytes) {
        throw ImportFileException("The file", "is larger than the " + std::to_string(kMaxImportFileBytes / (1024 * 1024)) +
                                                  " MB an import reads",
                                  ImportFileException::Reason::tooLarge);
    }
    if (type == ImportType::xlsx) return readXlsxRows(bytes);
    // UTF-8 is read where it lies; only Latin-1 needs a decoded copy.
    std::string decoded;
    std::string_view text = bytes;
    if (!isWellFormedUtf8(bytes)) {
        decoded = decodeImportText(bytes);
        text = decoded;
    }
    switch (type) {
    case ImportType::keepass:
        return readKeepassRows(text);
    case ImportType::json:
        return ImportRows{exportStructureFromJson(text), {}};
    case ImportType::xlsx:
    case ImportType::csv:
        break;
    }
    return readCsvRows(text);
}

std::vector<CSVParseResult> readImportRows(std::string_view bytes, ImportType type)
{
    return readImportFile(bytes, type).rows;
}

ImportPlan planImport(std::string_view bytes, ImportType type, const std::vector<std::shared_ptr<const FolderState>>& folders,
                      const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                      const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes)
{
    ImportRows read = readImportFile(bytes, type);
    std::vector<CSVParseResult>& rows = read.rows;
    importStage(ImportWatch::Stage::importing);
    ImportPlan plan;
    plan.outcome.unread = std::move(read.unread);
    // Everything that can fail is read before anything is planned.
    std::vector<std::optional<TotpUrlDescriptor>> totps(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto* row = std::get_if<CSVParseResultInternetAccount>(&rows[i])) totps[i] = totpFromText(row->totp, i + 1);
        if (std::ranges::count(folderOf(rows[i]), '/') >= kMaxImportFolderDepth) {
            throw ImportFileException("The file", "has a folder path of more than " + std::to_string(kMaxImportFolderDepth) +
                                                      " folders (row " + std::to_string(i + 1) + ")",
                                      ImportFileException::Reason::tooDeep);
        }
    }
    const std::vector<std::size_t> numbers = defaultNumbers(rows);

    const auto accountsByKey = indexBy(internetAccounts, [](const InternetAccountState& a) {
        return duplicateKey(a.name(), a.login(), a.password());
    });
    const auto codesByKey = indexBy(secureCodes, [](const SecureCodeState& c) {
        return duplicateKey(c.name(), c.code(), c.note().value_or(std::string()));
    });
    FolderPlanner folderPlanner(folders, plan.folders);
    plan.elements.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if ((i & 1023) == 0) importCheckpoint(i, rows.size(), true);
        if (auto* row = std::get_if<CSVParseResultInternetAccount>(&rows[i])) {
            CandidateInternetAccountState candidate;
            candidate.name = getNonEmptyName(
                row->name, row->urls.empty() ? std::nullopt : std::optional<std::string_view>(row->urls.front()),
                "Compte Internet " + std::to_string(numbers[i]));
            candidate.urls = std::move(row->urls);
            candidate.login = std::move(row->username);
            candidate.password = std::move(row->password);
            if (!row->note.empty()) candidate.note = std::move(row->note);
            candidate.totp = std::move(totps[i]);
            const auto same = accountsByKey.find(duplicateKey(candidate.name, candidate.login, candidate.password));
            if (same != accountsByKey.end() && findExactSameAccount(same->second, candidate)) {
                ++plan.outcome.duplicates;
                continue;
            }
            plan.elements.push_back({std::move(candidate), folderPlanner.parentOf(row->folder)});
        } else {
            auto& code = std::get<CSVParseResultSecureCode>(rows[i]);
            std::string name = code.name.empty() ? "Code " + std::to_string(numbers[i]) : std::move(code.name);
            const auto same = codesByKey.find(duplicateKey(name, code.code, code.note));
            // An empty note in the row is no note, as an existing code without one.
            std::optional<std::string> note = code.note.empty() ? std::nullopt : std::optional(std::move(code.note));
            if (same != codesByKey.end() &&
                std::ranges::any_of(same->second, [&](const auto& c) { return c->note() == note; })) {
                ++plan.outcome.duplicates;
                continue;
            }
            plan.elements.push_back({ImportPlan::SecureCode{std::move(name), std::move(code.code), std::move(note)},
                                     folderPlanner.parentOf(code.folder)});
        }
        // What the row held now lives in the plan.
        rows[i] = CSVParseResult();
    }
    plan.outcome.created = static_cast<std::int64_t>(plan.elements.size());
    return plan;
}

std::vector<TessalyEvent> buildImportEvents(ImportPlan plan, std::vector<std::string> identifiers, DateTime now)
{
    if (identifiers.size() != plan.identifiersNeeded()) throw std::invalid_argument("An import plan needs one identifier per folder and element");
    std::vector<TessalyEvent> events;
    events.reserve(identifiers.size());
    const std::vector<std::string> folderIDs(identifiers.begin(), identifiers.begin() + static_cast<long>(plan.folders.size()));
    for (std::size_t i = 0; i < plan.folders.size(); ++i) {
        ImportPlan::Folder& folder = plan.folders[i];
        events.emplace_back(FolderCreationEvent(folderIDs[i], std::move(folder.name), parentID(folder.parent, folderIDs)));
    }
    std::size_t next = plan.folders.size();
    for (ImportPlan::Element& element : plan.elements) {
        std::string parent = parentID(element.parent, folderIDs);
        if (auto* account = std::get_if<CandidateInternetAccountState>(&element.fields)) {
            events.emplace_back(InternetAccountCreationEvent(
                std::move(identifiers[next++]), std::move(account->name), std::move(account->urls), std::move(account->login),
                std::move(account->password), std::move(account->note), std::move(account->totp), std::move(parent), now));
        } else {
            auto& code = std::get<ImportPlan::SecureCode>(element.fields);
            events.emplace_back(SecureCodeCreationEvent(std::move(identifiers[next++]), std::move(code.name),
                                                        std::move(code.code), std::move(parent), std::move(code.note)));
        }
        element = ImportPlan::Element{};
    }
    return events;
}

std::int64_t importDataHelper(std::string_view bytes, const std::function<void(TessalyEvent)>& addEvent,
                              const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
                              const std::function<std::string()>& nextElementID, ImportType type,
                              const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                              const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes)
{
    ImportPlan plan = planImport(bytes, type, getFolders(), internetAccounts, secureCodes);
    const std::int64_t created = plan.outcome.created;
    std::vector<std::string> identifiers;
    identifiers.reserve(plan.identifiersNeeded());
    for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back(nextElementID());
    for (TessalyEvent& event : buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now())) {
        addEvent(std::move(event));
    }
    return created;
}

}  // namespace tessaly
