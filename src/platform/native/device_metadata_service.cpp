/*
 * Builds the device description once and shares it among all callers. The first call stores an
 * empty completion and starts a coroutine to fill it; that call and later ones wait on the same
 * completion. The coroutine asks the plug-in for the device type, then reads the system through
 * the test reader or readOperatingSystemInfo. Each stage has its own fallback, so one failed part
 * does not discard the others, and failures go to the error reporter.
 */
#include "platform/native/device_metadata_service.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include "core/error_reporter_interface.h"
#include "platform/async/shared_completion.h"
#include "platform/native/tessaly_platform.h"

namespace tessaly {
namespace {

constexpr const char* kContext = "device_info._getWindowsDeviceMetadata";
constexpr const char* kUnknownVersion = "Windows version ???";
constexpr const char* kUnknownComputer = "Unknown PC";
constexpr const char* kDefaultDeviceType = "PC";

std::function<OperatingSystemInfo()>& infoReader()
{
    static std::function<OperatingSystemInfo()> reader;
    return reader;
}

std::optional<SharedCompletion<DeviceMetadata>>& cachedDescription()
{
    static std::optional<SharedCompletion<DeviceMetadata>> cached;
    return cached;
}

// The value of one key of an os-release file, unquoted.
QString osReleaseValue(const QString& content, const QString& key)
{
    // The anchor at the line start keeps NAME from matching inside PRETTY_NAME=. Without a match
    // the capture, and so the result, is empty. The key goes into the pattern unescaped, so it
    // must hold no regex characters.
    const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    QString value = line.match(content).captured(1).trimmed();
    // Strips one matching pair of quotes: "Debian" in quotes has size 8 and keeps the 6 characters
    // from index 1. The size check leaves a lone quote character alone.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

QCoro::Task<std::string> deviceType()
{
    try {
        const std::optional<std::string> type = co_await TessalyPlatform::getDeviceType();
        // No type or an empty one falls through to the default without a report; only an exception
        // is reported.
        if (type && !type->empty()) co_return *type;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), kContext);
    }
    co_return kDefaultDeviceType;
}

QCoro::Task<DeviceMetadata> describeDevice()
{
    try {
        std::string type = co_await deviceType();
        DeviceMetadata metadata{"windows", kUnknownVersion, std::move(type), kUnknownComputer,
                                TessalyPlatform::isStoreApp() ? InstallType::store : InstallType::msi};
        // The inner try keeps the device type and install type already found when reading the
        // system fails; version and computer name then stay at their unknown placeholders.
        try {
            const auto& reader = infoReader();
            const OperatingSystemInfo info = reader ? reader() : readOperatingSystemInfo();
            metadata.osNameAndVersion = info.productName + " " + info.displayVersion + " (" +
                                        std::to_string(info.majorVersion) + "." + std::to_string(info.minorVersion) +
                                        "." + std::to_string(info.buildNumber) + ")";
            metadata.deviceName = info.computerName;
        } catch (...) {
            errorReporter().reportException(std::current_exception(), kContext);
        }
        co_return metadata;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), kContext);
    }
    // Reached only when something outside the inner try failed, such as the install type check;
    // even a device type already found is then replaced by the default.
    co_return DeviceMetadata{"windows", kUnknownVersion, kDefaultDeviceType, kUnknownComputer, InstallType::msi};
}

// Takes the completion by value, so it lives in the coroutine's frame and outlasts a reset of the
// cache. describeDevice must not throw: complete would be skipped and the waiters would never
// resume.
QCoro::Task<> fill(SharedCompletion<DeviceMetadata> completion)
{
    completion.complete(co_await describeDevice());
}

}  // namespace

QCoro::Task<DeviceMetadata> getDeviceMetadataWithCache()
{
    auto& cached = cachedDescription();
    if (!cached) {
        // Stored before fill starts, because a QCoro task runs at once up to its first suspension;
        // a call arriving while it is suspended finds the entry and does not start a second read.
        cached.emplace();
        fill(*cached);
    }
    // A local copy, since the cached optional may be reset while this coroutine is suspended.
    const SharedCompletion<DeviceMetadata> completion = *cached;
    co_return co_await completion.wait();
}

OperatingSystemInfo readOperatingSystemInfo()
{
    QString osRelease;
    // The first file that opens wins, even if it lacks a key; the second path is not consulted
    // then.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            osRelease = QString::fromUtf8(file.readAll());
            break;
        }
    }
    OperatingSystemInfo info;
    info.productName = osReleaseValue(osRelease, QStringLiteral("NAME")).toStdString();
    info.displayVersion = osReleaseValue(osRelease, QStringLiteral("VERSION_ID")).toStdString();
    // The third number is optional: "6.8.12-generic" gives 6, 8 and 12, while "6.8" gives 6, 8 and
    // 0, as an empty capture converts to 0.
    const QRegularExpressionMatch kernel =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(QSysInfo::kernelVersion());
    info.computerName = QSysInfo::machineHostName().toStdString();
    if (info.productName.empty() || !kernel.hasMatch() || info.computerName.empty())
        throw std::runtime_error("The operating system's description could not be read");
    info.majorVersion = kernel.captured(1).toInt();
    info.minorVersion = kernel.captured(2).toInt();
    info.buildNumber = kernel.captured(3).toInt();
    return info;
}

void setOperatingSystemInfoReaderForTesting(std::function<OperatingSystemInfo()> reader)
{
    infoReader() = std::move(reader);
    // Without this reset the next call would return the description made with the previous reader.
    cachedDescription().reset();
}

}  // namespace tessaly
