#include "plugin/winapi/secure_bytes.h"

#include <openssl/crypto.h>

namespace tessaly::winapi {

void WipeMemory(void* data, std::size_t size)
{
    if (data && size > 0) OPENSSL_cleanse(data, size);
}

void WipeBuffer(SecureBytes& buffer)
{
    WipeMemory(buffer.data(), buffer.size());
    buffer.clear();
}

void WipeBuffer(std::vector<std::uint8_t>& buffer)
{
    WipeMemory(buffer.data(), buffer.size());
    buffer.clear();
}

void WipeText(std::string& text)
{
    WipeMemory(text.data(), text.size());
    text.clear();
}

}  // namespace tessaly::winapi
