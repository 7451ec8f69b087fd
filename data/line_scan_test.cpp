#include "data/line_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "text/utf8.h"

namespace {

#if defined(__SSE2__)
// Every byte value at every place of a line's first 64 bytes gives the
// masks that the plain reading of that byte gives: a full stop, a blank or
// a tab, a byte of 128 or more, a continuation byte; and the line ends
// where FineDiRiga says.
TEST(MaschereDellaRiga, EveryByteValueAtEveryPlaceAsItsPlainReading) {
  for (int valore = 0; valore < 256; ++valore) {
    const char b = static_cast<char>(valore);
    for (std::size_t k = 0; k < 64; ++k) {
      char riga[64 + 64 + RigaInPosto::kMargine];
      std::memset(riga, 'x', sizeof riga);
      riga[k] = b;
      riga[100] = '\n';
      lettura::Maschere m;
      std::size_t n = 0;
      const bool corta = lettura::RigaCorta(riga, 101, n, m);
      const std::uint64_t bit = std::uint64_t{1} << k;
      const auto u = static_cast<unsigned char>(b);
      EXPECT_EQ((m.punti & bit) != 0, b == SeparatoreCampi) << valore << " at " << k;
      EXPECT_EQ((m.blank & bit) != 0, Blank(b)) << valore << " at " << k;
      EXPECT_EQ(m.punti & ~bit, 0u) << valore << " at " << k;
      EXPECT_EQ(m.blank & ~bit, 0u) << valore << " at " << k;
      if (FineDiRiga(b)) {
        // A CR as a line's last waiting byte waits for its LF; here an x
        // follows it.
        EXPECT_TRUE(corta) << valore << " at " << k;
        EXPECT_EQ(n, k) << valore;
        EXPECT_EQ(m.alti, 0u) << valore;
        continue;
      }
      // No end in the first 64 bytes: the line is no short one.
      EXPECT_FALSE(corta) << valore << " at " << k;
      const lettura::Maschere intera = lettura::MaschereDi(std::string_view(riga, 63));
      const std::uint64_t dentro = k < 63 ? bit : 0;
      EXPECT_EQ(intera.alti, u >= 0x80 ? dentro : 0u) << valore << " at " << k;
      EXPECT_EQ(intera.coda, SeguitoUtf8(u) ? dentro : 0u) << valore << " at " << k;
      EXPECT_EQ(intera.punti & ~bit, 0u) << valore << " at " << k;
    }
  }
}

// The vector form of the line end takes the bytes FineDiRiga takes.
TEST(MaschereDellaRiga, TheLineEndsOfSixteenBytesAreThoseOfFineDiRiga) {
  for (int valore = 0; valore < 256; ++valore) {
    char sedici[16];
    std::memset(sedici, 'x', sizeof sedici);
    sedici[valore % 16] = static_cast<char>(valore);
    const unsigned fini = FiniRiga16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sedici)));
    EXPECT_EQ(fini, FineDiRiga(static_cast<char>(valore)) ? 1u << (valore % 16) : 0u) << valore;
  }
}
#endif

// The word form of the line end flags first the first byte FineDiRiga
// takes: each byte value at each place of eight bytes, the others all of
// any one value that FineDiRiga does not take.
TEST(MaschereDellaRiga, TheFirstLineEndOfEightBytesIsThatOfFineDiRiga) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "read as little-endian words only";
  for (int riempito = 0; riempito < 256; ++riempito) {
    if (FineDiRiga(static_cast<char>(riempito))) continue;
    for (int valore = 0; valore < 256; ++valore) {
      for (int k = 0; k < 8; ++k) {
        char otto[8];
        std::memset(otto, riempito, sizeof otto);
        otto[k] = static_cast<char>(valore);
        std::uint64_t w;
        std::memcpy(&w, otto, sizeof w);
        const std::uint64_t flag = FiniRiga8(w);
        if (FineDiRiga(static_cast<char>(valore)))
          ASSERT_EQ(std::countr_zero(flag), 8 * k + 7) << valore << " at " << k << " among " << riempito;
        else
          ASSERT_EQ(flag, 0u) << valore << " at " << k << " among " << riempito;
      }
    }
  }
}

}  // namespace
