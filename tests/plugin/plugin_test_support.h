#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QTemporaryDir>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "host/app_method_channel.h"
#include "host/engine_host.h"
#include "plugin/tessaly_core_windows.h"
#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/hresult_error.h"
#include "plugin/winapi/key_credential_manager.h"
#include "support/run_task.h"
#include "support/source_dir.h"

namespace tessaly::plugin::testing {

// Texts made by Python's cryptography package (data/make_known_answers.py).
inline std::string knownAnswer(std::string_view key)
{
    // The file is read and parsed once, on the first call. If that throws, the static stays
    // uninitialised and the next call tries again.
    static const boost::json::object answers = [] {
        const auto path = tessaly::testing::sourceDir() / "tests/plugin/data/known_answers.json";
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path.string());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return boost::json::parse(text).as_object();
    }();
    // at() throws for an unknown key and as_string() for a value that is not text, so a mistyped
    // key cannot pass as an empty answer.
    return std::string(answers.at(key).as_string());
}

// Random bytes 0, 1, 2, ... continuing across draws.
class CountingRandom final : public winapi::RandomSource {
public:
    void fill(std::span<std::uint8_t> out) override
    {
        // Held for the whole draw, so two threads drawing at once each get an unbroken run.
        std::lock_guard lock(m_mutex);
        // Draws of 3 and then 2 bytes give 0, 1, 2 and then 3, 4; after 255 the counter wraps to
        // 0.
        for (std::uint8_t& byte : out) byte = m_next++;
    }

private:
    std::mutex m_mutex;
    std::uint8_t m_next = 0;
};

// The plug-in registered with an engine host, called from the app side as the app does.
class PluginChannel {
public:
    PluginChannel() { host.registerPlugin(&RegisterPlugin); }

    MethodReply call(const std::string& method, ChannelValue arguments = ChannelMap{}) const
    {
        return tessaly::testing::runTask(channel.invokeMethod(method, std::move(arguments)));
    }

    // The value of a success reply (a failed test when the reply is anything else).
    ChannelValue value(const std::string& method, ChannelValue arguments = ChannelMap{}) const
    {
        const MethodReply reply = call(method, std::move(arguments));
        const auto* success = std::get_if<MethodSuccess>(&reply);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the null value below lets the caller go on.
        EXPECT_NE(success, nullptr) << method << ": " << toDebugString(reply);
        return success ? success->value : ChannelValue();
    }

    ChannelMap map(const std::string& method, ChannelValue arguments = ChannelMap{}) const
    {
        const ChannelValue reply = value(method, std::move(arguments));
        EXPECT_TRUE(reply.is<ChannelMap>()) << method << ": " << toDebugString(reply);
        // After a failed call the value is null, so this check fails as well and the caller
        // compares against an empty map.
        return reply.is<ChannelMap>() ? reply.get<ChannelMap>() : ChannelMap();
    }

    std::string text(const std::string& method, ChannelValue arguments = ChannelMap{}) const
    {
        const ChannelValue reply = value(method, std::move(arguments));
        EXPECT_TRUE(reply.is<std::string>()) << method << ": " << toDebugString(reply);
        return reply.is<std::string>() ? reply.get<std::string>() : std::string();
    }

    // Must stay declared before channel, whose initialiser uses it.
    EngineHost host;
    AppMethodChannel channel{host, "tessaly_core_windows"};
};

inline MethodReply failedHandler(std::string message)
{
    // The code is the same for each failed handler; tests tell failures apart by the message
    // alone.
    return MethodError{"TESSALY_NATIVE_CPP_EXCEPTION", std::move(message), {}};
}

// A text entry of a reply map, or "" when it is absent or not a text.
inline std::string textOf(const ChannelMap& map, std::string_view key)
{
    const ChannelValue* value = map.find(key);
    return value && value->is<std::string>() ? value->get<std::string>() : std::string();
}

// Windows Hello with a scripted user: answers are taken in order (Success once they run out).
class ScriptedHelloDevice final : public winapi::HelloDevice {
public:
    explicit ScriptedHelloDevice(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    winapi::UserConsentVerifierAvailability Availability() override
    {
        std::lock_guard lock(m_mutex);
        // The literal is larger than the greatest std::int32_t, so the cast is needed to keep its
        // bits as a negative code.
        if (availabilityFails) throw winapi::HResultError(static_cast<std::int32_t>(0x80004005));
        return availability;
    }

    winapi::KeyCredentialStatus Confirm(winapi::HelloPrompt prompt) override
    {
        // The callback is copied and the answer taken under the lock, but the callback runs after
        // it is released. It may therefore call prompts() or answer() without a deadlock; an
        // answer it queues serves the next prompt, not this one.
        std::function<void(winapi::HelloPrompt)> shown;
        winapi::KeyCredentialStatus answer = winapi::KeyCredentialStatus::Success;
        {
            std::lock_guard lock(m_mutex);
            m_prompts.push_back(prompt);
            shown = onPrompt;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
        }
        if (shown) shown(prompt);
        return answer;
    }

    std::filesystem::path KeyFolder() override { return m_folder; }

    void answer(std::initializer_list<winapi::KeyCredentialStatus> answers)
    {
        std::lock_guard lock(m_mutex);
        // Appends, so repeated calls extend the script rather than replace it.
        m_answers.insert(m_answers.end(), answers);
    }

    std::vector<winapi::HelloPrompt> prompts()
    {
        std::lock_guard lock(m_mutex);
        return m_prompts;
    }

    // The three public fields are read under the mutex but assigned directly by tests, so set them
    // before a call that can reach the device.
    winapi::UserConsentVerifierAvailability availability = winapi::UserConsentVerifierAvailability::Available;
    bool availabilityFails = false;
    // Runs on the prompting thread while the prompt is "shown".
    std::function<void(winapi::HelloPrompt)> onPrompt;

private:
    std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::deque<winapi::KeyCredentialStatus> m_answers;
    std::vector<winapi::HelloPrompt> m_prompts;
};

// Sets an environment variable for the scope; restores or removes it after.
class ScopedEnvironment {
public:
    // Keeps the name pointer without copying the text, so the name must outlive the object; string
    // literals do. The old value is read before the body overwrites it.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing;
        // m_had tells the two apart.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

inline std::filesystem::path pathOf(const QTemporaryDir& dir)
{
    return std::filesystem::path(dir.path().toStdString());
}

// Permission bits of a file or folder.
inline unsigned modeOf(const std::filesystem::path& path)
{
    // The mask drops the set-user-id, set-group-id and sticky bits, so a file open to its owner
    // alone compares equal to 0600.
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777;
}

}  // namespace tessaly::plugin::testing
