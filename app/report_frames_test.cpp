// What a page turn of the report costs on a terminal: how many frames, how
// many bytes. The report of a fixed file runs on a scripted device whose
// frames go through the presenter, as the terminal's do; the figures are
// the same on every run, so a change that sends more fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/report_run.h"
#include "console/presenter.h"
#include "testing/command_line.h"
#include "testing/console_fixture.h"
#include "testing/temp_dir.h"

namespace {

// The scripted device, with every frame built by the presenter: the bytes
// of each frame, and which key read each came before.
class DispositivoConQuadri : public ScriptedDevice {
 public:
  void Avvia(Screen& schermo) override {
    ScriptedDevice::Avvia(schermo);
    schermo.Osserva(&modifiche_);
  }
  void Mostra(Screen& schermo) override {
    quadri.push_back({Letture(), presenter_.Quadro(schermo, modifiche_).size()});
    ScriptedDevice::Mostra(schermo);
  }
  struct Quadro {
    int letture_prima;  // key reads made before it
    std::size_t byte;
  };
  std::vector<Quadro> quadri;

  // The frames between key read n and key read n + 1 (1-based): a page turn.
  std::vector<std::size_t> DopoLettura(int n) const {
    std::vector<std::size_t> byte;
    for (const Quadro& q : quadri)
      if (q.letture_prima == n) byte.push_back(q.byte);
    return byte;
  }

 private:
  Presenter presenter_;
  RegistroModifiche modifiche_;
};

// The characters that differ between two screens.
int Cambiati(const Screen& a, const Screen& b) {
  int n = 0;
  for (int y = 1; y <= Screen::kRighe; ++y)
    for (int x = 1; x <= Screen::kColonne; ++x) n += a.At(x, y).car != b.At(x, y).car;
  return n;
}

// The file bench/frames.py makes: 300 persons over every month, none born
// on the day the test takes as today.
std::string Elenco() {
  const char* nomi[] = {"Arturo", "Gemma", "Lucia", "Tommaso", "Irene", "Marco",
                        "Sara",   "Paolo", "Giulia", "Enrico", "Marta"};
  const char* cognomi[] = {"Bellandi", "Santorsi", "Pendini", "Vallerga", "Campolmi",
                           "Rossi",    "Ferri",    "Baldini", "Conti"};
  std::string testo;
  char riga[80];
  for (int k = 0; k < 300; ++k) {
    std::snprintf(riga, sizeof riga, "%s. %s.  %02d/%02d/19%02d.\r\n", nomi[k % 11], cognomi[(k * 7) % 9],
                  k % 28 + 1, k % 12 + 1, k % 90 + 10);
    testo += riga;
  }
  return testo;
}

class QuadriDelResoconto : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_.Entra();
    std::ofstream("MOLTI.FST", std::ios::binary) << Elenco();
    riga_di_comando_.Imposta({"molti.fst", "0"});
    device.ImpostaOggi(2026, 12, 31);
    AvviaConsole(device);
  }
  void TearDown() override { FermaConsole(); }

  void Esegui() {
    try {
      StampaElencoMese();
    } catch (const FineProcesso&) {
      FAIL() << "the report ended the process";
    }
  }

  DispositivoConQuadri device;

 private:
  CartellaTemporanea cartella_;
  RigaDiComando riga_di_comando_;
};

// 300 persons of month 0 fill 23 full pages of 13 rows, then the totals.
constexpr int kPagine = 24;

// Every page turn is one frame: the page, whole, when its key is awaited.
// Its bytes stay at most 3 per character that changed on the screen, and
// together no more than they are now (11 110 for the 22 turns from a full
// page to a full page, 505 each).
TEST_F(QuadriDelResoconto, EachPageTurnIsOneFrameOfFewBytes) {
  for (int n = 1; n <= kPagine + 1; ++n) device.TastoAlTempo(1000.0 * n, ' ');
  Esegui();
  const auto& schermi = device.SchermiAlleLetture();
  ASSERT_EQ(schermi.size(), static_cast<std::size_t>(kPagine));

  std::size_t byte_pieni = 0;
  for (int n = 1; n < kPagine; ++n) {
    const std::vector<std::size_t> quadri = device.DopoLettura(n);
    ASSERT_EQ(quadri.size(), 1u) << "page turn " << n;
    const int cambiati = Cambiati(schermi[n - 1], schermi[n]);
    EXPECT_LE(quadri[0], 3u * static_cast<std::size_t>(cambiati)) << "page turn " << n;
    if (n < kPagine - 1) byte_pieni += quadri[0];
  }
  EXPECT_LE(byte_pieni, 11110u);
}

// Five keys typed at once while the first page shows cost one frame: the
// page the last of them leads to, drawn over the first, at most 3 bytes per
// character that differs between the two.
TEST_F(QuadriDelResoconto, KeysTypedAheadSendOnlyTheLastPage) {
  device.Tasti("     ", 1000);
  for (int n = 6; n <= kPagine + 1; ++n) device.TastoAlTempo(1000.0 * n, ' ');
  Esegui();
  const auto& schermi = device.SchermiAlleLetture();
  ASSERT_EQ(schermi.size(), static_cast<std::size_t>(kPagine));
  for (int n = 1; n < 5; ++n) EXPECT_TRUE(device.DopoLettura(n).empty()) << "page turn " << n;
  const std::vector<std::size_t> avanti = device.DopoLettura(5);
  ASSERT_EQ(avanti.size(), 1u);
  EXPECT_LE(avanti[0], 3u * static_cast<std::size_t>(Cambiati(schermi[0], schermi[5])));
}

}  // namespace
