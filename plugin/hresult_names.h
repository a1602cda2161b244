#pragma once

#include <cstdint>
#include <string>

namespace tessaly::plugin {

// The Windows SDK's symbolic name of an HRESULT from the table the app's reports rely on, else
// HresultHexText of it.
std::string ErrorNameOf(std::uint32_t code);

// "0x" and the code in uppercase hexadecimal, without leading zeros.
std::string HresultHexText(std::uint32_t code);

}  // namespace tessaly::plugin
