#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Widget and coroutine tests need a running application object; the offscreen platform keeps
// them headless.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Tests never reach the user's desktop keyring; those that need one start their own.
    if (qEnvironmentVariableIsEmpty("TESSALY_KEYRING")) qputenv("TESSALY_KEYRING", "off");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
