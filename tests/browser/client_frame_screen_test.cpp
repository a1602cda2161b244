/*
 * Feeds byte streams to a ClientFrameScreen and checks which ones it accepts: a request head, then
 * frames that have to be masked. The frame helper builds the frames in each length form, and every
 * stream is read once whole and once byte by byte, so that the screen's state must survive any
 * split.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/server/client_frame_screen.h"

namespace tessaly::testing {
namespace {

constexpr const char* kRequestHead = "GET /s HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n\r\n";

// A frame head with a 7-bit, 16-bit or 64-bit length, masked or not, then the payload.
std::string frame(std::uint64_t length, bool masked, char fill = 'x')
{
    // 0x81 is the FIN bit with the text opcode: a whole message in one frame.
    std::string bytes(1, static_cast<char>(0x81));
    const char maskBit = masked ? static_cast<char>(0x80) : 0;
    if (length < 126) {
        bytes += static_cast<char>(maskBit | static_cast<char>(length));
    } else if (length <= 0xffff) {
        bytes += static_cast<char>(maskBit | 126);
        // The length goes out high byte first: 300 is 0x012c, so 0x01 and then 0x2c.
        for (int shift = 8; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xff);
    } else {
        bytes += static_cast<char>(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xff);
    }
    if (masked) bytes += std::string("\x01\x02\x03\x04", 4);
    // Payload bytes that would read as an unmasked head if they were taken for one.
    bytes += std::string(static_cast<std::size_t>(length), fill);
    return bytes;
}

TEST(ClientFrameScreen, EveryFrameHeadIsFollowedAndOnlyAnUnmaskedOneIsRefused)
{
    struct Case {
        const char* name;
        std::string stream;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"request head only", kRequestHead, true},
        {"masked frames of every length form", std::string(kRequestHead) + frame(5, true) + frame(300, true, '\x81') +
                                                   frame(70'000, true, '\x01') + frame(0, true),
         true},
        {"an unmasked frame after masked ones", std::string(kRequestHead) + frame(5, true) + frame(3, false), false},
        {"an unmasked empty frame", std::string(kRequestHead) + frame(0, false), false},
        {"an unmasked frame with a long length", std::string(kRequestHead) + frame(200, false), false},
        {"a head line that holds a lone \\r\\n", "GET / HTTP/1.1\r\nA: \r\r\nB: c\r\n\r\n" + frame(2, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFrameScreen whole;
        EXPECT_EQ(whole.read(c.stream), c.accepted);
        // The same bytes as they may arrive, one at a time.
        ClientFrameScreen piecewise;
        bool accepted = true;
        // The read stands left of the && so that it still runs for the bytes after a refusal; the
        // other way round the loop would stop feeding the screen.
        for (char byte : c.stream) accepted = piecewise.read(std::string_view(&byte, 1)) && accepted;
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(piecewise.refused(), !c.accepted);
    }
}

TEST(ClientFrameScreen, APayloadCanBePassedOverUnread)
{
    ClientFrameScreen screen;
    // 0xfe is the mask bit with length code 126, and 0x01 0x00 makes the length 256. The four
    // letters of "mask" serve as the masking key, so the head ends exactly where the payload would
    // start.
    ASSERT_TRUE(screen.read(std::string(kRequestHead) + std::string("\x81\xfe\x01\x00", 4) + "mask"));
    EXPECT_EQ(screen.payloadLeft(), 256u);
    screen.skipPayload(200);
    EXPECT_EQ(screen.payloadLeft(), 56u);
    // The last 56 bytes look like unmasked heads, but they still count as payload. Only the frame
    // after them is judged by its head.
    EXPECT_TRUE(screen.read(std::string(56, '\x81')));
    EXPECT_EQ(screen.payloadLeft(), 0u);
    EXPECT_FALSE(screen.read(frame(1, false)));
}

}  // namespace
}  // namespace tessaly::testing
