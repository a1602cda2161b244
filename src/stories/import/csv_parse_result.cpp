#include "stories/import/csv_parse_result.h"

#include "core/hash_combine.h"

namespace tessaly {

const std::string& folderOf(const CSVParseResult& row)
{
    return std::visit([](const auto& r) -> const std::string& { return r.folder; }, row);
}

std::size_t CSVParseResultHash::operator()(const CSVParseResult& row) const noexcept
{
    if (const auto* a = std::get_if<CSVParseResultInternetAccount>(&row)) {
        return hashValues(0, a->folder, a->note, a->name, a->urls, a->username, a->password, a->totp);
    }
    const auto& c = std::get<CSVParseResultSecureCode>(row);
    return hashValues(1, c.folder, c.note, c.name, c.code);
}

}  // namespace tessaly
