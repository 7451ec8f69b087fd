// How the character tables that the build writes (make_tables.cpp) are laid
// out, for the generator that writes them and the functions that read them
// (unicode.h). Every character up to U+10FFFF has one byte of traits, found
// in two steps: the block of its 256 (kBlocchi, by c >> 8), then its byte
// in that block (kTratti, by the block's number times 256 plus c & 0xFF);
// blocks alike are kept once.
#pragma once

#include <cstdint>

namespace unicode::tabella {

inline constexpr char32_t kCaratteri = 0x110000;
inline constexpr std::uint32_t kNumeroBlocchi = kCaratteri >> 8;

// A character's byte: its class (unicode::Classe) in bits 0-2, whether NFC
// may change it or join it to the character before it in bit 3, whether it
// is pictographic (Extended_Pictographic) in bit 4, and in bits 5-6 the
// columns it keeps in a name kept as written (0 when it makes a name need
// decoding).
inline constexpr unsigned kClasse = 0x07, kMutevole = 0x08, kPittografico = 0x10, kSpostaStabili = 5;

// The index into kDueByte of a two-byte character c (U+0080 to U+07FF): its
// UTF-8 bytes as one little-endian word, the top two bits cleared. Every
// other index, those whose low byte is no lead of two bytes included, holds
// 0.
constexpr std::uint32_t IndiceDueByte(char32_t c) { return (0xC0u | c >> 6) | (c & 0x3Fu) << 8; }
inline constexpr std::uint32_t kDueByte = 0x4000;

extern const std::uint16_t kBlocchi[kNumeroBlocchi];
extern const std::uint8_t kTratti[];
// The columns a name kept as written gives each two-byte character, by
// its bytes (IndiceDueByte): 1, or 0 for one that makes it need decoding.
extern const std::uint8_t kColonneDueByte[kDueByte];

}  // namespace unicode::tabella
