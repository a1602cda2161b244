#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaly {

// Follows what a client sends on a WebSocket, from its opening request on, one frame head after
// the other, without keeping any payload: whether every frame so far carries a mask, as a
// client's frames must. The socket layer does not check it.
class ClientFrameScreen {
public:
    // Reads the next bytes of the stream; false from the head of the first unmasked frame on.
    bool read(std::string_view bytes);
    // Payload bytes that follow and need not be looked at.
    std::uint64_t payloadLeft() const { return m_stage == Stage::payload ? m_payloadLeft : 0; }
    void skipPayload(std::uint64_t count);
    bool refused() const { return m_refused; }

private:
    enum class Stage { requestHead, frameHead, payload };

    void readFrameHeadByte(char byte);

    Stage m_stage = Stage::requestHead;
    // How much of the request head's closing "\r\n\r\n" was last seen.
    std::size_t m_headEndSeen = 0;
    unsigned char m_frameHead[14] = {};
    std::size_t m_frameHeadSize = 0;
    std::uint64_t m_payloadLeft = 0;
    bool m_refused = false;
};

}  // namespace tessaly
