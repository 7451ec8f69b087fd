#include "data/text_file.h"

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

#include "testing/memory_source.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::string_literals;

// Every line of the file, reading it as the report does: the end test, then
// a line; every status on the way must be 0.
std::vector<std::string> Righe(FileTesto& f) {
  std::vector<std::string> righe;
  TipoRiga riga;
  while (!f.Fine() && righe.size() < 100) {
    EXPECT_EQ(f.Stato(), 0);
    f.LeggiRiga(riga);
    EXPECT_EQ(f.Stato(), 0);
    righe.emplace_back(riga.view());
  }
  EXPECT_EQ(f.Stato(), 0);
  return righe;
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

  // A CR at the end of one read and its LF at the start of the next, a
  // Ctrl-Z arriving alone: the rules hold whatever the reads return.
  for (const std::size_t pezzo : {1u, 2u, 3u}) {
    f->Apri(std::make_unique<SorgenteProva>(caso.byte, pezzo));
    EXPECT_EQ(Righe(*f), caso.righe) << "read " << pezzo << " byte(s) at a time";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, LineeDelFile,
    ::testing::Values(
        CasoRighe{"Vuoto", "", {}},
        CasoRighe{"CrLf", "uno\r\ndue\r\n", {"uno", "due"}},
        CasoRighe{"SoloCr", "uno\rdue\r", {"uno", "due"}},
        CasoRighe{"SoloLfUnaRiga", "uno\ndue\n", {"uno\ndue\n"}},
        CasoRighe{"CrCrLfRigaVuotaInMezzo", "uno\r\r\ndue\r\n", {"uno", "", "due"}},
        CasoRighe{"LfPrimaDelCrNellaRiga", "a\n\r\n\nb\r\n", {"a\n", "\nb"}},
        CasoRighe{"UltimaRigaSenzaFine", "uno\r\ndue", {"uno", "due"}},
        CasoRighe{"FineRigaPoiCtrlZ", "uno\r\n\x1A", {"uno"}},
        CasoRighe{"CtrlZSubitoDopoCr", "uno\r\x1A\nnon letto\r\n", {"uno"}},
        CasoRighe{"CtrlZInMezzo", "uno\r\nd\x1Aue\r\ntre\r\n", {"uno", "d"}},
        CasoRighe{"CtrlZAllInizio", "\x1Auno\r\n", {}},
        CasoRighe{"ByteQualsiasi", "\t\0\xFF;.\x1B\r\n"s, {"\t\0\xFF;.\x1B"s}},
        CasoRighe{"RigaLunga", std::string(300, 'x') + "\r\ndopo\r\n", {std::string(255, 'x'), "dopo"}},
        CasoRighe{"RigaDi255", std::string(255, 'x') + "\r\ndopo", {std::string(255, 'x'), "dopo"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(FileTesto, LineAcrossTheBufferAndCrLfSplitBetweenReads) {
  CartellaTemporanea cartella;
  auto f = std::make_unique<FileTesto>();
  // The first read ends right after the CR, the LF opens the second.
  const std::string lunga = std::string(64 * 1024 - 1, 'a');
  f->Apri(cartella.File("A.FST", lunga + "\r\nok\r\n" + std::string(200000, 'b') + "\rfine"));
  EXPECT_EQ(Righe(*f), (std::vector<std::string>{std::string(255, 'a'), "ok", std::string(255, 'b'), "fine"}));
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
  auto f = std::make_unique<FileTesto>();
  f->Apri(SorgenteCheFallisce("uno\r\ndue\r\n", 7, EIO, 2));
  TipoRiga riga;
  ASSERT_FALSE(f->Fine());
  f->LeggiRiga(riga);
  EXPECT_EQ(riga, "uno");
  EXPECT_EQ(f->Stato(), 0);
  ASSERT_FALSE(f->Fine());
  f->LeggiRiga(riga);
  EXPECT_EQ(riga, "du");
  EXPECT_EQ(f->Stato(), EIO);
  EXPECT_TRUE(f->Fine());
  EXPECT_EQ(f->Stato(), EIO);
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
  TipoRiga riga;
  ASSERT_FALSE(f->Fine());
  f->LeggiRiga(riga);
  EXPECT_EQ(f->Stato(), 0);
  EXPECT_EQ(riga.view(), std::string(255, '\0'));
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
  TipoRiga riga;
  f->LeggiRiga(riga);
  scrittore.join();
  sigaction(SIGUSR1, &precedente, nullptr);

  EXPECT_EQ(stato_apertura, 0);
  EXPECT_FALSE(fine);
  EXPECT_EQ(stato_fine, 0);
  EXPECT_EQ(riga, "Tebro.");
  EXPECT_EQ(segnali, 1);
}

}  // namespace
