#include "help/help_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "help/typewriter.h"
#include "report/frame.h"
#include "testing/console_fixture.h"
#include "testing/screen_log.h"
#include "testing/typewriter_pace.h"

namespace {

std::string Testo(int riga) {
  return std::string(TestoDellaRiga(TestoAiuto[static_cast<std::size_t>(riga - 1)]).view());
}
bool Vuota(int riga) { return TestoAiuto[static_cast<std::size_t>(riga - 1)].tipo == RigaAiuto::kVuota; }

// The typewriter's time for one row of the help at normal speed: 20 ms for
// the first block, 30 ms per character and 10 ms per space, margin included.
// The empty keyboard poll after every column takes no time of its own: it
// is inside the next wait.
struct Tempi {
  double attese = 0;
  double totale = 0;
  int colonne = 0;
  int caratteri = 0;  // those with a tone
};

Tempi TempiDelleRighe(int da, int a) {
  Tempi t;
  for (int r = da; r <= a; ++r) {
    if (Vuota(r)) continue;
    const std::string battuta = std::string((80 - Testo(r).size()) / 2, ' ') + std::string(Testo(r));
    t.attese += 20;
    for (const char c : battuta) {
      t.attese += c == ' ' ? 10 : 30;
      t.caratteri += c != ' ';
    }
    t.colonne += static_cast<int>(battuta.size());
  }
  t.totale = t.attese;
  return t;
}

// Keeps the screen as it is when the closing wait begins: right after the
// last row of the help.
class DispositivoConFoto : public ScriptedDevice {
 public:
  void Attendi(std::uint16_t ms) override {
    if (ms == 1000 && !foto) foto = SchermoConsole();
    ScriptedDevice::Attendi(ms);
  }
  std::optional<Screen> foto;
};

class Aiuto : public ConsoleTest {
 protected:
  // The help runs on `dispositivo`; the fixture's own device only draws the
  // frame as the report draws it for every person, for comparison.
  void SetUp() override {
    AvviaConsole(device);
    Schermo(0);
    cornice = SchermoConsole();
    AvviaConsole(dispositivo);
  }

  int Esegui(std::string_view motivo = "Troppi parametri passati!") {
    return CodiceDiUscita([&] { QuitProgram(TipoRiga(motivo)); });
  }

  std::vector<std::uint16_t> AtteseNonNulle() const {
    std::vector<std::uint16_t> ms;
    for (const Attesa& a : dispositivo.Attese())
      if (a.ms != 0) ms.push_back(a.ms);
    return ms;
  }
  double SommaAttese() const {
    double ms = 0;
    for (const Attesa& a : dispositivo.Attese()) ms += a.ms;
    return ms;
  }

  void AttendiCorniceETastiIntatti(const Screen& s) const {
    for (int r = 1; r <= 5; ++r)
      for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.At(x, r), cornice.At(x, r)) << "row " << r << " column " << x;
    EXPECT_EQ(Riga(s, 25), "  " + std::string(RigaTasti) + "  ");
    EXPECT_TRUE(RigaConAttributo(s, 25, 0x0F));
  }

  // The one key read was Esc, while the window's bottom row showed
  // `battuta`, under a blank row and help row `riga` above it.
  void EscLettoMentre(std::string_view battuta, int riga) const {
    ASSERT_EQ(dispositivo.Letture(), 1);
    const Screen& s = dispositivo.SchermiAlleLetture()[0];
    EXPECT_EQ(RigaSenzaCoda(s, 24), battuta);
    EXPECT_EQ(RigaSenzaCoda(s, 23), "");
    EXPECT_EQ(Riga(s, 22), Centrata(Testo(riga)));
  }

  DispositivoConFoto dispositivo;
  Screen cornice;
};

