/*
 * Turns HRESULTs into names for replies and logs. A few system errors are looked up by code; the
 * security and smart card errors sit in dense runs, where a name's position gives its code. A code
 * outside these tables comes back as hexadecimal text, so a caller always gets something
 * printable.
 */
#include "plugin/hresult_names.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace tessaly::plugin {
namespace {

// For codes too scattered to be found by position; each entry carries its own code.
struct NamedCode {
    std::uint32_t code;
    std::string_view name;
};

// HRESULTs that carry Windows system errors (facility 7), named by the system error.
constexpr NamedCode kSystemErrors[] = {
    {0x80070002, "ERROR_FILE_NOT_FOUND"},    {0x80070005, "ERROR_ACCESS_DENIED"},
    {0x8007000E, "ERROR_OUTOFMEMORY"},       {0x80070032, "ERROR_NOT_SUPPORTED"},
    {0x80070057, "ERROR_INVALID_PARAMETER"}, {0x800704C7, "ERROR_CANCELLED"},
    {0x80070520, "ERROR_NO_SUCH_LOGON_SESSION"},
};

// 0x80090001 onwards, one name per code.
constexpr std::string_view kSecurityErrors[] = {
    "NTE_BAD_UID",
    "NTE_BAD_HASH",
    "NTE_BAD_KEY",
    "NTE_BAD_LEN",
    "NTE_BAD_DATA",
    "NTE_BAD_SIGNATURE",
    "NTE_BAD_VER",
    "NTE_BAD_ALGID",
    "NTE_BAD_FLAGS",
    "NTE_BAD_TYPE",
    "NTE_BAD_KEY_STATE",
    "NTE_BAD_HASH_STATE",
    "NTE_NO_KEY",
    "NTE_NO_MEMORY",
    "NTE_EXISTS",
    "NTE_PERM",
    "NTE_NOT_FOUND",
    "NTE_DOUBLE_ENCRYPT",
    "NTE_BAD_PROVIDER",
    "NTE_BAD_PROV_TYPE",
    "NTE_BAD_PUBLIC_KEY",
    "NTE_BAD_KEYSET",
    "NTE_PROV_TYPE_NOT_DEF",
    "NTE_PROV_TYPE_ENTRY_BAD",
    "NTE_KEYSET_NOT_DEF",
    "NTE_KEYSET_ENTRY_BAD",
    "NTE_PROV_TYPE_NO_MATCH",
    "NTE_SIGNATURE_FILE_BAD",
    "NTE_PROVIDER_DLL_FAIL",
    "NTE_PROV_DLL_NOT_FOUND",
    "NTE_BAD_KEYSET_PARAM",
    "NTE_FAIL",
    "NTE_SYS_ERR",
    "NTE_SILENT_CONTEXT",
    "NTE_TOKEN_KEYSET_STORAGE_FULL",
    "NTE_TEMPORARY_PROFILE",
    "NTE_FIXEDPARAMETER",
    "NTE_INVALID_HANDLE",
    "NTE_INVALID_PARAMETER",
    "NTE_BUFFER_TOO_SMALL",
    "NTE_NOT_SUPPORTED",
    "NTE_NO_MORE_ITEMS",
    "NTE_BUFFERS_OVERLAP",
    "NTE_DECRYPTION_FAILURE",
    "NTE_INTERNAL_ERROR",
    "NTE_UI_REQUIRED",
    "NTE_HMAC_NOT_SUPPORTED",
    "NTE_DEVICE_NOT_READY",
    "NTE_AUTHENTICATION_IGNORED",
    "NTE_VALIDATION_FAILED",
    "NTE_INCORRECT_PASSWORD",
    "NTE_ENCRYPTION_FAILURE",
    "NTE_DEVICE_NOT_FOUND",
    "NTE_USER_CANCELLED",
    "NTE_PASSWORD_CHANGE_REQUIRED",
    "NTE_NOT_ACTIVE_CONSOLE",
};
// Position is the code here, so one missing or extra line would shift the names after it. The
// count catches that, but not two names in the wrong order. The 56 entries cover 0x80090001 to
// 0x80090038.
static_assert(std::size(kSecurityErrors) == 56);

// 0x80100001 onwards.
constexpr std::string_view kSmartCardErrors[] = {
    "SCARD_F_INTERNAL_ERROR",
    "SCARD_E_CANCELLED",
    "SCARD_E_INVALID_HANDLE",
    "SCARD_E_INVALID_PARAMETER",
    "SCARD_E_INVALID_TARGET",
    "SCARD_E_NO_MEMORY",
    "SCARD_F_WAITED_TOO_LONG",
    "SCARD_E_INSUFFICIENT_BUFFER",
    "SCARD_E_UNKNOWN_READER",
    "SCARD_E_TIMEOUT",
    "SCARD_E_SHARING_VIOLATION",
    "SCARD_E_NO_SMARTCARD",
    "SCARD_E_UNKNOWN_CARD",
    "SCARD_E_CANT_DISPOSE",
    "SCARD_E_PROTO_MISMATCH",
    "SCARD_E_NOT_READY",
    "SCARD_E_INVALID_VALUE",
    "SCARD_E_SYSTEM_CANCELLED",
    "SCARD_F_COMM_ERROR",
    "SCARD_F_UNKNOWN_ERROR",
    "SCARD_E_INVALID_ATR",
    "SCARD_E_NOT_TRANSACTED",
    "SCARD_E_READER_UNAVAILABLE",
    "SCARD_P_SHUTDOWN",
    "SCARD_E_PCI_TOO_SMALL",
    "SCARD_E_READER_UNSUPPORTED",
    "SCARD_E_DUPLICATE_READER",
    "SCARD_E_CARD_UNSUPPORTED",
    "SCARD_E_NO_SERVICE",
    "SCARD_E_SERVICE_STOPPED",
    "SCARD_E_UNEXPECTED",
    "SCARD_E_ICC_INSTALLATION",
    "SCARD_E_ICC_CREATEORDER",
    "SCARD_E_UNSUPPORTED_FEATURE",
    "SCARD_E_DIR_NOT_FOUND",
    "SCARD_E_FILE_NOT_FOUND",
    "SCARD_E_NO_DIR",
    "SCARD_E_NO_FILE",
    "SCARD_E_NO_ACCESS",
    "SCARD_E_WRITE_TOO_MANY",
    "SCARD_E_BAD_SEEK",
    "SCARD_E_INVALID_CHV",
    "SCARD_E_UNKNOWN_RES_MNG",
    "SCARD_E_NO_SUCH_CERTIFICATE",
    "SCARD_E_CERTIFICATE_UNAVAILABLE",
    "SCARD_E_NO_READERS_AVAILABLE",
    "SCARD_E_COMM_DATA_LOST",
    "SCARD_E_NO_KEY_CONTAINER",
    "SCARD_E_SERVER_TOO_BUSY",
    "SCARD_E_PIN_CACHE_EXPIRED",
    "SCARD_E_NO_PIN_CACHE",
    "SCARD_E_READ_ONLY_CARD",
};
// The 52 entries end at 0x80100034. Codes from 0x80100035 to 0x80100064 lie between the two smart
// card tables and are reported in hexadecimal.
static_assert(std::size(kSmartCardErrors) == 52);

// 0x80100065 onwards.
constexpr std::string_view kSmartCardWarnings[] = {
    "SCARD_W_UNSUPPORTED_CARD",
    "SCARD_W_UNRESPONSIVE_CARD",
    "SCARD_W_UNPOWERED_CARD",
    "SCARD_W_RESET_CARD",
    "SCARD_W_REMOVED_CARD",
    "SCARD_W_SECURITY_VIOLATION",
    "SCARD_W_WRONG_CHV",
    "SCARD_W_CHV_BLOCKED",
    "SCARD_W_EOF",
    "SCARD_W_CANCELLED_BY_USER",
    "SCARD_W_CARD_NOT_AUTHENTICATED",
    "SCARD_W_CACHE_ITEM_NOT_FOUND",
    "SCARD_W_CACHE_ITEM_STALE",
    "SCARD_W_CACHE_ITEM_TOO_BIG",
};
// The 14 entries end at 0x80100072.
static_assert(std::size(kSmartCardWarnings) == 14);

// Finds a code in a run whose first name belongs to `first`, or returns null. The lower bound is
// tested before the subtraction, which would wrap around for smaller codes. For 0x80090016 the
// offset from 0x80090001 is 21, which is NTE_BAD_KEYSET; 0x80090039 has offset 56 and is outside.
// The pointer refers to a static table and stays valid.
template <std::size_t N>
const std::string_view* inRun(std::uint32_t code, std::uint32_t first, const std::string_view (&names)[N])
{
    return code >= first && code - first < N ? &names[code - first] : nullptr;
}

}  // namespace

std::string HresultHexText(std::uint32_t code)
{
    // The longest text, "0xFFFFFFFF", needs 11 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
    return text;
}

std::string ErrorNameOf(std::uint32_t code)
{
    // Only zero is named "SUCCESS"; another non-negative code, such as 1, comes back as "0x1"
    // although it is no failure.
    if (code == 0) return "SUCCESS";
    for (const auto& [known, name] : kSystemErrors)
        if (known == code) return std::string(name);
    // The ranges do not overlap, so the order of the lookups does not affect the result. A new
    // table must keep to that or be placed with care.
    const std::string_view* name = inRun(code, 0x80090001, kSecurityErrors);
    if (!name) name = inRun(code, 0x80100001, kSmartCardErrors);
    if (!name) name = inRun(code, 0x80100065, kSmartCardWarnings);
    // E_FAIL, for instance, is in no table and gives "0x80004005".
    return name ? std::string(*name) : HresultHexText(code);
}

}  // namespace tessaly::plugin
