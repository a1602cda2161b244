#include "stories/import/import_table.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "stories/import/csv_reader.h"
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

constexpr std::size_t kMinTextBudget = 64u * 1024u * 1024u;

}  // namespace

void ImportRows::add(CSVParseResult row)
{
    ++added;
    if (onRow) {
        onRow(std::move(row));
    } else {
        rows.emplace_back(std::move(row));
    }
}

void ImportRows::countUnread(const std::optional<std::string>& name, std::size_t position, std::size_t entries)
{
    const auto same = std::ranges::find_if(unread, [&](const UnreadColumn& column) {
        return name ? column.name == name : !column.name && column.position == position;
    });
    if (same != unread.end()) {
        same->entries += entries;
    } else {
        unread.push_back({name, position, entries});
    }
}

ImportTextBudget::ImportTextBudget(std::size_t unpackedBytes, std::string subject)
    : m_left(std::max(kMinTextBudget, unpackedBytes * 4)), m_subject(std::move(subject))
{
}

void ImportTextBudget::spend(std::size_t bytes)
{
    if (bytes > m_left) {
        throw ImportFileException(m_subject, "holds more text once read than an import takes (" +
                                                 std::to_string(kMinTextBudget / (1024 * 1024)) +
                                                 " MB, or four times its size)",
                                  ImportFileException::Reason::tooMuchText);
    }
    m_left -= bytes;
}

std::vector<std::string_view> importColumnNames()
{
    std::vector<std::string_view> names;
    for (const auto& synonyms : kSynonyms) names.push_back(synonyms.front());
    return names;
}

ImportTable::ImportTable(const std::vector<std::optional<std::string>>& header, ImportRows& out,
                         ImportTextBudget& budget)
    : m_out(out), m_budget(budget), m_header(header), m_fieldOf(header.size(), -1)
{
    // Each field reads the first of its names that a column has; where two columns share that
    // name, the later one.
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        for (const std::string_view name : kSynonyms[field]) {
            long column = -1;
            for (std::size_t c = 0; c < m_header.size(); ++c) {
                if (m_header[c] == name) column = static_cast<long>(c);
            }
            if (column < 0) continue;
            if (m_fieldOf[column] < 0) m_fieldOf[column] = static_cast<int>(field);
            break;
        }
    }
}

ImportTable::~ImportTable()
{
    for (const auto& [column, entries] : m_unread) {
        const std::optional<std::string> name = column < m_header.size() ? m_header[column] : std::nullopt;
        m_out.countUnread(name, column + 1, entries);
    }
}

bool ImportTable::readsAnyColumn() const
{
    return std::ranges::any_of(m_fieldOf, [](int field) { return field >= 0; });
}

void ImportTable::cell(std::size_t column, std::string_view text)
{
    const int field = column < m_fieldOf.size() ? m_fieldOf[column] : -1;
    if (field < 0) {
        if (!text.empty()) ++m_unread[column];
        return;
    }
    m_budget.spend(text.size());
    m_cells[field].assign(text);
}

void ImportTable::endRow()
{
    auto& cell = m_cells;
    const bool hasName = !cell[kName].empty();
    if (!cell[kUrls].empty() || (hasName && !cell[kUsername].empty()) || !cell[kTotp].empty()) {
        CSVParseResultInternetAccount account;
        account.folder = std::move(cell[kFolder]);
        account.note = std::move(cell[kNote]);
        account.name = std::move(cell[kName]);
        if (!cell[kUrls].empty()) account.urls = urlsSeparatorsToList(cell[kUrls]);
        account.username = std::move(cell[kUsername]);
        account.password = std::move(cell[kPassword]);
        account.totp = std::move(cell[kTotp]);
        m_out.add(std::move(account));
    } else if (hasName && (!cell[kNote].empty() || !cell[kPassword].empty())) {
        CSVParseResultSecureCode code;
        code.folder = std::move(cell[kFolder]);
        code.name = std::move(cell[kName]);
        code.code = !cell[kPassword].empty() ? std::move(cell[kPassword]) : cell[kNote];
        code.note = std::move(cell[kNote]);
        m_out.add(std::move(code));
    } else if (std::ranges::any_of(m_cells, [](const std::string& text) { return !text.empty(); })) {
        ++m_out.dropped;
    }
    for (std::string& text : m_cells) text.clear();
}

}  // namespace tessaly
