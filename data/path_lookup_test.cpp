/*
 * Checks the name lookup and the long-path open against real files in a temporary directory. The
 * fixture lays out names that differ in letter case, and its tests compare the exact spelling
 * TrovaFile gives back. The last test builds its own deep path and follows it from lookup to
 * descriptor and contents.
 */
#include "data/path_lookup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class RicercaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_.File("Dati/Tebro.fst", "x");
    fs::create_directories(cartella_() / "Dati/sub");
    cartella_.File("MAIUSC.FST", "x");
    cartella_.File("minusc.fst", "x");
    cartella_.File("Doppio.fst", "x");
    // Differs from the file above only in case. For "doppio.fst" neither DOPPIO.FST nor the typed
    // form exists, so both match, and "O" sorts before "o".
    cartella_.File("DOPPIO.fst", "x");
    cartella_.Entra();
  }

  CartellaTemporanea cartella_;
};

TEST_F(RicercaFile, UpperCaseThenAsTypedThenComponentByComponent) {
  // An expected result keeps "./", ".." and a final "/", but a doubled "/" becomes one.
  const struct {
    std::string scritto, atteso;
  } casi[] = {
      {"maiusc.fst", "MAIUSC.FST"},
      {"minusc.fst", "minusc.fst"},
      {"Minusc.Fst", "minusc.fst"},
      {"dati/tebro.fst", "Dati/Tebro.fst"},
      {"./dati//TEBRO.fst", "./Dati/Tebro.fst"},
      {"dati/SUB/../tebro.FST", "Dati/sub/../Tebro.fst"},
      {"dati/", "Dati/"},
      {"minusc.fst/", ""},  // a final "/" asks for a directory
      {"doppio.fst", "DOPPIO.fst"},  // two matches: the smallest name
      {"niente.fst", ""},
      {"minusc.fst/tebro.fst", ""},  // a file is no directory
      {"tebro.fst", ""},             // only in the directory below
      {"", ""},
  };
  for (const auto& caso : casi)
    EXPECT_EQ(TrovaFile(NomeMaiuscolo(caso.scritto), caso.scritto), caso.atteso) << caso.scritto;
}

TEST_F(RicercaFile, AbsolutePaths) {
  const std::string base = cartella_().string();
  // Upper-casing changes the directories of base too, so a base with lower-case letters is found
  // only component by component.
  EXPECT_EQ(TrovaFile(NomeMaiuscolo(base + "/dati/tebro.fst"), base + "/dati/tebro.FST"), base + "/Dati/Tebro.fst");
  EXPECT_EQ(TrovaFile(NomeMaiuscolo(base + "/maiusc.fst"), base + "/maiusc.fst"), base + "/MAIUSC.FST");
  EXPECT_EQ(TrovaFile("/", "/"), "/");
}

// A file behind a path longer than PATH_MAX is found, whatever the letter
// case of its name, and opens.
TEST(RicercaFileLunga, APathLongerThanPathMaxIsFoundAndOpened) {
  CartellaTemporanea cartella;
  cartella.Entra();
  const std::string vero = cartella.FileProfondo(2'600, "d", "Lungo.fst", "Tebro.");
  std::string scritto = vero;
  scritto.replace(scritto.size() - 9, 9, "LUNGO.FST");
  ASSERT_GT(scritto.size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(FileDaAprire(scritto), vero);
  EXPECT_EQ(FileDaAprire(cartella().string() + "/" + scritto), cartella().string() + "/" + vero);
  // TrovaFile is asked directly, since FileDaAprire would answer a missing file with the
  // upper-cased name.
  EXPECT_EQ(TrovaFile(NomeMaiuscolo(vero + "x"), vero + "x"), "");

  const int fd = ApriPercorso(vero, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  // Zero-filled, so the six bytes read end in a null for the string comparison.
  char letto[16] = {};
  EXPECT_EQ(read(fd, letto, sizeof letto), 6);
  EXPECT_STREQ(letto, "Tebro.");
  close(fd);
  EXPECT_LT(ApriPercorso(vero + "x", O_RDONLY | O_CLOEXEC), 0);
  // ENOENT rather than ENAMETOOLONG: the failure is the missing file, not the path's length.
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
