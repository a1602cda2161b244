#pragma once

#include <chrono>
#include <utility>
#include <vector>

#include <QString>

namespace tessaly {

enum class NotificationType { error, success, info, warning };

// Texts of several toasts in order, each text once: adding a text again changes its type and
// keeps its place.
class OrderedToasts {
public:
    void add(const QString& text, NotificationType type);
    const std::vector<std::pair<QString, NotificationType>>& entries() const noexcept { return m_entries; }
    bool empty() const noexcept { return m_entries.empty(); }

private:
    std::vector<std::pair<QString, NotificationType>> m_entries;
};

// 15 seconds for 50 UTF-16 units of text or more, 5 seconds below.
std::chrono::milliseconds toastDisplayTime(const QString& text);

// The only way the app shows toasts; each call returns at once. Without a toast host nothing is
// shown.
class TessalyNotifications {
public:
    TessalyNotifications() = delete;

    // One toast, after removing every toast on screen.
    static void error(const QString& text);
    static void success(const QString& text);
    static void info(const QString& text);
    static void warning(const QString& text);
    // One toast per entry, stacked upwards from the lowest, above the toasts already shown.
    static void multiple(const OrderedToasts& toasts);

    // The shared error toast of a failed copy to the clipboard.
    static void copyFailed();
};

}  // namespace tessaly
