#pragma once

#include <string>
#include <vector>

#include "host/engine_host.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"

namespace tessaly::testing {

// A fresh data folder (created), an engine host and a recording error reporter; every facade goes
// back to its unregistered state before and after each test.
class NativeTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers TessalyCoreWindows on the host.
    void registerFacade();

    std::vector<std::string> logs() { return m_reporter->logs; }
    const std::vector<RecordingErrorReporter::Report>& reports() { return m_reporter->reports; }

    EngineHost host;

private:
    ScopedRecordingReporter m_reporter;
};

}  // namespace tessaly::testing
