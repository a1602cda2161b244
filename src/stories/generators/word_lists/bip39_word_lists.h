#pragma once

// The published BIP-39 word lists, 2048 words each in the published order, one word a line.
// Japanese and Korean are in decomposed form (NFD), the others composed (NFC).
namespace tessaly::bip39 {

extern const char* const english;
extern const char* const french;
extern const char* const czech;
extern const char* const italian;
extern const char* const japanese;
extern const char* const korean;
extern const char* const portuguese;
extern const char* const spanish;
extern const char* const simplifiedChinese;
extern const char* const traditionalChinese;

}  // namespace tessaly::bip39
