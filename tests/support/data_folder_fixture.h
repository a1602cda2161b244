#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaly::testing {

// Points XDG_DATA_HOME at a fresh temporary folder and forgets everything the data folder
// classes keep for the run, before and after each test.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dataHome() const;
    // The app's folder of an installer install of the production flavour.
    std::filesystem::path folder() const { return dataHome() / "Tessaly"; }
    // A file as TessalyFiles stores the name.
    std::filesystem::path stored(const std::string& name) const { return folder() / ("v6-" + name); }
    void createFolder() const;

    // Sorted names of the folder's entries.
    std::vector<std::string> fileNames() const;
    // Lines of the local log files, all days, in file-name order.
    std::vector<std::string> logLines() const;

private:
    QTemporaryDir m_home;
    QByteArray m_previousDataHome;
};

void writeFile(const std::filesystem::path& file, const std::string& text);
std::string readFile(const std::filesystem::path& file);
std::filesystem::perms permissionsOf(const std::filesystem::path& path);

}  // namespace tessaly::testing
