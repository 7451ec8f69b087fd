// The system's tools on the built program, as a user or a packager runs
// them: faketime changes the program's day (its library preloaded into a
// program linked against the shared C library), and ldd lists the shared
// libraries it loads.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/processes.h"
#include "testing/temp_dir.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

// Whether the row that shows `nome` blinks from its first letter.
testing::AssertionResult Lampeggia(const Schermata& s, const std::string& nome) {
  for (int riga = 1; riga <= s.righe; ++riga) {
    const std::size_t colonna = s.Riga(riga).find(nome);
    if (colonna == std::string::npos) continue;
    if (s.At(static_cast<int>(colonna) + 1, riga).lampeggio) return testing::AssertionSuccess();
    return testing::AssertionFailure() << nome << " does not blink: \"" << s.Riga(riga) << "\"";
  }
  return testing::AssertionFailure() << nome << " is not on the screen";
}

// Two days the system's clock is not on: under faketime each of them is
// the program's today, and only that day's person blinks.
TEST(StrumentiDiSistema, FaketimeGivesTheProgramItsDayAndThatDaysBirthdayBlinks) {
  const fs::path faketime = "/usr/bin/faketime";
  if (!fs::exists(faketime)) GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
  CartellaTemporanea cartella;
  std::ofstream(cartella() / "amici.fst", std::ios::binary) << "Anna. Rossi. 28/02/1980.\r\nUgo. Neri. 01/03/1980.\r\n";
  struct Caso {
    const char* data;
    const char* festeggiato;
    const char* altro;
  };
  for (const Caso& caso : {Caso{"2031-02-28 10:00:00", "Anna", "Ugo"}, Caso{"2031-03-01 10:00:00", "Ugo", "Anna"}}) {
    SCOPED_TRACE(caso.data);
    VtermRig rig;
    // The sanitizers' runtime wants to be the first library loaded, which
    // a preloaded one is not; the shipped program has no such runtime.
    rig.Avvia(faketime.string(), {caso.data, FESTIVA_BINARY, "--giorni", "2", "amici.fst"},
              {"ASAN_OPTIONS=verify_asan_link_order=0", "HOME=" + cartella().string()}, cartella().string());
    ASSERT_TRUE(rig.AttendiTesto("<premi un tasto>"));
    const Schermata s = rig.Fotografia();
    EXPECT_TRUE(Lampeggia(s, caso.festeggiato));
    EXPECT_FALSE(Lampeggia(s, caso.altro));
    rig.Invia(" ");
    EXPECT_TRUE(rig.FinitoPulito(0));
  }
}

TEST(StrumentiDiSistema, LddListsTheSharedLibrariesTheProgramLoads) {
  const std::string librerie = UscitaComando("ldd '" FESTIVA_BINARY "' 2>&1");
  for (const char* libreria : {"libc.so.6", "libstdc++.so.6", "libutf8proc.so"}) {
    EXPECT_NE(librerie.find(libreria), std::string::npos) << libreria << " in:\n" << librerie;
  }
  EXPECT_EQ(librerie.find("not found"), std::string::npos) << librerie;
  EXPECT_EQ(librerie.find("libasound"), std::string::npos) << "loaded at the first tone only:\n" << librerie;
  // The calendar library, and the Unicode tables it pulls in, are loaded
  // for --formato ics alone.
  EXPECT_EQ(librerie.find("libical"), std::string::npos) << "loaded for the calendar only:\n" << librerie;
  EXPECT_EQ(librerie.find("libicu"), std::string::npos) << "loaded for the calendar only:\n" << librerie;
}

}  // namespace