TEST(TestoAiuto, EveryRowHasItsKindLengthAndEndBlanks) {
  struct Attesa {
    int lunghezza;  // 0: a blank row; -1: a credit line, at most 76
    int iniziali = 0, finali = 0;
  };
  const Attesa attese[RigheAiuto] = {
      {32}, {32}, {32}, {34}, {0}, {-1}, {0}, {-1}, {0}, {76}, {39}, {68}, {0}, {56}, {0}, {19},
      {0}, {53}, {75}, {75}, {75, 5}, {75, 5, 4}, {67}, {75}, {65}, {60}, {75}, {71}, {0},
      {76, 0, 4}, {76, 4}, {76, 22}, {76, 22}, {76, 9}, {76, 22}, {76, 22}, {0},
      {75, 0, 7}, {75, 19, 7}, {75, 19}, {75, 19}, {75, 19, 1}, {0}, {0},
      {55}, {65}, {66}, {56}, {44, 0, 1}, {55}, {28}, {57}, {63}, {53}, {74}, {0}, {54},
  };
  for (int r = 1; r <= static_cast<int>(RigheAiuto); ++r) {
    SCOPED_TRACE(r);
    const Attesa& a = attese[r - 1];
    ASSERT_EQ(Vuota(r), a.lunghezza == 0);
    if (a.lunghezza == 0) continue;
    const std::string t = Testo(r);
    if (a.lunghezza < 0) {
      EXPECT_GT(t.size(), 0u);
      EXPECT_LE(t.size(), 76u);
      continue;
    }
    EXPECT_EQ(t.size(), static_cast<std::size_t>(a.lunghezza));
    EXPECT_EQ(t.find_first_not_of(' '), static_cast<std::size_t>(a.iniziali));
    EXPECT_EQ(t.size() - 1 - t.find_last_not_of(' '), static_cast<std::size_t>(a.finali));
  }
}

TEST(TestoAiuto, TheBannerIsDrawnWithSingleLinesAndUnderlined) {
  const std::string_view linee = "─│┌┐└┘├┤┬┴┼ "_437;
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Testo(r).find_first_not_of(linee), std::string_view::npos);
    EXPECT_NE(Testo(r).find_first_not_of(' '), std::string_view::npos);
  }
  EXPECT_EQ(Testo(4), "\xC0" + std::string(32, '\xC4') + "\xD9");
}

TEST(TestoAiuto, AccentsAreTheirCodePage437Codes) {
  struct Caso {
    int riga;
    std::size_t posizione;
    unsigned char codice;
  };
  const Caso casi[] = {{19, 7, 138}, {27, 29, 149}, {48, 29, 138}, {48, 40, 151}, {55, 23, 138}};
  for (const Caso& c : casi) EXPECT_EQ(static_cast<unsigned char>(Testo(c.riga)[c.posizione]), c.codice) << c.riga;
  // No other byte outside ASCII after the banner.
  for (int r = 5; r <= static_cast<int>(RigheAiuto); ++r)
    for (const char c : Testo(r)) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b < 128 || b == 133 || b == 138 || b == 149 || b == 151) << r;
    }
  ASSERT_EQ(RigaTasti.size(), 76u);
  EXPECT_EQ(RigaTasti.substr(47, 9), "Velocit\x85[");
}

TEST(TestoAiuto, SixRowsCarryTheVersionCharacter) {
  EXPECT_EQ(Testo(30), "SINTASSI Di Lancio Del Programma:    FESTIVAN4  <NomeFile>  <NumeroMese>    ");
  EXPECT_EQ(Testo(38), "Esempi di lancio:  Festiva4              -> \"Default.fst\" + mese DOS       ");
  EXPECT_EQ(Testo(42), "                   Festiva4 tebro.fst 0  -> \"tebro.fst\"   + elenco totale. ");
  int con_versione = 0;
  for (const RigaAiuto& r : TestoAiuto) con_versione += r.tipo == RigaAiuto::kConVersione;
  EXPECT_EQ(con_versione, 6);
  // Its 4 is the document's name, not the version.
  EXPECT_EQ(Testo(57), ">>> Ulteriori Informazioni Nel File \"FESTIVA4.DOC\" <<<");
}

