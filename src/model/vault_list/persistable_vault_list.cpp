#include "model/vault_list/persistable_vault_list.h"

#include <utility>

#include <boost/json/array.hpp>
#include "core/json_write.h"

#include "core/format_exception.h"
#include "core/hash_combine.h"
#include "core/json_read.h"
#include "model/json_support/to_map_array.h"
#include "core/utf16.h"

namespace tessaly {

namespace {

// Drops the last character, whole: a UTF-8 sequence is never left cut.
void dropLastCharacter(std::string_view& text)
{
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.remove_suffix(text.size() - end);
}

}  // namespace

PersistableVaultList PersistableVaultList::fromJson(const boost::json::object& object)
{
    return {
        json::read<json::TruncatedInteger>(object, "nextVaultIndex"),
        json::read<json::ListOf<json::Record<PersoVaultPublicDescription>>>(object,
                                                                            "persoVaultList"),
        json::read<json::ListOf<json::Record<ProVaultPublicDescription>>>(object, "proVaultList"),
    };
}

boost::json::object PersistableVaultList::toMap() const
{
    return {
        {"nextVaultIndex", nextVaultIndex},
        {"persoVaultList", toMapArray(persoVaultList)},
        {"proVaultList", toMapArray(proVaultList)},
    };
}

PersistableVaultList PersistableVaultList::copyWith(
    std::optional<std::int64_t> nextVaultIndex,
    std::optional<std::vector<PersoVaultPublicDescription>> persoVaultList,
    std::optional<std::vector<ProVaultPublicDescription>> proVaultList) const
{
    return {
        nextVaultIndex.value_or(this->nextVaultIndex),
        persoVaultList ? std::move(*persoVaultList) : this->persoVaultList,
        proVaultList ? std::move(*proVaultList) : this->proVaultList,
    };
}

std::string PersistableVaultList::toFileText() const
{
    return json::serialize(toMap());
}

PersistableVaultList PersistableVaultList::fromFileText(
    std::optional<std::string_view> fileText, const std::function<void(const std::string&)>& log)
{
    const std::string defaultText = defaultList().toFileText();
    std::string_view text = fileText ? *fileText : std::string_view(defaultText);
    bool logged = false;
    while (utf16Length(text) > 2) {
        boost::json::object object;
        try {
            object = json::parseObject(text);
        } catch (const FormatException&) {
            if (!logged && log) {
                log("Vault list file bad format exception : " + std::string(text));
            }
            logged = true;
            dropLastCharacter(text);
            continue;
        }
        return fromJson(object);
    }
    return defaultList();
}

}  // namespace tessaly

std::size_t std::hash<tessaly::PersistableVaultList>::operator()(
    const tessaly::PersistableVaultList& value) const noexcept
{
    return tessaly::hashValues(value.nextVaultIndex, value.persoVaultList, value.proVaultList);
}
