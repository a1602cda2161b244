/*
 * Turns the bytes of an import file into a plan of new folders and elements, then the plan into
 * creation events. The reader for the file's kind hands its rows one by one to a planner, which
 * names them, leaves out those equal to an existing element and resolves folder paths to indexes
 * in the plan. The plan holds no new identifiers: a planned folder is known by its index until the
 * caller supplies one identifier per folder and element, folders first. So the order is plan, make
 * as many identifiers as the plan needs, build the events; the last function runs all three.
 * Running out of memory on the way is reported as an import error.
 */
#include "stories/import/import_data_helper.h"

#include <algorithm>
#include <exception>
#include <new>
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
    // The zero byte between the parts keeps "ab", "c" apart from "a", "bc", which would be one key
    // if simply joined.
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

// An empty text is no one-time password, and a text that is not a valid link is taken as the bare
// secret. The position in the error is counted from one, as the caller passes it.
std::optional<TotpUrlDescriptor> totpFromText(const std::string& text, std::size_t rowNumber)
{
    if (text.empty()) return std::nullopt;
    const auto uri = validTotpUri(text);
    if (!uri) return TotpUrlDescriptor::fromSecret(text);
    try {
        return importedTotp(*uri);
    } catch (const std::bad_alloc&) {
        // Passed on as it is, so that the callers report a lack of memory; the handler below would
        // blame the link.
        throw;
    } catch (const std::exception&) {
        throw ImportFileException("The file", "has a one-time-password link with a number that cannot be read (row " +
                                                  std::to_string(rowNumber) + ")",
                                  ImportFileException::Reason::oneTimePassword);
    }
}

// Whether a row is named by its position among the rows, and so needs the first row equal to it.
bool takesDefaultName(const CSVParseResult& row)
{
    // An account without a name can still be named after its first address, so its position serves
    // only when that is missing or empty too. A secure code has nothing but its name.
    if (const auto* account = std::get_if<CSVParseResultInternetAccount>(&row)) {
        return account->name.empty() && (account->urls.empty() || account->urls.front().empty());
    }
    return std::get<CSVParseResultSecureCode>(row).name.empty();
}

// For each row named by its position: one plus the position of the first row equal to it,
// counted over all rows. Only such rows can equal one another, so only they are kept.
class DefaultNumbers {
public:
    // Equal rows share the number of the first: if the rows at positions 1 and 2 are the same
    // unnamed code, the first is stored and gives 2, the second finds it and gives 2 again, so
    // both become "Code 2".
    std::size_t numberOf(const CSVParseResult& row, std::size_t position)
    {
        // Different rows may share a hash, so the comparison below decides.
        auto& same = m_byHash[m_hash(row)];
        const auto first = std::ranges::find_if(same, [&](const auto& seen) { return seen.second == row; });
        if (first != same.end()) return first->first + 1;
        // A copy is stored, since the caller then moves the texts out of its row.
        same.emplace_back(position, row);
        return position + 1;
    }

private:
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, CSVParseResult>>> m_byHash;
    CSVParseResultHash m_hash;
};

// Refuses a plan that would create more than an import takes.
void checkCreatedCount(const ImportPlan& plan)
{
    // Runs after each folder or element added, so planning stops at the first one beyond the
    // limit. Folders and elements count together.
    if (plan.identifiersNeeded() > kMaxImportElements) {
        throw ImportFileException("The file", "creates more than " + std::to_string(kMaxImportElements) + " folders and elements",
                                  ImportFileException::Reason::tooManyElements);
    }
}

// The folders of the kept rows' paths: existing personal folders by name and parent, new ones
// planned in the order first needed. Each distinct path is one of the plan's parents, known by
// its parent and its last segment, so that a path costs its own segments, never its prefixes.
class FolderPlanner {
public:
    FolderPlanner(const std::vector<std::shared_ptr<const FolderState>>& folders, ImportPlan& plan) : m_plan(plan)
    {
        // The last of several equal folders wins; a folder inside a shared vault never does.
        for (const auto& folder : folders) {
            // The key is name then parent, with an empty third part; the lookup in folderFor must
            // build it the same way.
            if (folder->id().find('/') == std::string::npos) m_existing[duplicateKey(folder->name(), folder->parentID(), "")] = folder->id();
        }
        // The root must come first: index 0 stands for it in parentOf, both for an empty path and
        // as the start of every other.
        m_plan.parents.push_back({kRootID, std::nullopt});
    }