TEST_F(Aiuto, TypingBeginsOnTheWindowsBottomRowUnderTheFrameAndAboveTheKeyLine) {
  dispositivo.Tasti("\x1b");
  EXPECT_EQ(Esegui(), 1);
  ASSERT_EQ(dispositivo.Letture(), 1);
  const Screen& s = dispositivo.SchermiAlleLetture()[0];
  AttendiCorniceETastiIntatti(s);
  for (int r = 6; r <= 23; ++r) {
    EXPECT_EQ(RigaSenzaCoda(s, r), "") << r;
    EXPECT_TRUE(RigaConAttributo(s, r, 0x70));
  }
  EXPECT_EQ(RigaSenzaCoda(s, 24), " \xDB");
  EXPECT_TRUE(RigaConAttributo(s, 24, 0x70));
  EXPECT_EQ(s.Finestra(), (Rettangolo{1, 6, 80, 24}));
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 3), "Motivo: Troppi parametri passati!");
}

TEST_F(Aiuto, RightAfterTheLastRowTheWindowShowsRowsFortyToFiftySeven) {
  EXPECT_EQ(Esegui(), 1);
  ASSERT_TRUE(dispositivo.foto);
  const Screen& s = *dispositivo.foto;
  for (int k = 1; k <= 18; ++k) {
    const int riga = 39 + k;
    EXPECT_EQ(Riga(s, 5 + k), Vuota(riga) ? std::string(80, ' ') : Centrata(Testo(riga))) << riga;
  }
  EXPECT_EQ(RigaSenzaCoda(s, 24), "");
  for (int r = 6; r <= 24; ++r) EXPECT_TRUE(RigaConAttributo(s, r, 0x70));
  EXPECT_EQ(s.CursoreColonna(), 1);
  EXPECT_EQ(s.CursoreRiga(), 24);
  AttendiCorniceETastiIntatti(s);

  // Where some rows begin (screen row = help row - 34 here).
  struct Inizio {
    int riga, colonna;
  };
  for (const Inizio i : {Inizio{40, 3}, Inizio{45, 13}, Inizio{49, 19}, Inizio{51, 27}, Inizio{55, 4}, Inizio{57, 14}}) {
    SCOPED_TRACE(i.riga);
    const std::string t = Testo(i.riga);
    EXPECT_EQ(Riga(s, i.riga - 34, 1, i.colonna - 1), std::string(static_cast<std::size_t>(i.colonna - 1), ' '));
    EXPECT_EQ(Riga(s, i.riga - 34, i.colonna, i.colonna + static_cast<int>(t.size()) - 1), t);
  }
}

// What a device that writes text is given: every row of the help leaves the
// window's top once, in order, behind the 18 empty rows the window starts
// with and ahead of 7 empty ones that the closing scroll brings in; the
// abort screen's clear keeps them.
TEST_F(Aiuto, EveryRowScrollsOutOfTheWindowOnceInOrder) {
  DiarioSchermo diario;
  SchermoConsole().Osserva(&diario);
  EXPECT_EQ(Esegui(), 1);
  SchermoConsole().Osserva(nullptr);
  const auto& uscite = diario.scorrimenti;
  ASSERT_EQ(uscite.size(), 18u + RigheAiuto + 7u);
  for (std::size_t i = 0; i < uscite.size(); ++i) {
    const int riga = static_cast<int>(i) - 18 + 1;
    const bool testo = riga >= 1 && riga <= static_cast<int>(RigheAiuto) && !Vuota(riga);
    std::string visto;
    for (const Cella& c : uscite[i].uscita) visto += static_cast<char>(cp437::Codice(c.car));
    EXPECT_EQ(visto, testo ? Centrata(Testo(riga)) : std::string(80, ' ')) << i;
    EXPECT_EQ(uscite[i].uscita[0].attr, 0x70) << i;
  }
}

