/*
 * Works on single import rows: reads the folder of either kind, tests which kind of element the
 * fields suffice for, and hashes a row for lookup.
 */
#include "stories/import/csv_parse_result.h"

#include "core/hash_combine.h"

namespace tessaly {

const std::string& folderOf(const CSVParseResult& row)
{
    // The reference points into the row, so it must not outlive it.
    return std::visit([](const auto& r) -> const std::string& { return r.folder; }, row);
}

bool makesInternetAccount(bool hasUrls, std::string_view name, std::string_view username, std::string_view totp)
{
    return hasUrls || (!name.empty() && !username.empty()) || !totp.empty();
}

bool makesSecureCode(std::string_view name, std::string_view password, std::string_view note)
{
    return !name.empty() && (!password.empty() || !note.empty());
}

std::size_t CSVParseResultHash::operator()(const CSVParseResult& row) const noexcept
{
    // The leading 0 or 1 sets the two kinds apart.
    if (const auto* a = std::get_if<CSVParseResultInternetAccount>(&row)) {
        return hashValues(0, a->folder, a->note, a->name, a->urls, a->username, a->password, a->totp);
    }
    const auto& c = std::get<CSVParseResultSecureCode>(row);
    return hashValues(1, c.folder, c.note, c.name, c.code);
}

}  // namespace tessaly
