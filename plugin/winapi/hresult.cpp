/*
 * Gives error codes their English text from one fixed table. PlatformError looks the text up when
 * an error is raised, while MessageOf looks it up only for an error that carries no text of its
 * own.
 */
#include "plugin/winapi/hresult.h"

#include <string_view>

namespace tessaly::winapi {
namespace {

struct SystemMessage {
    HRESULT code;
    std::string_view text;
};

constexpr SystemMessage kMessages[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_FAIL, "Unspecified error"},
    {E_BOUNDS, "The operation attempted to access data outside the valid range"},
    {E_ACCESSDENIED, "Access is denied."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified."},
    {HRESULT_FROM_WIN32(ERROR_CRC), "Data error (cyclic redundancy check)."},
    {HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
     "No mapping for the Unicode character exists in the target multi-byte code page."},
    {HRESULT_FROM_WIN32(ERROR_NOT_FOUND), "Element not found."},
    {HRESULT_FROM_WIN32(ERROR_CANCELLED), "The operation was canceled by the user."},
    {HRESULT_FROM_WIN32(ERROR_INVALID_USER_BUFFER),
     "The supplied user buffer is not valid for the requested operation."},
    {NTE_BAD_LEN, "Bad Length."},
    {NTE_BAD_DATA, "Bad Data."},
    {NTE_BAD_SIGNATURE, "Invalid Signature."},
    {NTE_NO_KEY, "Key does not exist."},
    {NTE_EXISTS, "Object already exists."},
    {NTE_NOT_FOUND, "Object was not found."},
    {NTE_BAD_KEYSET, "Keyset does not exist"},
    {NTE_PROV_DLL_NOT_FOUND, "Provider DLL could not be found."},
    {NTE_FAIL, "An internal error occurred."},
    {NTE_INVALID_HANDLE, "The supplied handle is invalid."},
    {NTE_INVALID_PARAMETER, "The parameter is incorrect."},
    {NTE_NOT_SUPPORTED, "The requested operation is not supported."},
    {NTE_DECRYPTION_FAILURE, "Unable to decrypt the specified data."},
    {NTE_INTERNAL_ERROR, "An internal error occurred."},
    {NTE_DEVICE_NOT_READY, "The device that is required by this cryptographic provider is not ready for use."},
    {NTE_AUTHENTICATION_IGNORED, "The dictionary attack mitigation is triggered and the provided authorization was ignored by the provider."},
    {NTE_INCORRECT_PASSWORD, "The supplied password is not correct."},
    {NTE_ENCRYPTION_FAILURE, "Encryption failed."},
    {NTE_DEVICE_NOT_FOUND, "The device that is required by this cryptographic provider is not found on this platform."},
    {NTE_USER_CANCELLED, "The action was cancelled by the user."},
};

}  // namespace

std::string SystemMessageOf(HRESULT code)
{
    for (const SystemMessage& message : kMessages)
        if (message.code == code) return std::string(message.text);
    // Also the result for S_OK, which has no row.
    return {};
}

// An unlisted code still gives an error with that code, only with an empty message.
HResultError PlatformError(HRESULT code)
{
    return HResultError(code, SystemMessageOf(code));
}

std::string MessageOf(const HResultError& error)
{
    // Returns a copy in both cases, so the text may outlive the error object.
    return error.message().empty() ? SystemMessageOf(error.code()) : error.message();
}

}  // namespace tessaly::winapi
