/*
 * Turns a table's cells into import rows, matching header names to seven fields. The constructor
 * settles once which column feeds which field; a reader then passes each row's cells in and ends
 * the row, which makes an account, a secure code or nothing of them. Cells are held only until the
 * row ends, so each row must be ended before the next begins. Text kept is charged to a shared
 * budget, and text no field takes is counted per column and handed to the rows when the table is
 * finished.
 */
#include "stories/import/import_table.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "stories/import/csv_reader.h"
#include "stories/import/export_columns.h"
#include "stories/import/import_errors.h"

namespace tessaly {

namespace {

// The header names each field is read from, in the order tried.
const std::array<std::vector<std::string_view>, 7> kSynonyms = {{
    {"name", "title", "account"},
    {"urls", "url", "web site", "login_uri"},
    {"username", "login", "login name", "login_username"},
    {"password", "pwd", "login_password"},
    {"note", "comments", "notes"},
    {"folder", "group", "category/subcategory"},
    {"totp", "login_totp"},
}};

// The column naming each row's kind, and the kinds it names that a row can become.
constexpr std::string_view kKindColumn = "type";
constexpr std::string_view kAccountKind = "login";
constexpr std::string_view kCodeKind = "note";

constexpr std::size_t kMinTextBudget = 64u * 1024u * 1024u;

// Only the first argument is folded, and only in ASCII, so the second must already be lower-case:
// "Login" matches "login".
bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() &&
           std::ranges::equal(text, lower, [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

struct Synonym {
    std::size_t field;
    // Its place among the field's names: the lower, the more it counts.
    std::size_t rank;
};

// The match is exact, case included: "login_uri" gives field 1 with rank 3, while "Login_URI"
// gives nothing.
std::optional<Synonym> synonymOf(const std::string& name)
{
    static const std::unordered_map<std::string_view, Synonym> kByName = [] {
        std::unordered_map<std::string_view, Synonym> byName;
        for (std::size_t field = 0; field < kSynonyms.size(); ++field) {
            for (std::size_t rank = 0; rank < kSynonyms[field].size(); ++rank) byName.emplace(kSynonyms[field][rank], Synonym{field, rank});
        }
        return byName;
    }();
    const auto found = kByName.find(name);
    if (found == kByName.end()) return std::nullopt;
    return found->second;
}

// What this app's own export wrote between an element's addresses, when the header is its own.
std::optional<std::string_view> ownUrlsSeparator(const HeaderNames& header)
{
    const auto isHeader = [&header](const auto& columns) {
        // Columns ascend from 0, so a last index of size - 1 proves there is no gap: names at 0, 1
        // and 3 give 4 against a size of 3. The caller passes no empty header, which back() needs.
        return header.size() == columns.size() && header.back().first + 1 == header.size() &&
               std::ranges::equal(header, columns, [](const auto& named, std::string_view name) { return named.second == name; });
    };
    if (isHeader(kCsvExportColumns)) return kCsvExportUrlsSeparator;
    if (isHeader(kXlsxExportColumns)) return kXlsxExportUrlsSeparator;
    return std::nullopt;
}

HeaderNames namedColumns(const std::vector<std::optional<std::string>>& header)
{
    HeaderNames named;
    for (std::size_t column = 0; column < header.size(); ++column) {
        // Unnamed columns are skipped but the others keep their own index, so the result stays
        // sorted by column, as the lookup by column requires.
        if (header[column]) named.emplace_back(column, importColumnName(*header[column]));
    }
    return named;
}

}  // namespace

void ImportRows::add(CSVParseResult row)
{
    // Counted before the row is handed on, so the callback already sees its own row in the count.
    ++added;
    if (onRow) {
        onRow(std::move(row));
    } else {
        rows.emplace_back(std::move(row));
    }
}

void ImportRows::countUnread(const std::optional<std::string>& name, std::size_t position, std::size_t entries)
{
    // The list's size is offered as the index and kept only for a column not met before. With two
    // columns listed, a new name gets 2, equal to the size, and is appended; met again, it still
    // gives 2 while the size is 3, so its entries are added.
    std::size_t& at = name ? m_unreadByName.try_emplace(*name, unread.size()).first->second
                           : m_unreadByPosition.try_emplace(position, unread.size()).first->second;
    if (at == unread.size()) {
        unread.push_back({name, position, entries});
    } else {
        unread[at].entries += entries;
    }
}

// A file unpacking to 10 MB gets the 64 MB floor, one of 20 MB gets 80 MB.
ImportTextBudget::ImportTextBudget(std::size_t unpackedBytes, std::string subject)
    : m_left(std::max(kMinTextBudget, unpackedBytes * 4)), m_subject(std::move(subject))
{
}

void ImportTextBudget::spend(std::size_t bytes)
{
    // Tested before subtracting, since the unsigned remainder would otherwise wrap round to a huge
    // budget.
    if (bytes > m_left) {
        throw ImportFileException(m_subject, "holds more text once read than an import takes (" +
                                                 std::to_string(kMinTextBudget / (1024 * 1024)) +
                                                 " MB, or four times its size)",
                                  ImportFileException::Reason::tooMuchText);
    }
    m_left -= bytes;
}

std::string importColumnName(std::string_view name)
{
    if (name.size() <= kMaxImportColumnName) return std::string(name);
    // The byte looked at is the first one cut off, which exists because the name is longer. A
    // three-byte character starting at byte 255 has a continuation byte at 256, so the cut moves
    // back to 255 and drops it whole.
    std::size_t size = kMaxImportColumnName;
    // Back to the first byte of the character the cut falls in.
    while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80) --size;
    return std::string(name.substr(0, size));
}

std::vector<std::string_view> importColumnNames()
{
    std::vector<std::string_view> names;
    for (const auto& synonyms : kSynonyms) names.push_back(synonyms.front());
    return names;
}

ImportTable::ImportTable(HeaderNames header, ImportRows& out, ImportTextBudget& budget)
    : m_out(out), m_budget(budget), m_header(std::move(header))
{
    // Each field reads the first of its names that a column has; where two columns share that
    // name, the later one.
    std::array<std::optional<std::pair<std::size_t, std::size_t>>, kFieldCount> chosen;  // rank, column
    for (const auto& [column, name] : m_header) {
        if (name == kKindColumn) m_kindColumn = column;
        const auto synonym = synonymOf(name);
        if (!synonym) continue;
        auto& best = chosen[synonym->field];
        // With "login", "username" and "login" in columns 0 to 2, column 1 wins by rank, and
        // columns 0 and 2 become repeats.
        if (!best || synonym->rank <= best->first) best = std::pair(synonym->rank, column);
    }
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        // The index is cast straight to Field, so the synonym table must list its fields in the
        // enum's order.
        if (chosen[field]) m_fieldColumns.emplace_back(chosen[field]->second, static_cast<Field>(field));
    }
    // A second pass, because a column's choice is final only once the whole header has been seen.
    for (const auto& [column, name] : m_header) {
        const auto synonym = synonymOf(name);
        if (!synonym || chosen[synonym->field]->second == column) continue;
        m_repeats.emplace(column, std::pair(static_cast<Field>(synonym->field), std::string()));
    }
    if (!m_header.empty()) m_ownUrlsSeparator = ownUrlsSeparator(m_header);
}

ImportTable::ImportTable(const std::vector<std::optional<std::string>>& header, ImportRows& out, ImportTextBudget& budget)
    : ImportTable(namedColumns(header), out, budget)
{
}

void ImportTable::finish()
{
    // Positions are told from 1, hence the + 1. The counts are not cleared, so a second call would
    // add them again.
    for (const auto& [column, entries] : m_unread) m_out.countUnread(nameOf(column), column + 1, entries);
}

std::optional<std::string> ImportTable::nameOf(std::size_t column) const
{
    // The binary search relies on the header being in column order.
    const auto named = std::ranges::lower_bound(m_header, column, {}, &HeaderNames::value_type::first);
    if (named == m_header.end() || named->first != column) return std::nullopt;
    return named->second;
}

bool ImportTable::readsAnyColumn() const
{
    return !m_fieldColumns.empty();
}

void ImportTable::cell(std::size_t column, std::string_view text)
{
    // Without a kind column the optional is empty and equals no index. The kind's text is not
    // kept, so it costs no budget.
    if (column == m_kindColumn) {
        m_kind = text.empty()                              ? Kind::none
                 : equalsIgnoringCase(text, kAccountKind) ? Kind::account
                 : equalsIgnoringCase(text, kCodeKind)    ? Kind::code
                                                          : Kind::other;
        return;
    }
    const auto read = std::ranges::find(m_fieldColumns, column, &std::pair<std::size_t, Field>::first);
    if (read == m_fieldColumns.end()) {
        const auto repeat = m_repeats.find(column);
        if (repeat != m_repeats.end()) {
            // Held until the row ends, because the field's own cell may come later in the row.
            m_budget.spend(text.size());
            repeat->second.second.assign(text);
        } else if (!text.empty()) {
            ++m_unread[column];
        }
        return;
    }
    // Charged before the copy, so text over the budget is refused without being stored.
    m_budget.spend(text.size());
    m_cells[read->second].assign(text);
}

void ImportTable::countRepeatsSayingMore(const std::vector<std::string>& urls)
{
    for (auto& [column, repeat] : m_repeats) {
        auto& [field, text] = repeat;
        // With "ann" as the username, a "login" cell of "ann" adds nothing, but "bob" is counted
        // as unread.
        if (!text.empty() && text != m_cells[field] && (field != kUrls || urls.empty() || text != urls.front())) ++m_unread[column];
        text.clear();
    }
}

void ImportTable::endRow()
{
    auto& cell = m_cells;
    std::vector<std::string> urls;
    if (!cell[kUrls].empty()) {
        urls = m_ownUrlsSeparator ? splitUrls(cell[kUrls], *m_ownUrlsSeparator, kMaxImportUrls, m_out.urlsLeftOut)
                                  : urlsSeparatorsToList(cell[kUrls], kMaxImportUrls, m_out.urlsLeftOut);
        // An address costs a string's place besides its text.
        m_budget.spend(urls.size() * sizeof(std::string));
    }
    // Must come before the cells are moved into an element, as it compares the repeats with them.
    countRepeatsSayingMore(urls);
    // The kind the row becomes; a row dropped is told as a whole, its kind with it.
    Kind made = Kind::none;
    bool dropped = false;
    // The account is tried first, so a row that would suit both kinds becomes an account.
    if (makesInternetAccount(!cell[kUrls].empty(), cell[kName], cell[kUsername], cell[kTotp])) {
        made = Kind::account;
        CSVParseResultInternetAccount account;
        account.folder = std::move(cell[kFolder]);
        account.note = std::move(cell[kNote]);
        account.name = std::move(cell[kName]);
        account.urls = std::move(urls);
        account.username = std::move(cell[kUsername]);
        account.password = std::move(cell[kPassword]);
        account.totp = std::move(cell[kTotp]);
        m_out.add(std::move(account));
    } else if (makesSecureCode(cell[kName], cell[kPassword], cell[kNote])) {
        made = Kind::code;
        CSVParseResultSecureCode code;
        code.folder = std::move(cell[kFolder]);
        code.name = std::move(cell[kName]);
        // Without a password the note serves as the code. It is copied, not moved, because the
        // next line still needs it: a note "1234" ends up as both code and note.
        code.code = !cell[kPassword].empty() ? std::move(cell[kPassword]) : cell[kNote];
        code.note = std::move(cell[kNote]);
        // A row whose field cells are all empty, such as a blank line, is neither added nor
        // counted as dropped.
        m_out.add(std::move(code));
    } else if (std::ranges::any_of(m_cells, [](const std::string& text) { return !text.empty(); })) {
        dropped = true;
        ++m_out.dropped;
    }
    // A "login" cell on a row that became a secure code is counted, as is any kind that is neither
    // of the two known.
    if (m_kind != Kind::none && m_kind != made && !dropped) ++m_unread[*m_kindColumn];
    m_kind = Kind::none;
    // The next row may not supply every cell, and would otherwise inherit this row's text.
    for (std::string& text : m_cells) text.clear();
}

}  // namespace tessaly
