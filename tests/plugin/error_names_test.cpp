/*
 * Pins the texts that error codes are turned into, with one table of codes and names per test.
 * HRESULTs get a symbolic name or hexadecimal digits, WinHTTP codes get a name or a decimal
 * number, and curl results are first converted to WinHTTP codes and then named.
 */
#include <gtest/gtest.h>

#include "plugin/handlers/win_http_error_line.h"
#include "plugin/hresult_names.h"
#include "plugin/winapi/last_error.h"
#include "plugin/winapi/winhttp.h"

#include <curl/curl.h>

namespace tessaly::plugin {
namespace {

TEST(ErrorNameOf, NamesTheTableAndWritesOtherCodesInHexadecimal)
{
    // Several rows sit on the edges of a run of names: 0x80090001 and 0x80090038 are named, while
    // 0x80090000 and 0x80090039 just outside are not. Unnamed codes are written in upper case and
    // without padding, so 1 becomes "0x1" and 0x8000ffff becomes "0x8000FFFF".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "SUCCESS"},
        {1, "0x1"},
        {0x80070002, "ERROR_FILE_NOT_FOUND"},
        {0x80070005, "ERROR_ACCESS_DENIED"},
        {0x80070006, "0x80070006"},
        {0x800704C7, "ERROR_CANCELLED"},
        {0x80070520, "ERROR_NO_SUCH_LOGON_SESSION"},
        {0x80090000, "0x80090000"},
        {0x80090001, "NTE_BAD_UID"},
        {0x80090016, "NTE_BAD_KEYSET"},
        {0x80090020, "NTE_FAIL"},
        {0x80090036, "NTE_USER_CANCELLED"},
        {0x80090038, "NTE_NOT_ACTIVE_CONSOLE"},
        {0x80090039, "0x80090039"},
        {0x80100001, "SCARD_F_INTERNAL_ERROR"},
        {0x80100034, "SCARD_E_READ_ONLY_CARD"},
        {0x80100035, "0x80100035"},
        {0x80100064, "0x80100064"},
        {0x80100065, "SCARD_W_UNSUPPORTED_CARD"},
        {0x80100072, "SCARD_W_CACHE_ITEM_TOO_BIG"},
        {0x80100073, "0x80100073"},
        {0x80004005, "0x80004005"},
        {0x8000ffff, "0x8000FFFF"},
        {0xffffffff, "0xFFFFFFFF"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(ErrorNameOf(code), name) << std::hex << code;
}

TEST(WinHttpErrorLine, NamesTheThreadsLastError)
{
    // Code 12192 has two names, and the line gives both. Unknown codes are printed as unsigned
    // decimals, so the largest is 4294967295 and not -1.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {12002, "ERROR_WINHTTP_TIMEOUT"},
        {12029, "ERROR_WINHTTP_CANNOT_CONNECT"},
        {12175, "ERROR_WINHTTP_SECURE_FAILURE"},
        {12192, "ERROR_WINHTTP_FEATURE_DISABLED OR WINHTTP_ERROR_LAST"},
        {8, "WINHTTP_RESET_SCRIPT_CACHE"},
        {65535, "WINHTTP_RESET_ALL"},
        {262144, "WINHTTP_RESET_DISCARD_RESOLVERS"},
        {12003, "unknown error code 12003"},
        {0, "unknown error code 0"},
        {4294967295u, "unknown error code 4294967295"},
    };
    for (const auto& [code, name] : cases) {
        // Set directly before the call, because the code is not passed in but read from the
        // thread's last error, which other calls may overwrite.
        winapi::SetLastError(code);
        // The argument 3 ends up in the prefix, and the line brings its own line break.
        EXPECT_EQ(WinHttpErrorLine(3), std::string("TESSALY_WINHTTP_3 ") + name + "\n");
    }
}

TEST(WinHttpStandIn, TransferFailuresTakeWinHttpNames)
{
    // Proxy and host lookup failures share one name. Out of memory comes out as
    // WINHTTP_RESET_SCRIPT_CACHE, the name that code 8 has in the test above.
    const std::pair<CURLcode, const char*> cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, "ERROR_WINHTTP_NAME_NOT_RESOLVED"},
        {CURLE_COULDNT_RESOLVE_PROXY, "ERROR_WINHTTP_NAME_NOT_RESOLVED"},
        {CURLE_COULDNT_CONNECT, "ERROR_WINHTTP_CANNOT_CONNECT"},
        {CURLE_OPERATION_TIMEDOUT, "ERROR_WINHTTP_TIMEOUT"},
        {CURLE_PEER_FAILED_VERIFICATION, "ERROR_WINHTTP_SECURE_FAILURE"},
        {CURLE_SSL_CONNECT_ERROR, "ERROR_WINHTTP_SECURE_CHANNEL_ERROR"},
        {CURLE_RECV_ERROR, "ERROR_WINHTTP_CONNECTION_ERROR"},
        {CURLE_GOT_NOTHING, "ERROR_WINHTTP_INVALID_SERVER_RESPONSE"},
        {CURLE_TOO_MANY_REDIRECTS, "ERROR_WINHTTP_REDIRECT_FAILED"},
        {CURLE_OUT_OF_MEMORY, "WINHTTP_RESET_SCRIPT_CACHE"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(WinHttpErrorName(winapi::WinHttpErrorForCurlCode(code)), name) << code;
}

}  // namespace
}  // namespace tessaly::plugin
