// Memory running out for real, in the built program: a month-0 list of more
// persons than the memory the program is allowed can hold. The program must
// end with 203 and its runtime error line on the screen, with nothing in its
// way allocating memory that is no longer there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "testing/vterm_rig.h"

namespace {

TEST(MemoriaDelProgramma, AListLargerThanMemoryEndsWith203) {
  CartellaTemporanea cartella;
  {
    // Nobody with a day and month, so no tone ever sounds, whatever today is.
    const std::string riga = "Anna. Bassi. 00/00/1970.\r\n";
    std::string blocco;
    for (int i = 0; i < 10'000; ++i) blocco += riga;
    std::ofstream file(cartella() / "tanti.fst", std::ios::binary);
    for (int i = 0; i < 300; ++i) file << blocco;  // 3,000,000 persons: about 96 MB of list
  }

  VtermRig rig;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator answers nothing once the process uses this
  // much memory, as the system's does at the end of the address space; what
  // the sanitizer says about it goes to a file, not over the screen.
  rig.Avvia(FESTIVA_BINARY, {"tanti.fst", "0"},
            {"ASAN_OPTIONS=soft_rss_limit_mb=64:allocator_may_return_null=1:detect_leaks=0:log_path=" +
             (cartella() / "asan").string()},
            cartella().string());
#else
  rig.Avvia("/usr/bin/prlimit", {"--as=67108864", FESTIVA_BINARY, "tanti.fst", "0"}, {}, cartella().string());
#endif
  EXPECT_TRUE(rig.AttendiTesto("Runtime error 203 at InsDopo.", std::chrono::seconds(60)))
      << rig.Fotografia().Riga(10);
  EXPECT_TRUE(rig.FinitoPulito(203, std::chrono::seconds(60)));
  // The frame drawn before the reading stays under the message.
  EXPECT_EQ(rig.Fotografia().Riga(6).substr(0, 52), "                Elenco di tutte le persone nel file ");
}

}  // namespace
