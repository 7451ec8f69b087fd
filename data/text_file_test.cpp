#include "data/text_file.h"

#include "testing/reader_records.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/reader.h"
#include "testing/memory_source.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::string_literals;

// The next line as the program's reader takes it: in place, read as its
// characters.
void LeggiInPosto(FileTesto& f, RigaLetta& riga) { riga = RigaLetta(f.LeggiRigaInPosto().byte); }

// Every line of the file, reading it as the report does: the end test, then
// a line (in place, or with `piana` a character at a time as the reader's
// rules take it); every status on the way must be 0.
std::vector<std::string> Righe(FileTesto& f, bool piana = false) {
  std::vector<std::string> righe;
  RigaLetta riga;
  while (!f.Fine() && righe.size() < 100) {
    EXPECT_EQ(f.Stato(), 0);
    if (piana) LeggiRiga(f, riga);
    else LeggiInPosto(f, riga);
    EXPECT_EQ(f.Stato(), 0);
    righe.push_back(Utf8DellaRiga(riga));
  }
  EXPECT_EQ(f.Stato(), 0);
  return righe;
}

std::string Ripeti(std::string_view s, int volte) {
  std::string r;
  for (int i = 0; i < volte; ++i) r += s;
  return r;
}

struct CasoRighe {
  const char* nome;
  std::string byte;
  std::vector<std::string> righe;
};
void PrintTo(const CasoRighe& c, std::ostream* os) { *os << c.nome; }

class LineeDelFile : public ::testing::TestWithParam<CasoRighe> {};