TEST_F(Aiuto, TheWholeHelpTakesTheTimeOfItsTextThenTheClosingWaitScrollAndAbort) {
  const Tempi testo = TempiDelleRighe(1, 57);
  dispositivo.TastoAlTempo(testo.totale + 500, 'x');  // in the closing wait: never read
  EXPECT_EQ(Esegui("Nome File errato o inesistente."), 1);
  EXPECT_EQ(dispositivo.Letture(), 0);
  EXPECT_EQ(dispositivo.Poll(), testo.colonne);
  EXPECT_DOUBLE_EQ(SommaAttese(), testo.attese + 1000 + 25 * 40 + 2000);
  EXPECT_DOUBLE_EQ(dispositivo.Adesso(), testo.totale + 1000 + 25 * 40 + 2000);

  // One tone per character, then 25 ticks of the closing scroll, 20 ms of
  // 200 Hz every 40 ms after the closing wait, then the two abort tones.
  const auto& toni = dispositivo.Toni();
  ASSERT_EQ(toni.size(), static_cast<std::size_t>(testo.caratteri + 25 + 2));
  const double fine_testo = testo.totale;
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(toni[static_cast<std::size_t>(testo.caratteri + i)], (Tono{200, fine_testo + 1000 + 40 * i, 20})) << i;
  EXPECT_EQ(toni[toni.size() - 2], (Tono{4000, fine_testo + 2000, 1000}));
  EXPECT_EQ(toni.back(), (Tono{2000, fine_testo + 3000, 1000}));

  const Screen& s = SchermoConsole();
  EXPECT_EQ(RigaSenzaCoda(s, 2), ">>> PROGRAMMA INTERROTTO! <<<");
  EXPECT_EQ(RigaSenzaCoda(s, 3), "Motivo: Nome File errato o inesistente.");
  EXPECT_EQ(s.Forma(), (FormaCursore{6, 7}));
}

TEST_F(Aiuto, AfterTheSpaceBarOnlyTheClosingWaitAndTheAbortScreenTakeTime) {
  dispositivo.Tasti(" ");  // read after the first column of the first row
  EXPECT_EQ(Esegui(), 1);
  EXPECT_EQ(AtteseNonNulle(), (std::vector<std::uint16_t>{20, 10, 1000, 1000, 1000}));
  const auto& toni = dispositivo.Toni();
  ASSERT_EQ(toni.size(), static_cast<std::size_t>(TempiDelleRighe(1, 57).caratteri + 25 + 2));
  for (std::size_t i = 0; i + 2 < toni.size(); ++i) EXPECT_EQ(toni[i].durata_ms, 0) << i;
}

TEST_F(Aiuto, AfterSNoToneSoundsAnywhereAndEveryWaitStays) {
  dispositivo.Tasti("s");
  EXPECT_EQ(Esegui(), 1);
  EXPECT_TRUE(dispositivo.Toni().empty());
  EXPECT_DOUBLE_EQ(SommaAttese(), TempiDelleRighe(1, 57).attese + 1000 + 25 * 40 + 2000);
}

TEST_F(Aiuto, EscWhileRowTenIsTypedSkipsEverythingElse) {
  const Tempi prima = TempiDelleRighe(1, 9);
  // Esc waiting while the "u" of row 10 (76 characters) is typed.
  const std::size_t riga_10 = Testo(10).size();
  dispositivo.TastoAlTempo(prima.totale + DuranteIlCarattere(riga_10, 2), 27);
  EXPECT_EQ(Esegui(), 1);
  EscLettoMentre("  Qu\xDB", 8);
  EXPECT_DOUBLE_EQ(dispositivo.Adesso(), prima.totale + LettoDopoIlCarattere(riga_10, 2) + 2000);
  const auto& toni = dispositivo.Toni();
  ASSERT_EQ(toni.size(), static_cast<std::size_t>(prima.caratteri + 2 + 2));
  EXPECT_EQ(toni[toni.size() - 3].hz, 'u' * 10 + 500);
  EXPECT_EQ(toni[toni.size() - 2].hz, 4000);
}

TEST_F(Aiuto, KeysPressedDuringBlankRowsWaitForTheNextTypedRow) {
  // Row 4 has just been typed (its last look at the keyboard was at the
  // end of its last wait); row 5 is blank; row 6 takes the key at its first
  // column, after its block and one margin space.
  const Tempi prima = TempiDelleRighe(1, 4);
  dispositivo.TastoAlTempo(prima.totale + 1, 27);
  EXPECT_EQ(Esegui(), 1);
  EscLettoMentre(" \xDB", 4);
  EXPECT_DOUBLE_EQ(dispositivo.Adesso(), prima.totale + 30 + 2000);
}

}  // namespace
