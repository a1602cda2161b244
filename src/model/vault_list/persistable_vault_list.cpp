/*
 * Converts the vault list between its file text, a JSON object and the struct. Loading goes
 * through fromFileText, which repairs damaged text where it can and then hands the object to
 * fromJson; saving goes through toMap and toFileText. Neither direction touches the file itself.
 */
#include "model/vault_list/persistable_vault_list.h"

#include <utility>

#include <boost/json/array.hpp>
#include "core/json_write.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "model/json_support/to_map_array.h"

namespace tessaly {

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
    // An omitted argument keeps the current value, while an empty list that is passed in replaces
    // it. The parameters hide the fields of the same names, hence the explicit this.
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
    if (!fileText) {
        return defaultList();
    }
    const std::optional<boost::json::object> object =
        json::parseObjectRepairingEnd(*fileText, [&] {
            // The log is empty by default, and calling an empty std::function would throw.
            if (log) {
                log("Vault list file bad format exception : " + std::string(*fileText));
            }
        });
    // Only text that yields no object falls back to the default list. An object with a missing key
    // still raises from fromJson.
    return object ? fromJson(*object) : defaultList();
}

}  // namespace tessaly

std::size_t std::hash<tessaly::PersistableVaultList>::operator()(
    const tessaly::PersistableVaultList& value) const noexcept
{
    // Covers the same three fields as the equality operator, so equal lists get equal hashes.
    return tessaly::hashValues(value.nextVaultIndex, value.persoVaultList, value.proVaultList);
}