TEST_P(LineeDelFile, TheSameLinesFromTheDiskAndFromASourceReadInPieces) {
  const CasoRighe& caso = GetParam();
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  f->Apri(cartella.File("DATI.FST", caso.byte));
  ASSERT_EQ(f->Stato(), 0);
  EXPECT_EQ(Righe(*f), caso.righe) << "from the disk";
  f->Riapri();
  EXPECT_EQ(Righe(*f, true), caso.righe) << "from the disk, a character at a time";

  // A CR at the end of one read and its LF at the start of the next, a
  // Ctrl-Z arriving alone: the rules hold whatever the reads return.
  for (const std::size_t pezzo : {1u, 2u, 3u}) {
    f->Apri(std::make_unique<SorgenteProva>(caso.byte, pezzo));
    EXPECT_EQ(Righe(*f), caso.righe) << "read " << pezzo << " byte(s) at a time";
    f->Apri(std::make_unique<SorgenteProva>(caso.byte, pezzo));
    EXPECT_EQ(Righe(*f, true), caso.righe) << "read " << pezzo << " byte(s) at a time, a character at a time";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, LineeDelFile,
    ::testing::Values(
        CasoRighe{"Vuoto", "", {}},
        CasoRighe{"CrLf", "uno\r\ndue\r\n", {"uno", "due"}},
        CasoRighe{"SoloCr", "uno\rdue\r", {"uno", "due"}},
        CasoRighe{"SoloLf", "uno\ndue\n", {"uno", "due"}},
        CasoRighe{"LfLfRigaVuota", "uno\n\ndue", {"uno", "", "due"}},
        CasoRighe{"CrCrLfRigaVuotaInMezzo", "uno\r\r\ndue\r\n", {"uno", "", "due"}},
        CasoRighe{"LfPoiCrDueFini", "a\n\rb\r\n", {"a", "", "b"}},
        CasoRighe{"CrLfConRigheLfAggiunte", "uno\r\ndue\r\ntre\nquattro\n", {"uno", "due", "tre", "quattro"}},
        CasoRighe{"FiniMiste", "a\rb\r\nc\nd\n\re", {"a", "b", "c", "d", "", "e"}},
        CasoRighe{"UltimaRigaSenzaFine", "uno\r\ndue", {"uno", "due"}},
        CasoRighe{"FineRigaPoiCtrlZ", "uno\r\n\x1A", {"uno"}},
        CasoRighe{"FineLfPoiCtrlZ", "uno\n\x1A", {"uno"}},
        CasoRighe{"CtrlZSubitoDopoCr", "uno\r\x1A\nnon letto\r\n", {"uno"}},
        CasoRighe{"CtrlZInMezzo", "uno\r\nd\x1Aue\r\ntre\r\n", {"uno", "d"}},
        CasoRighe{"CtrlZAllInizio", "\x1Auno\r\n", {}},
        CasoRighe{"ByteQualsiasi", "\t\0\xFF;.\x1B\r\n"s, {"\t\0\u00A0;.\x1B"s}},
        CasoRighe{"RigaLunga", std::string(300, 'x') + "\r\ndopo\r\n", {std::string(255, 'x'), "dopo"}},
        CasoRighe{"RigaDi255", std::string(255, 'x') + "\r\ndopo", {std::string(255, 'x'), "dopo"}},
        // A code-page-437 file: its accented letters and box characters are
        // lone bytes, no UTF-8 sequence, and read as the characters of code
        // page 437.
        CasoRighe{"Cp437ComePrima", "Andr\x82. Mu\xA4oz. 01/04/1972.\r\n\xC9\xCD \xBA \x85\x8A\x95\xE1\r\n",
                  {"André. Muñoz. 01/04/1972.", "╔═ ║ àèòß"}},
        // UTF-8 letters read as the characters they encode, whatever they are.
        CasoRighe{"Utf8InCp437", "Andr\xC3\xA8. Mu\xC3\xB1oz. \xC3\x9F\xE2\x95\x90\xCE\xB1\n",
                  {"Andrè. Muñoz. ß═α"}},
        CasoRighe{"Utf8FuoriCp437", "\xC5\x81ukasz. Ne\xC5\xA1i\xC4\x87. \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80\n",
                  {"Łukasz. Nešić. € 中 😀"}},
        CasoRighe{"Cp437PoiUtf8Aggiunto", "Nicol\x85. Cant\x97. 02/05/1999.\r\nNicol\xC3\xB2. Cant\xC3\xB9.\n",
                  {"Nicolà. Cantù. 02/05/1999.", "Nicolò. Cantù."}},
        // Bytes that begin no valid sequence are code-page-437 characters: a
        // lone continuation, a cut sequence, overlong forms, a surrogate, a
        // value beyond U+10FFFF, a lead byte before a line end.
        CasoRighe{"ByteNonValidiRestano",
                  "\x80|\xC3|\xE2\x82|\xC0\xAF|\xC1\xBF|\xE0\x80\xAF|\xF0\x80\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xF5\x80|\xFF|\xC3\r\n",
                  {Cp("\x80|\xC3|\xE2\x82|\xC0\xAF|\xC1\xBF|\xE0\x80\xAF|\xF0\x80\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xF5\x80|\xFF|\xC3")}},
        // A box character followed by an accented letter that together form
        // valid UTF-8: the one code-page-437 text that reads otherwise, as
        // the character they encode.
        CasoRighe{"Cp437CheSembraUtf8", "\xCD\xBB\r\n", {"\xCD\xBB"}},
        CasoRighe{"Bom", "\xEF\xBB\xBFuno\ndue\n", {"uno", "due"}},
        CasoRighe{"SoloBom", "\xEF\xBB\xBF", {}},
        CasoRighe{"MetaBom", "\xEF\xBB", {"∩╗"}},
        // Only the first opens the file; elsewhere it is a character of the
        // line.
        CasoRighe{"BomNonAllInizio", "uno\n\xEF\xBB\xBF" "due\n", {"uno", "\uFEFFdue"}},
        CasoRighe{"DueBom", "\xEF\xBB\xBF\xEF\xBB\xBF;\n", {"\uFEFF;"}},
        // The 255 characters of a line: a UTF-8 sequence is one of them.
        CasoRighe{"RigaLungaUtf8", Ripeti("\xC3\xA8", 300) + "\ndopo\n", {Ripeti("è", 255), "dopo"}},
        CasoRighe{"Utf8TagliataA255", std::string(254, 'x') + "€😀\n", {std::string(254, 'x') + "€"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(FileTesto, LineAcrossTheBufferAndCrLfSplitBetweenReads) {
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  // The first read ends right after the CR, the LF opens the second.
  const std::string lunga = std::string(64 * 1024 - 1, 'a');
  f->Apri(cartella.File("A.FST", lunga + "\r\nok\r\n" + std::string(200000, 'b') + "\rfine"));
  EXPECT_EQ(Righe(*f), (std::vector<std::string>{std::string(255, 'a'), "ok", std::string(255, 'b'), "fine"}));
}

// A letter whose two bytes lie on either side of the end of the first read,
// from the disk: it still reads as one character.
TEST(FileTesto, AUtf8LetterAcrossTheBuffer) {
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  const std::string prima = std::string(64 * 1024 - 2, 'a') + "\n";
  f->Apri(cartella.File("A.FST", prima + "\xC3\xA8" "b\n\xC3"));
  EXPECT_EQ(Righe(*f), (std::vector<std::string>{std::string(255, 'a'), "èb", "├"}));
}

TEST(FileTesto, StatusOfOpenAndItsReset) {
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  f->Apri((cartella() / "NESSUNO.FST").string());
  EXPECT_EQ(f->Stato(), ENOENT);
  EXPECT_EQ(f->Stato(), 0) << "reading the status resets it";

  const std::string senza_permesso = cartella.File("CHIUSO.FST", "x\r\n");
  chmod(senza_permesso.c_str(), 0);
  if (geteuid() != 0) {  // root opens it anyway
    f->Apri(senza_permesso);
    EXPECT_EQ(f->Stato(), EACCES);
  }

  f->Apri(cartella.File("DATI.FST", "uno\r\ndue\r\n"));
  EXPECT_EQ(f->Stato(), 0);
}

TEST(FileTesto, ReopenStartsAgainAtTheFirstCharacter) {
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  f->Apri(cartella.File("DATI.FST", "uno\r\ndue\r\n\x1A"));
  EXPECT_EQ(Righe(*f), (std::vector<std::string>{"uno", "due"}));
  f->Riapri();
  EXPECT_EQ(f->Stato(), 0);
  EXPECT_EQ(Righe(*f), (std::vector<std::string>{"uno", "due"}));
}

TEST(FileTesto, ADirectoryOpensAndFailsAtTheEndTest) {
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  f->Apri(cartella().string());
  EXPECT_EQ(f->Stato(), 0);
  EXPECT_TRUE(f->Fine());
  EXPECT_EQ(f->Stato(), EISDIR);
  EXPECT_EQ(f->Stato(), 0);
}

TEST(FileTesto, AFailedReadEndsTheLineAndLeavesItsStatus) {
  for (const bool piana : {false, true}) {
    auto f = std::make_unique<FileTesto>();
    f->Apri(SorgenteCheFallisce("uno\r\ndue\r\n", 7, EIO, 2));
    const auto leggi = [&](RigaLetta& riga) { piana ? LeggiRiga(*f, riga) : LeggiInPosto(*f, riga); };
    RigaLetta riga;
    ASSERT_FALSE(f->Fine());
    leggi(riga);
    EXPECT_EQ(Utf8DellaRiga(riga), "uno");
    EXPECT_EQ(f->Stato(), 0);
    ASSERT_FALSE(f->Fine());
    leggi(riga);
    EXPECT_EQ(Utf8DellaRiga(riga), "du") << piana;
    EXPECT_EQ(f->Stato(), EIO) << piana;
    EXPECT_TRUE(f->Fine());
    EXPECT_EQ(f->Stato(), EIO);
  }
}

// 1 GiB without a single line end (a sparse file: no disk is used) is read
// through the fixed buffer; the peak memory of the process barely moves.
TEST(FileTesto, AGigabyteLineIsStreamed) {
  CartellaTemporanea cartella;
  const std::string percorso = cartella.File("GRANDE.FST", "");
  ASSERT_EQ(truncate(percorso.c_str(), off_t{1} << 30), 0);

  rusage prima{};
  getrusage(RUSAGE_SELF, &prima);
  auto f = std::make_unique<FileTesto>();
  f->Apri(percorso);
  RigaLetta riga;
  ASSERT_FALSE(f->Fine());
  LeggiInPosto(*f, riga);
  EXPECT_EQ(f->Stato(), 0);
  EXPECT_EQ(Utf8DellaRiga(riga), std::string(255, '\0'));
  EXPECT_TRUE(f->Fine());
  rusage dopo{};
  getrusage(RUSAGE_SELF, &dopo);
  EXPECT_LT(dopo.ru_maxrss - prima.ru_maxrss, 16 * 1024) << "kilobytes of peak memory added";
}

std::atomic<int> segnali{0};

// A read interrupted by a signal (a handler without SA_RESTART) is retried,
// not reported: the reader of a pipe sees the data written after the signal.
TEST(FileTesto, AnInterruptedReadIsRetried) {
  CartellaTemporanea cartella;
  const std::string fifo = (cartella() / "TUBO.FST").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  struct sigaction azione {};
  azione.sa_handler = [](int) { ++segnali; };
  sigemptyset(&azione.sa_mask);
  azione.sa_flags = 0;
  struct sigaction precedente {};
  ASSERT_EQ(sigaction(SIGUSR1, &azione, &precedente), 0);
  segnali = 0;

  const pthread_t lettore = pthread_self();
  std::thread scrittore([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);  // waits for the reader to open
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(lettore, SIGUSR1);  // the reader is waiting in read() by now
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string byte = "Tebro.\r\n";
    EXPECT_EQ(write(fd, byte.data(), byte.size()), static_cast<ssize_t>(byte.size()));
    close(fd);
  });

  auto f = std::make_unique<FileTesto>();
  f->Apri(fifo);
  const int stato_apertura = f->Stato();
  const bool fine = f->Fine();
  const int stato_fine = f->Stato();
  RigaLetta riga;
  LeggiInPosto(*f, riga);
  scrittore.join();
  sigaction(SIGUSR1, &precedente, nullptr);

  EXPECT_EQ(stato_apertura, 0);
  EXPECT_FALSE(fine);
  EXPECT_EQ(stato_fine, 0);
  EXPECT_EQ(Utf8DellaRiga(riga), "Tebro.");
  EXPECT_EQ(segnali, 1);
}

}  // namespace
