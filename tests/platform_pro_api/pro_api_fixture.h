#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base64_key_pair.h"
#include "host/channel_value.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/http/native_http_request.h"
#include "organisation_responder.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"

namespace tessaly::testing {

using Reply = OrganisationResponder::Reply;

// One professional vault's client talking to a scripted organisation server through the app's
// HTTP path, with the vault's device authentication key pair in a temporary data folder.
class ProApiTest : public DataFolderTest {
protected:
    static constexpr std::int64_t kIndex = 3;
    static constexpr const char* kEmail = "ada@example.org";
    static constexpr const char* kDeviceId = "device-7";
    static constexpr const char* kAppVersion = "6.2.0";
    static constexpr const char* kPassword = "correct horse";

    void SetUp() override;
    void TearDown() override;

    ProVaultPublicDescription description(const std::string& serverUrl) const;

    // A full challenge reply with cheap derivation costs.
    static std::string fullChallengesBody(const std::string& deviceChallenge);
    // Scripts one full re-authentication answered with `session`.
    void scriptFullReauth(const std::string& session, const std::string& deviceChallenge = "");
    // Scripts one device-only authentication answered with `session`.
    void scriptDeviceOnlyAuth(const std::string& session);

    // A fresh Base64 challenge.
    static std::string newChallenge();
    // Whether `response` is `challenge` signed with the vault's device key.
    bool isSignedChallenge(const boost::json::value& response, const std::string& challenge) const;
    // The answer the kept password gives to fullChallengesBody's challenge.
    std::string expectedPasswordResponse(const std::string& password) const;

    // Every text the run wrote: breadcrumbs, report messages and local log lines.
    std::vector<std::string> diagnosticTexts();

    // Stands in for the plug-in's proxied request: the same arguments, answered over a real socket.
    static QCoro::Task<std::optional<ChannelMap>> requestOverSocket(NativeHttpRequest request);

    ScopedRecordingReporter m_reporter;
    OrganisationResponder m_server;
    Base64KeyPair m_deviceKeys;
    std::shared_ptr<TessalyProApi> m_api;
};

}  // namespace tessaly::testing
