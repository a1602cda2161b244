/*
 * Walks a client's byte stream as a state machine: it looks for the blank line that ends the HTTP
 * request, then alternates between gathering a frame head and passing over that frame's payload.
 * All progress is kept in the object, so a head or the blank line may arrive split over several
 * reads. A refusal is permanent: read stops at that point and returns false from then on.
 */
#include "browser/server/client_frame_screen.h"

#include <algorithm>

namespace tessaly {

namespace {

constexpr std::string_view kRequestHeadEnd = "\r\n\r\n";

// The head's size once its first two bytes are known: they, the extended length, the mask.
std::size_t frameHeadSize(unsigned char second)
{
    const unsigned length = second & 0x7f;
    const std::size_t extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    // With length marker 126 a masked head takes 2 + 2 + 4 = 8 bytes; the longest, 2 + 8 + 4 = 14,
    // exactly fills m_frameHead.
    return 2 + extended + ((second & 0x80) != 0 ? 4 : 0);
}

std::uint64_t payloadLength(const unsigned char* head)
{
    const unsigned length = head[1] & 0x7f;
    if (length < 126) return length;
    const int bytes = length == 126 ? 2 : 8;
    std::uint64_t value = 0;
    // The extended length comes most significant byte first: 0x01 0x00 gives 256.
    for (int i = 0; i < bytes; ++i) value = (value << 8) | head[2 + i];
    return value;
}

}  // namespace

bool ClientFrameScreen::read(std::string_view bytes)
{
    while (!bytes.empty() && !m_refused) {
        switch (m_stage) {
        case Stage::requestHead: {
            const char byte = bytes.front();
            bytes.remove_prefix(1);
            if (byte == kRequestHeadEnd[m_headEndSeen]) {
                if (++m_headEndSeen == kRequestHeadEnd.size()) m_stage = Stage::frameHead;
            } else {
                // The byte that breaks a match may be the "\r" that begins the real ending, so it
                // counts as the first one matched.
                m_headEndSeen = byte == kRequestHeadEnd[0] ? 1 : 0;
            }
            break;
        }
        case Stage::frameHead:
            readFrameHeadByte(bytes.front());
            bytes.remove_prefix(1);
            break;
        case Stage::payload: {
            const std::uint64_t skipped = std::min<std::uint64_t>(m_payloadLeft, bytes.size());
            skipPayload(skipped);
            bytes.remove_prefix(static_cast<std::size_t>(skipped));
            break;
        }
        }
    }
    return !m_refused;
}

void ClientFrameScreen::readFrameHeadByte(char byte)
{
    m_frameHead[m_frameHeadSize++] = static_cast<unsigned char>(byte);
    if (m_frameHeadSize < 2) return;
    if ((m_frameHead[1] & 0x80) == 0) {
        m_refused = true;
        return;
    }
    if (m_frameHeadSize < frameHeadSize(m_frameHead[1])) return;
    m_payloadLeft = payloadLength(m_frameHead);
    m_frameHeadSize = 0;
    m_stage = m_payloadLeft > 0 ? Stage::payload : Stage::frameHead;
}

void ClientFrameScreen::skipPayload(std::uint64_t count)
{
    m_payloadLeft -= std::min(count, m_payloadLeft);
    if (m_payloadLeft == 0 && m_stage == Stage::payload) m_stage = Stage::frameHead;
}

}  // namespace tessaly
