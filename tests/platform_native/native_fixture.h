#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/engine_host.h"
#include "support/recording_error_reporter.h"

namespace tessaly::testing {

// A fresh data folder (XDG_DATA_HOME in a temporary folder), an engine host, and a recording
// error reporter; every facade goes back to its unregistered state after each test.
class NativeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The app's folder of the production flavour.
    std::filesystem::path folder() const;
    // Registers TessalyCoreWindows on the host.
    void registerFacade();

    std::vector<std::string> logs() { return m_reporter->logs; }
    const std::vector<RecordingErrorReporter::Report>& reports() { return m_reporter->reports; }

    EngineHost host;

private:
    QTemporaryDir m_home;
    QByteArray m_previousDataHome;
    ScopedRecordingReporter m_reporter;
};

void writeText(const std::filesystem::path& file, const std::string& text);
std::string readText(const std::filesystem::path& file);

}  // namespace tessaly::testing
