/*
 * Drives copySensitiveDataToClipboard through a PluginChannel and checks three things: what the Qt
 * clipboard shows, when it is cleared and which text is still pending. A copy with a positive
 * lifetime records its text and arms a timer; when the lifetime ends, the clipboard is cleared if
 * it still holds that exact text. In the fixture tests a hand-moved clock stands in for the GUI
 * timer, so no real time passes. The pending text outlives a single test object, so the fixture
 * drains it on destruction. The last test runs on the real timer instead.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include "plugin/sensitive_clipboard.h"
#include "plugin/winapi/clipboard.h"
#include "plugin/winapi/gui_timer.h"
#include "plugin/winapi/hresult.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace std::chrono_literals;
using testing::failedHandler;
using testing::PluginChannel;

// A clock that moves only when the test says; timers fire as it passes their due time.
class ManualGuiTimer final : public winapi::GuiTimer {
public:
    Clock::time_point Now() override { return m_now; }
    void RunAfter(Clock::duration delay, std::function<void()> callback) override
    {
        m_due.emplace(m_now + delay, std::move(callback));
    }

    // Steps the clock to each due time in turn, so a callback reads its own due time from Now(). A
    // timer that a callback arms at or before the target still fires within the same call.
    void advance(Clock::duration by)
    {
        const Clock::time_point target = m_now + by;
        while (!m_due.empty() && m_due.begin()->first <= target) {
            // Taken out of the map before it runs, because the callback may call RunAfter and
            // change m_due. The node keeps the callback alive meanwhile.
            auto node = m_due.extract(m_due.begin());
            m_now = node.key();
            node.mapped()();
        }
        m_now = target;
    }

    // Fires every timer now, without moving the clock (timers that end early).
    void fireEarly()
    {
        // Callbacks that arm again insert into m_due, not into the map being walked, so a re-armed
        // timer is kept for later instead of firing in this loop.
        auto due = std::move(m_due);
        // A moved-from map has an unspecified content; clear() makes it empty for certain.
        m_due.clear();
        for (auto& [when, callback] : due) callback();
    }

    std::size_t armed() const { return m_due.size(); }

private:
    Clock::time_point m_now{std::chrono::hours(1)};
    // A multimap, since two timers can be due at the same moment; equal keys fire in the order
    // they were armed.
    std::multimap<Clock::time_point, std::function<void()>> m_due;
};

class SensitiveClipboard : public ::testing::Test {
protected:
    SensitiveClipboard() { clipboard()->clear(); }
    // The body runs before the members are destroyed, so the manual timer is still installed here.
    ~SensitiveClipboard() override
    {
        timer->advance(std::chrono::hours(24 * 365));  // let every clearing end
        // A clipboard without text leaves the text pending, as after the image test. Some other
        // text makes the comparison fail, and a failed comparison forgets the pending one.
        clipboard()->setText(QStringLiteral("not a pending text"));
        ClearClipboardIfUnchanged();  // forgets a text left pending
        clipboard()->clear();
    }

    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }
    // Keeps an empty text ("") apart from a clipboard that has no text at all ("<no text>").
    static QString shown()
    {
        const QMimeData* data = clipboard()->mimeData();
        return data && data->hasText() ? data->text() : QStringLiteral("<no text>");
    }
    static QByteArray hint()
    {
        const QMimeData* data = clipboard()->mimeData();
        return data ? data->data(QStringLiteral("x-kde-passwordManagerHint")) : QByteArray();
    }

    ChannelValue copy(ChannelMap arguments) { return plugin.value("copySensitiveDataToClipboard", std::move(arguments)); }
    ChannelValue copy(const std::string& text, std::int32_t seconds)
    {
        return copy(ChannelMap{{"textToCopy", text}, {"secondsToLive", seconds}});
    }

    // Order matters: useTimer is built from timer, and plugin, declared last, is destroyed first,
    // while the manual timer is still in place.
    std::shared_ptr<ManualGuiTimer> timer = std::make_shared<ManualGuiTimer>();
    winapi::ScopedGuiTimer useTimer{timer};
    PluginChannel plugin;
};

TEST_F(SensitiveClipboard, CopyIsMarkedForPasswordManagersAndClearedAfterItsLifetime)
{
    EXPECT_EQ(copy("p@ss wörd", 45), ChannelValue(true));
    EXPECT_EQ(shown(), QStringLiteral("p@ss wörd"));
    EXPECT_EQ(hint(), QByteArray("secret"));
    EXPECT_EQ(PendingClipboardText(), "p@ss wörd");

    // 44 seconds is one short of the lifetime; the next second reaches 45, where advance() fires a
    // timer due exactly then.
    timer->advance(44s);
    EXPECT_EQ(shown(), QStringLiteral("p@ss wörd"));
    timer->advance(1s);
    EXPECT_EQ(shown(), QStringLiteral("<no text>"));
    EXPECT_EQ(PendingClipboardText(), std::nullopt);
}

TEST_F(SensitiveClipboard, LifetimeDefaultsTo30SecondsAndZeroOrLessMeansNone)
{
    EXPECT_EQ(copy(ChannelMap{{"textToCopy", "default"}}), ChannelValue(true));
    timer->advance(29s);
    EXPECT_EQ(shown(), QStringLiteral("default"));
    timer->advance(1s);
    EXPECT_EQ(shown(), QStringLiteral("<no text>"));

    // None of these arms a timer, not even the most negative value, yet the copy still carries the
    // password manager hint.
    for (std::int32_t seconds : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(copy("kept", seconds), ChannelValue(true));
        EXPECT_EQ(timer->armed(), 0u);
        timer->advance(std::chrono::hours(1));
        EXPECT_EQ(shown(), QStringLiteral("kept")) << seconds;
        EXPECT_EQ(hint(), QByteArray("secret"));
    }
}

// The second copy has no lifetime, so it does not replace "first" as the pending text. At 45
// seconds "second" is compared with "first", differs and stays, and the pending text is forgotten.
TEST_F(SensitiveClipboard, CopyWithoutLifetimeLeavesAnEarlierClearingPending)
{
    copy("first", 45);
    copy("second", 0);
    EXPECT_EQ(PendingClipboardText(), "first");
    timer->advance(45s);
    EXPECT_EQ(shown(), QStringLiteral("second"));  // not the pending text: left alone
    EXPECT_EQ(PendingClipboardText(), std::nullopt);
}

// On one time line: "first" would end at 45 and "second" ends at 40 + 45 = 85. The steps stop at
// 45, 84 and 85.
TEST_F(SensitiveClipboard, LaterCopyIsNotClearedByTheEarlierTimer)
{
    copy("first", 45);
    timer->advance(40s);
    copy("second", 45);
    timer->advance(5s);  // the first lifetime ends: the second copy stays
    EXPECT_EQ(shown(), QStringLiteral("second"));
    EXPECT_EQ(PendingClipboardText(), "second");
    timer->advance(39s);
    EXPECT_EQ(shown(), QStringLiteral("second"));
    timer->advance(1s);  // 45 seconds after the second copy
    EXPECT_EQ(shown(), QStringLiteral("<no text>"));

    // A shorter later lifetime decides too.
    copy("long", 300);
    // Replaces the pending text and its end, so the clearing comes after 10 seconds, not 300.
    copy("short", 10);
    timer->advance(10s);
    EXPECT_EQ(shown(), QStringLiteral("<no text>"));
    EXPECT_EQ(PendingClipboardText(), std::nullopt);
}

TEST_F(SensitiveClipboard, TimerThatFiresEarlyWaitsForTheRest)
{
    copy("early", 45);
    timer->advance(20s);
    timer->fireEarly();
    EXPECT_EQ(shown(), QStringLiteral("early"));
    // The early callback saw 25 of its 45 seconds left and armed one new timer for them; 20 + 25
    // completes the lifetime.
    EXPECT_EQ(timer->armed(), 1u);
    timer->advance(25s);
    EXPECT_EQ(shown(), QStringLiteral("<no text>"));
}

// The comparison is exact: a different case or a trailing newline already counts as another text.
TEST_F(SensitiveClipboard, OnlyTheExactTextIsCleared)
{
    for (const QString& other : {QStringLiteral("Secret"), QStringLiteral("secret\n"), QStringLiteral("another")}) {
        copy("secret", 45);
        clipboard()->setText(other);
        timer->advance(45s);
        EXPECT_EQ(shown(), other);
        EXPECT_EQ(PendingClipboardText(), std::nullopt);  // forgotten either way
    }
}

// An image offers no text to compare, so nothing is cleared and nothing is forgotten.
TEST_F(SensitiveClipboard, ClipboardWithoutTextIsLeftAloneAndTheTextStaysPending)
{
    copy("secret", 45);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard()->setImage(image);
    timer->advance(45s);
    ASSERT_NE(clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(clipboard()->mimeData()->hasImage());
    EXPECT_EQ(PendingClipboardText(), "secret");
}

TEST_F(SensitiveClipboard, EmptyTextIsCopiedAsEmptyText)
{
    EXPECT_EQ(copy("", 45), ChannelValue(true));
    // A null QString equals an empty one, so this passes for an empty text but not for "<no
    // text>".
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(PendingClipboardText(), "");
    timer->advance(45s);
    EXPECT_EQ(PendingClipboardText(), std::nullopt);
}

TEST_F(SensitiveClipboard, RefusedOrFailedCopies)
{
    // Stands in for the platform clipboard. GetText returns the very text the test copies, so the
    // comparison at the end of the lifetime matches and Clear is reached.
    class Refusing final : public winapi::Clipboard {
    public:
        bool SetContentWithOptions(std::string_view, const winapi::ClipboardContentOptions& options) override
        {
            if (fail) throw winapi::PlatformError(winapi::E_ACCESSDENIED);
            excludedFromHistory = !options.IsAllowedInHistory && !options.IsRoamable;
            return false;
        }
        std::optional<std::u16string> GetText() override { return u"refused"; }
        void Clear() override { cleared = true; }
        bool fail = false;
        bool excludedFromHistory = false;
        bool cleared = false;
    };
    auto refusing = std::make_shared<Refusing>();
    const winapi::ScopedClipboard useClipboard(refusing);

    // Refused: false, and the clearing still runs.
    EXPECT_EQ(copy("refused", 5), ChannelValue(false));
    EXPECT_TRUE(refusing->excludedFromHistory);
    timer->advance(5s);
    EXPECT_TRUE(refusing->cleared);

    // Failed: false, and nothing starts.
    refusing->fail = true;
    EXPECT_EQ(copy("failed", 5), ChannelValue(false));
    EXPECT_EQ(timer->armed(), 0u);
    EXPECT_EQ(PendingClipboardText(), std::nullopt);
}

// The lifetime must arrive as a 32-bit integer. A string is refused even if it holds digits, and
// 2^40 does not fit in 32 bits, so it travels as a 64-bit value.
TEST_F(SensitiveClipboard, LifetimeOfAnotherTypeFailsTheHandler)
{
    EXPECT_EQ(plugin.call("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "x"}, {"secondsToLive", "45"}}),
              failedHandler("bad variant access"));
    EXPECT_EQ(plugin.call("copySensitiveDataToClipboard", ChannelMap{{"secondsToLive", std::int64_t{1} << 40}}),
              failedHandler("bad variant access"));
}

// No fixture, hence no manual clock: the one-second lifetime passes in real time while spinUntil
// waits for the text to go.
TEST(SensitiveClipboardQtTimer, ClearsOnTheGuiThreadAfterAShortLifetime)
{
    PluginChannel plugin;
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(plugin.value("copySensitiveDataToClipboard", ChannelMap{{"textToCopy", "brief"}, {"secondsToLive", 1}}),
              ChannelValue(true));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("brief"));
    tessaly::testing::spinUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return !data || !data->hasText();
    }, 5s);
    EXPECT_EQ(PendingClipboardText(), std::nullopt);
}

}  // namespace
}  // namespace tessaly::plugin
