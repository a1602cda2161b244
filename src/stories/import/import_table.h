#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stories/import/csv_parse_result.h"

namespace tessaly {

// A column of an import file whose cells no field reads: its header text (nothing for a column
// without one, then named by its position from 1) and how many of its cells held text.
struct UnreadColumn {
    std::optional<std::string> name;
    std::size_t position = 0;
    std::size_t entries = 0;

    friend bool operator==(const UnreadColumn&, const UnreadColumn&) = default;
};

// What a reader gives: the rows, and the columns it left unread that held text, in the order
// first met (the same name in several tables counts once). With `onRow` set, each row goes to it
// as soon as it is read instead of into `rows`, so that a large file's rows need not all be held.
struct ImportRows {
    std::vector<CSVParseResult> rows;
    std::vector<UnreadColumn> unread;
    std::function<void(CSVParseResult)> onRow;
    // Rows given so far, kept or handed on.
    std::size_t added = 0;
    // Rows that held text in the fields read but that neither an internet account nor a secure
    // code could take, so were left out.
    std::size_t dropped = 0;
    // Web addresses left out of the rows beyond the first kMaxImportUrls of each.
    std::size_t urlsLeftOut = 0;

    void add(CSVParseResult row);
    void countUnread(const std::optional<std::string>& name, std::size_t position, std::size_t entries);

private:
    // Where each column already counted stands in `unread`: by name, or by position when it has
    // none, so that a file of many columns is not searched once per column.
    std::unordered_map<std::string, std::size_t> m_unreadByName;
    std::unordered_map<std::size_t, std::size_t> m_unreadByPosition;
};

// The most text the rows of one import may hold: four times what the file unpacks to, and never
// less than 64 MB, so that text a file names once and rows repeat (a workbook's shared text, a
// KeePass group path) cannot grow past what memory holds, nor short texts that each cost more
// than their bytes (a web address). Beyond it, ImportFileException names `subject`.
class ImportTextBudget {
public:
    ImportTextBudget(std::size_t unpackedBytes, std::string subject);
    void spend(std::size_t bytes);

private:
    std::size_t m_left;
    std::string m_subject;
};

// The most of a column's name an import keeps: more than the user is shown of it, and more than
// any name a field reads. Two columns whose names are alike that far are one to the user.
inline constexpr std::size_t kMaxImportColumnName = 256;

// A column's name as an import keeps it: its first kMaxImportColumnName bytes, cut between two
// characters.
std::string importColumnName(std::string_view name);

// The column names an import reads, one per field (the first of its synonyms), in the order
// name, urls, username, password, note, folder, totp.
std::vector<std::string_view> importColumnNames();

// The named columns of a table's header: each column (from 0) once, in column order.
using HeaderNames = std::vector<std::pair<std::size_t, std::string>>;

// One table's data rows turned into import rows cell by cell, with the header synonyms: a row
// keeps only the cells of the columns its fields read, so its size never depends on how far its
// cells lie; the other cells holding text are only counted. What it holds and does per table
// follows the header's named columns, never how far they lie.
class ImportTable {
public:
    // The names as importColumnName keeps them.
    ImportTable(HeaderNames header, ImportRows& out, ImportTextBudget& budget);
    // A header of every column up to its last, nothing for a column without a name; the names
    // are kept as importColumnName keeps them.
    ImportTable(const std::vector<std::optional<std::string>>& header, ImportRows& out, ImportTextBudget& budget);
    ImportTable(const ImportTable&) = delete;
    ImportTable& operator=(const ImportTable&) = delete;

    // Whether any column of the header is one a field reads.
    bool readsAnyColumn() const;
    // Whether the header is that of this app's own CSV or workbook export, whose cells are read
    // as they were written.
    bool readsOwnExport() const { return m_ownUrlsSeparator.has_value(); }

    // The cell at `column` (from 0) of the row being read.
    void cell(std::size_t column, std::string_view text);
    // Ends the row: classified, then added or dropped.
    void endRow();
    // After the last row: the columns left unread are counted into the rows. A table given up
    // halfway (its file refused) counts nothing.
    void finish();

private:
    enum Field { kName, kUrls, kUsername, kPassword, kNote, kFolder, kTotp, kFieldCount };
    // What a row's kind cell names, by the kinds of element a row becomes.
    enum class Kind { none, account, code, other };

    // The name of a column, nothing when it has none.
    std::optional<std::string> nameOf(std::size_t column) const;
    // Counts the cells of the other columns named for a field that hold more than the field's
    // own cell or first address (`urls` the row's addresses), and empties them.
    void countRepeatsSayingMore(const std::vector<std::string>& urls);

    ImportRows& m_out;
    ImportTextBudget& m_budget;
    HeaderNames m_header;
    // The column each field reads, at most one per field.
    std::vector<std::pair<std::size_t, Field>> m_fieldColumns;
    // The other columns named for a field, by column, and the field and row's cell of each: such
    // a cell is unread only when it holds more than the field's own cell or first address (as a
    // CSV export's "url" column does not).
    std::unordered_map<std::size_t, std::pair<Field, std::string>> m_repeats;
    // In this app's own export, what it wrote between an element's web addresses.
    std::optional<std::string_view> m_ownUrlsSeparator;
    // The column that names each row's kind ("type", as a manager's export has it), if any: its
    // text is held by the kind of the element the row becomes when it names that kind.
    std::optional<std::size_t> m_kindColumn;
    // By column, how many of its cells held text that no field reads.
    std::map<std::size_t, std::size_t> m_unread;
    std::array<std::string, kFieldCount> m_cells;
    Kind m_kind = Kind::none;
};

}  // namespace tessaly