    // The index in the plan's parents of the folder at `path`.
    std::uint32_t parentOf(std::string_view path)
    {
        if (path.empty()) return 0;
        std::uint32_t parent = 0;
        // Walks down one segment at a time. On a new plan "Work/Mail" makes "Work" in parent 0 at
        // index 1, then "Mail" in parent 1 at index 2; a later "Work/Notes" finds index 1 again
        // and adds only index 3.
        for (std::size_t start = 0;;) {
            const std::size_t end = path.find('/', start);
            // On the last segment end is npos, and substr cuts the oversized length at the end of
            // the path.
            parent = childOf(parent, path.substr(start, end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return parent;
    }

private:
    // The index in the plan's parents of the folder `name` in the parent at `parent`.
    std::uint32_t childOf(std::uint32_t parent, std::string_view name)
    {
        // The index takes a fixed number of bytes, so the name needs no separator before it. The
        // same name under two parents gives two keys.
        m_key.assign(reinterpret_cast<const char*>(&parent), sizeof parent).append(name);
        // The value stored is the index the new parent is about to take, so the push below must
        // follow before anything else is added to the parents.
        const auto [child, added] = m_children.try_emplace(m_key, static_cast<std::uint32_t>(m_plan.parents.size()));
        if (added) m_plan.parents.push_back(folderFor(std::string(name), m_plan.parents[parent]));
        return child->second;
    }

    ImportPlan::Parent folderFor(std::string name, const ImportPlan::Parent& parent)
    {
        // A folder still to be created has no existing children, so only an existing parent is
        // worth a lookup. Below a planned folder, every new segment is planned as well.
        if (!parent.planned) {
            const auto existing = m_existing.find(duplicateKey(name, parent.existingID, ""));
            if (existing != m_existing.end()) return {existing->second, std::nullopt};
        }
        // A parent is always planned before its children, so its index here is lower than theirs.
        // The events rely on this to create folders from the top down.
        m_plan.folders.push_back({std::move(name), parent});
        checkCreatedCount(m_plan);
        return {std::string(), m_plan.folders.size() - 1};
    }

    ImportPlan& m_plan;
    std::unordered_map<std::string, std::string> m_existing;
    // The plan's parents by their parent's index (its bytes) followed by their name.
    std::unordered_map<std::string, std::uint32_t> m_children;
    // Kept between calls so that looking up a segment reuses the same buffer.
    std::string m_key;
};

std::string parentID(const ImportPlan::Parent& parent, const std::vector<std::string>& folderIDs)
{
    return parent.planned ? folderIDs[*parent.planned] : parent.existingID;
}

// Plans each row as the reader hands it over. A row that cannot be imported ends the planning,
// but its error waits for the end of the file: the reader's own errors come first.
class ImportPlanner {
public:
    ImportPlanner(ImportPlan& plan, const std::vector<std::shared_ptr<const FolderState>>& folders,
                  const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                  const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes)
        : m_plan(plan), m_folders(folders, plan), m_accountsByKey(indexBy(internetAccounts, [](const InternetAccountState& a) {
              return duplicateKey(a.name(), a.login(), a.password());
          })),
          m_codesByKey(indexBy(secureCodes, [](const SecureCodeState& c) {
              // A missing note and an empty one give the same key; isExistingCode then compares
              // the notes themselves to tell them apart.
              return duplicateKey(c.name(), c.code(), c.note().value_or(std::string()));
          }))
    {
    }

    void add(CSVParseResult row)
    {
        // Counted before any check, so that duplicates also take a position and row numbers in
        // names and errors follow the rows as the reader hands them over.
        const std::size_t position = m_rows++;
        if (m_failure) return;
        try {
            plan(std::move(row), position);
        } catch (...) {
            // Held apart from the reader, which would take any failure for one of the file's format.
            m_failure = std::current_exception();
            // Frees what was planned while the reader goes on to the end of the file. The plan has
            // now lost its root parent too, so no later row may reach it: the test of m_failure
            // above sees to that.
            m_plan = ImportPlan();
        }
    }

    // Once the reader is done: raises the error of the first row that could not be imported.
    void finish()
    {
        // Must run before the plan is used: after a failure the plan is empty, and only this call
        // tells it from a file without rows.
        if (m_failure) std::rethrow_exception(m_failure);
        m_plan.outcome.created = static_cast<std::int64_t>(m_plan.elementCount);
        m_plan.outcome.folders = static_cast<std::int64_t>(m_plan.folders.size());
    }

private:
    void plan(CSVParseResult row, std::size_t position)
    {
        // Read before the search for duplicates, so a link that cannot be read fails the import
        // even on a row that would have been left out.
        std::unique_ptr<TotpUrlDescriptor> totp;
        if (const auto* account = std::get_if<CSVParseResultInternetAccount>(&row)) {
            if (auto read = totpFromText(account->totp, position + 1)) totp = std::make_unique<TotpUrlDescriptor>(std::move(*read));
        }
        // A path has one folder more than it has slashes: "a/b/c" has two slashes and three
        // folders. As many slashes as the limit is therefore already one folder too many.
        if (static_cast<std::size_t>(std::ranges::count(folderOf(row), '/')) >= kMaxImportFolderDepth) {
            throw ImportFileException("The file", "has a folder path of more than " + std::to_string(kMaxImportFolderDepth) +
                                                      " folders (row " + std::to_string(position + 1) + ")",
                                      ImportFileException::Reason::tooDeep);
        }
        // Must come before the texts are moved out below, as it compares the whole row. Real
        // numbers start at 1, so 0 means the row is not named by its position.
        const std::size_t number = takesDefaultName(row) ? m_defaults.numberOf(row, position) : 0;
        ImportPlan::Element element;
        const std::string* folder = nullptr;
        if (auto* account = std::get_if<CSVParseResultInternetAccount>(&row)) {
            if (!account->name.empty()) {
                element.name = std::move(account->name);
            } else if (number != 0) {
                element.name = "Compte Internet " + std::to_string(number);
            } else {
                // With no name and no number, the row is known to have a first address that is not
                // empty. It is read here, before the addresses are moved away.
                element.name = getNonEmptyName("", account->urls.front(), "");
            }
            element.urls = std::move(account->urls);
            element.login = std::move(account->username);
            element.password = std::move(account->password);
            if (!account->note.empty()) element.note = std::move(account->note);
            element.totp = std::move(totp);
            if (isExistingAccount(element)) return;
            folder = &account->folder;
        } else {
            auto& code = std::get<CSVParseResultSecureCode>(row);
            element.isSecureCode = true;
            element.name = number != 0 ? "Code " + std::to_string(number) : std::move(code.name);
            element.password = std::move(code.code);
            // An empty note in the row is no note, as an existing code without one.
            if (!code.note.empty()) element.note = std::move(code.note);
            if (isExistingCode(element)) return;
            folder = &code.folder;
        }
        // Asked for only once the row is kept: duplicates have returned above, so they never cause
        // a folder to be created.
        element.parent = m_folders.parentOf(*folder);
        ++(element.isSecureCode ? m_plan.outcome.secureCodes : m_plan.outcome.accounts);
        // Each block is reserved in full and never grows past that, so adding an element does not
        // move those already planned, and eventsOf can free the blocks one at a time.
        if (m_plan.elements.empty() || m_plan.elements.back().size() == ImportPlan::kElementBlock) {
            m_plan.elements.emplace_back().reserve(ImportPlan::kElementBlock);
        }
        m_plan.elements.back().push_back(std::move(element));
        ++m_plan.elementCount;
        checkCreatedCount(m_plan);
    }

    bool isExistingAccount(ImportPlan::Element& element)
    {
        if (m_accountsByKey.empty()) return false;
        // Name, login and password only narrow the search; findExactSameAccount decides among the
        // accounts that share them.
        const auto same = m_accountsByKey.find(duplicateKey(element.name, element.login, element.password));
        if (same == m_accountsByKey.end()) return false;
        // The texts visit the candidate and come back: nothing is copied.
        CandidateInternetAccountState candidate{std::move(element.name), std::move(element.urls), std::move(element.login),
                                                std::move(element.password), std::move(element.note),
                                                element.totp ? std::optional(std::move(*element.totp)) : std::nullopt};
        const bool duplicate = findExactSameAccount(same->second, candidate) != nullptr;
        element.name = std::move(candidate.name);
        element.urls = std::move(candidate.urls);
        element.login = std::move(candidate.login);
        element.password = std::move(candidate.password);
        element.note = std::move(candidate.note);
        // The candidate has a one-time password only if the element had one, so the pointer still
        // holds an object to move it back into.
        if (candidate.totp) *element.totp = std::move(*candidate.totp);
        if (duplicate) ++m_plan.outcome.duplicates;
        return duplicate;
    }

    bool isExistingCode(const ImportPlan::Element& element)
    {
        if (m_codesByKey.empty()) return false;
        // The key finds codes with the same name, code and note text. The element holds no note
        // rather than an empty one, so an existing code whose note is an empty text shares the key
        // but is not equal.
        const auto same = m_codesByKey.find(duplicateKey(element.name, element.password, element.note.value_or(std::string())));
        if (same == m_codesByKey.end() ||
            !std::ranges::any_of(same->second, [&](const auto& c) { return c->note() == element.note; })) {
            return false;
        }
        ++m_plan.outcome.duplicates;
        return true;
    }

    ImportPlan& m_plan;
    FolderPlanner m_folders;
    DefaultNumbers m_defaults;
    const std::unordered_map<std::string, std::vector<std::shared_ptr<const InternetAccountState>>> m_accountsByKey;
    const std::unordered_map<std::string, std::vector<std::shared_ptr<const SecureCodeState>>> m_codesByKey;
    std::size_t m_rows = 0;
    std::exception_ptr m_failure;
};

}  // namespace

namespace {

// The file's rows into `out`, by the reader of its kind.
void readImportFileInto(std::string_view bytes, ImportType type, ImportRows& out)
{
    // Checked first, before a decoded copy of the bytes could be made.
    if (bytes.size() > kMaxImportFileBytes) {
        throw ImportFileException("The file", "is larger than the " + std::to_string(kMaxImportFileBytes / (1024 * 1024)) +
                                                  " MB an import reads",
                                  ImportFileException::Reason::tooLarge);
    }
    // A workbook is not text, so its bytes go to the reader before any decoding.
    if (type == ImportType::xlsx) return readXlsxRows(bytes, out);
    // UTF-8 is read where it lies; only Latin-1 needs a decoded copy. An XML file may also be
    // UTF-16, known by its mark: it reads as the same text in UTF-8 would.
    std::string decoded;
    // May come to point into the decoded copy, which therefore has to live until the reader
    // returns.
    std::string_view text = bytes;
    if (auto utf16 = type == ImportType::keepass ? decodeUtf16Text(bytes) : std::nullopt) {
        decoded = std::move(*utf16);
        text = decoded;
    } else if (!isWellFormedUtf8(bytes)) {
        decoded = decodeImportText(bytes);
        text = decoded;
    }
    // Workbooks have already returned above; their case is there only to complete the switch. CSV
    // leaves it for the call below.
    switch (type) {
    case ImportType::keepass:
        return readKeepassRows(text, out);
    case ImportType::json:
        return readJsonRows(text, out);
    case ImportType::xlsx:
    case ImportType::csv:
        break;
    }
    readCsvRows(text, out);
}

}  // namespace

ImportRows readImportFile(std::string_view bytes, ImportType type)
{
    ImportRows out;
    try {
        readImportFileInto(bytes, type, out);
    } catch (const std::bad_alloc&) {
        throw importNeedsMoreMemory("The file");
    }
    return out;
}

std::vector<CSVParseResult> readImportRows(std::string_view bytes, ImportType type)
{
    return readImportFile(bytes, type).rows;
}

ImportPlan planImport(std::string_view bytes, ImportType type, const std::vector<std::shared_ptr<const FolderState>>& folders,
                      const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                      const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes)
{
    try {
        ImportPlan plan;
        ImportPlanner planner(plan, folders, internetAccounts, secureCodes);
        ImportRows read;
        // With a handler set, the rows go to the planner as they are read instead of piling up, so
        // the file's rows and the plan are not both held in full.
        read.onRow = [&planner](CSVParseResult row) { planner.add(std::move(row)); };
        readImportFileInto(bytes, type, read);
        // Reached only if the reader raised nothing, which is how its errors come before those of
        // a row.
        planner.finish();
        plan.outcome.unread = std::move(read.unread);
        plan.outcome.dropped = static_cast<std::int64_t>(read.dropped);
        plan.outcome.urlsLeftOut = static_cast<std::int64_t>(read.urlsLeftOut);
        return plan;
    } catch (const std::bad_alloc&) {
        // What was held is freed by now: the refusal needs little.
        throw importNeedsMoreMemory("The file");
    }
}

namespace {

std::vector<TessalyEvent> eventsOf(ImportPlan plan, std::vector<std::string> identifiers, DateTime now)
{
    std::vector<TessalyEvent> events;
    events.reserve(identifiers.size());
    // The first identifiers go to the folders and the rest to the elements in plan order: with 2
    // folders and 3 elements, 0 and 1 are folders, 2 to 4 elements. They are copied, as a folder's
    // identifier is also needed as the parent of what it holds.
    const std::vector<std::string> folderIDs(identifiers.begin(), identifiers.begin() + static_cast<long>(plan.folders.size()));
    for (std::size_t i = 0; i < plan.folders.size(); ++i) {
        ImportPlan::Folder& folder = plan.folders[i];
        events.emplace_back(FolderCreationEvent(folderIDs[i], std::move(folder.name), parentID(folder.parent, folderIDs)));
    }
    // Each distinct parent is resolved once, and the elements pick theirs by index.
    std::vector<std::string> parentIDs;
    parentIDs.reserve(plan.parents.size());
    for (const ImportPlan::Parent& parent : plan.parents) parentIDs.push_back(parentID(parent, folderIDs));
    std::size_t next = plan.folders.size();
    for (std::vector<ImportPlan::Element>& block : plan.elements) {
        for (ImportPlan::Element& element : block) {
            std::string id = std::move(identifiers[next++]);
            if (element.isSecureCode) {
                events.emplace_back(SecureCodeCreationEvent(std::move(id), std::move(element.name), std::move(element.password),
                                                            parentIDs[element.parent], std::move(element.note)));
                continue;
            }
            std::optional<TotpUrlDescriptor> totp;
            if (element.totp) totp = std::move(*element.totp);
            events.emplace_back(InternetAccountCreationEvent(std::move(id), std::move(element.name), std::move(element.urls),
                                                             std::move(element.login), std::move(element.password),
                                                             std::move(element.note), std::move(totp),
                                                             parentIDs[element.parent], now));
        }
        // Swapping with an empty vector gives the block's memory back, which clear() would not, so
        // the plan shrinks while the events grow.
        std::vector<ImportPlan::Element>().swap(block);
    }
    return events;
}

}  // namespace

std::vector<TessalyEvent> buildImportEvents(ImportPlan plan, std::vector<std::string> identifiers, DateTime now)
{
    // eventsOf takes identifiers by running index without checking, so a wrong count has to be
    // refused here.
    if (identifiers.size() != plan.identifiersNeeded()) throw std::invalid_argument("An import plan needs one identifier per folder and element");
    try {
        return eventsOf(std::move(plan), std::move(identifiers), now);
    } catch (const std::bad_alloc&) {
        throw importNeedsMoreMemory("The file");
    }
}

std::int64_t importDataHelper(std::string_view bytes, const std::function<void(std::vector<TessalyEvent>)>& addEvents,
                              const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
                              const std::function<std::string()>& nextElementID, ImportType type,
                              const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                              const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes)
{
    try {
        ImportPlan plan = planImport(bytes, type, getFolders(), internetAccounts, secureCodes);
        // Taken now, because the plan is moved away below. It counts elements, not folders.
        const std::int64_t created = plan.outcome.created;
        std::vector<std::string> identifiers;
        identifiers.reserve(plan.identifiersNeeded());
        // Identifiers are made only once the whole file has been planned, so a refused file uses
        // none.
        for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back(nextElementID());
        // All events go out in a single call, which is made even when there are none.
        addEvents(buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now()));
        return created;
    } catch (const std::bad_alloc&) {
        throw importNeedsMoreMemory("The file");
    }
}

}  // namespace tessaly
