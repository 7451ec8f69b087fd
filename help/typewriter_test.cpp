#include "help/typewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp437.h"
#include "testing/console_fixture.h"
#include "testing/typewriter_pace.h"

namespace {

constexpr char kBlocco = static_cast<char>(CarBlocco);
constexpr std::uint8_t kEsc = 27;

class Macchina : public ConsoleTest {
 protected:
  // Types `riga` on screen row `riga_schermo` and returns the exit code, or
  // -1 when the line was typed to its end.
  int Scrivi(std::string_view riga, int riga_schermo = 5) {
    GotoXY(1, static_cast<std::uint8_t>(riga_schermo));
    return CodiceDiUscita([&] { ScriviRiga(macchina, riga); });
  }

  // The frequencies of the tones sounded, in order.
  std::vector<int> Frequenze() const {
    std::vector<int> hz;
    for (const Tono& t : device.Toni()) hz.push_back(t.hz);
    return hz;
  }

  double SommaAttese() const {
    double ms = 0;
    for (const Attesa& a : device.Attese()) ms += a.ms;
    return ms;
  }

  TipoMacchina macchina;
};

int TonoDi(char c) { return static_cast<std::uint8_t>(c) * 10 + 500; }

TEST_F(Macchina, EachCharacterHasItsToneAndWaitTheBlockItsFirstWait) {
  const std::string_view riga = "Ab è"_437;  // è is code 138: 1880 Hz
  ASSERT_EQ(Scrivi(riga), -1);

  // 38 margin spaces, then the line: 20 ms for the first block; 30 ms for a
  // character (its tone the first 20), 10 ms for a space; the empty poll
  // after every character is inside the next character's wait.
  std::vector<std::uint16_t> attese = {20};
  std::vector<Tono> toni;
  double t = 20;
  for (const char c : std::string(38, ' ') + std::string(riga)) {
    if (c != ' ') {
      toni.push_back({static_cast<std::uint16_t>(TonoDi(c)), t, 20});
      attese.push_back(20);
      t += 20;
    }
    attese.push_back(10);
    t += 10;
  }
  std::vector<std::uint16_t> fatte;
  for (const Attesa& a : device.Attese()) fatte.push_back(a.ms);
  EXPECT_EQ(fatte, attese);
  EXPECT_EQ(device.Toni(), toni);
  EXPECT_EQ(toni[2].hz, 1880);
  EXPECT_DOUBLE_EQ(device.Adesso(), t);
  EXPECT_FALSE(device.Suonando());

  const Screen& s = SchermoConsole();
  EXPECT_EQ(Riga(s, 5), Centrata(riga));  // the block is gone
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(Macchina, LinesAreCentredOnEightyColumnsAndNeverWrap) {
  struct Caso {
    std::string riga;
    int colonna;
  };
  const Caso casi[] = {
      {std::string(76, 'x'), 3}, {std::string(75, 'x'), 3}, {std::string(34, 'x'), 24},
      {"x", 40},                 {"", 41},  // an empty line only runs the block to column 41
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.riga.size());
    AvviaConsole(device);
    GotoXY(1, 24);
    Write("sotto");
    ASSERT_EQ(Scrivi(c.riga), -1);
    const Screen& s = SchermoConsole();
    EXPECT_EQ(Riga(s, 5), Centrata(c.riga));
    if (!c.riga.empty()) {
      EXPECT_EQ(s.At(c.colonna, 5).car, 'x');
    }
    EXPECT_EQ(RigaSenzaCoda(s, 6), "");
    EXPECT_EQ(RigaSenzaCoda(s, 24), "sotto");
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 6);
  }
}

TEST_F(Macchina, ALongerLineIsTypedAsItsFirstSeventySixCharacters) {
  const std::string riga = std::string(76, 'x') + "yyyy";
  ASSERT_EQ(Scrivi(riga), -1);
  EXPECT_EQ(Riga(SchermoConsole(), 5), Centrata(std::string(76, 'x')));
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(Macchina, OnTheWindowsBottomRowTheLineEndScrollsTheWindow) {
  Window(1, 6, 80, 24);
  GotoXY(1, 1);
  Write("in cima");
  GotoXY(1, 19);
  ASSERT_EQ(CodiceDiUscita([&] { ScriviRiga(macchina, "ultima"); }), -1);
  const Screen& s = SchermoConsole();
  EXPECT_EQ(Riga(s, 23), Centrata("ultima"));
  EXPECT_EQ(RigaSenzaCoda(s, 24), "");
  EXPECT_EQ(RigaSenzaCoda(s, 5), "");  // the top row left the window, not the screen
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 19);
}

// Keys waiting while "A" of "ABCD" is typed are taken one per character,
// the first right after "A".
TEST_F(Macchina, MutingKeysTakeEffectFromTheNextCharacter) {
  struct Caso {
    const char* nome;
    std::string tasti;
    std::string suonano;
  };
  const Caso casi[] = {
      {"s", "s", "A"},
      {"S", "S", "A"},
      {"another key is used up", "xs", "AB"},
      {"one key per character", "ss", "ACD"},
      {"Delete (0, 83) at two characters", std::string("\0\x53", 2), "AB"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    device = ScriptedDevice();
    AvviaConsole(device);
    macchina = TipoMacchina();
    device.Tasti(c.tasti, DuranteIlCarattere(4, 1));
    ASSERT_EQ(Scrivi("ABCD"), -1);
    std::vector<int> attese;
    for (const char k : c.suonano) attese.push_back(TonoDi(k));
    EXPECT_EQ(Frequenze(), attese);
    // Muted or not, every character keeps its time.
    EXPECT_EQ(SommaAttese(), 20 + 38 * 10 + 4 * 30);
    EXPECT_EQ(Riga(SchermoConsole(), 5), Centrata("ABCD"));
  }
}

TEST_F(Macchina, TheSpaceBarSwitchesToFastTypingAndBack) {
  device.Tasti(" ", DuranteIlCarattere(4, 1));
  ASSERT_EQ(Scrivi("ABCD"), -1);
  EXPECT_EQ(macchina.Velocita, 0);
  EXPECT_EQ(SommaAttese(), 20 + 38 * 10 + 30);  // nothing after "A"
  EXPECT_EQ(Frequenze(), (std::vector<int>{TonoDi('A'), TonoDi('B'), TonoDi('C'), TonoDi('D')}));

  // Read at the first margin column of the next line, typed fast.
  device.Tasti(" ", device.Adesso());
  const double prima = SommaAttese();
  ASSERT_EQ(Scrivi("AB", 6), -1);
  EXPECT_EQ(macchina.Velocita, 10);
  EXPECT_EQ(SommaAttese() - prima, 38 * 10 + 2 * 30);
}

TEST_F(Macchina, EscAtTheFirstCharacterEndsTypingAndShowsTheAbortScreen) {
  macchina.Motivo.Assegna("Troppi parametri passati!");
  device.Tasti("\x1b");
  EXPECT_EQ(Scrivi("Ciao"), 1);
  ASSERT_EQ(device.Letture(), 1);
  // When the key was read one margin space had been typed, the block after it.
  const Screen& letta = device.SchermiAlleLetture()[0];
  EXPECT_EQ(Riga(letta, 5, 1, 3), std::string(" ") + kBlocco + " ");
  // 20 ms block, 10 ms space, a poll, then the two seconds of the abort screen.
  EXPECT_DOUBLE_EQ(device.Adesso(), 30 + 2000);
  EXPECT_EQ(Frequenze(), (std::vector<int>{4000, 2000}));
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 3), "Motivo: Troppi parametri passati!");
}

TEST_F(Macchina, APauseBlinksTheBlockAndOnlyPEndsIt) {
  // "p" read right after "A"; each phase is 200 paces of empty polls: the
  // block is off for the first, on for the second, off again for the third.
  const double pausa = LettoDopoIlCarattere(2, 1);
  const double fase = 200 * kPassoMs * ScriptedDevice::kPollVuotoMs;
  const double ripresa = pausa + 2 * fase + fase / 4;
  device.TastoAlTempo(DuranteIlCarattere(2, 1), 'p');
  device.TastoAlTempo(pausa + fase / 4, kEsc);
  device.TastoAlTempo(pausa + fase + fase / 4, 's');
  device.TastoAlTempo(pausa + fase + fase / 2, ' ');
  device.TastoAlTempo(ripresa, 'P');
  ASSERT_EQ(Scrivi("AB"), -1);

  ASSERT_EQ(device.Letture(), 5);
  const auto& letture = device.SchermiAlleLetture();
  const int dopo_a = 41;  // "A" stands in column 40
  EXPECT_EQ(letture[0].At(dopo_a, 5).car, cp437::kGlifi[CarBlocco]);  // "p" read: typing
  EXPECT_EQ(letture[1].At(dopo_a, 5).car, ' ');        // Esc: off phase
  EXPECT_EQ(letture[2].At(dopo_a, 5).car, cp437::kGlifi[CarBlocco]);  // "s": on phase
  EXPECT_EQ(letture[3].At(dopo_a, 5).car, cp437::kGlifi[CarBlocco]);  // space: on phase
  EXPECT_EQ(letture[4].At(dopo_a, 5).car, ' ');        // "P": off phase again

  // Esc, "S" and space did nothing; typing went on after "P".
  EXPECT_TRUE(macchina.Suono);
  EXPECT_EQ(macchina.Velocita, 10);
  EXPECT_EQ(Frequenze(), (std::vector<int>{TonoDi('A'), TonoDi('B')}));
  EXPECT_EQ(device.Toni()[1].inizio_ms, ripresa);
  EXPECT_EQ(Riga(SchermoConsole(), 5), Centrata("AB"));
}

TEST_F(Macchina, DownArrowStartsAndEndsAPause) {
  device.Tasti(std::string_view("\0\x50", 2), DuranteIlCarattere(3, 1));  // 0 after "A", 80 after "B"
  device.Tasti(std::string_view("\0\x50", 2), 2000);  // both read in the pause
  ASSERT_EQ(Scrivi("ABC"), -1);
  EXPECT_EQ(device.Letture(), 4);
  ASSERT_EQ(device.Toni().size(), 3u);
  EXPECT_EQ(device.Toni()[2].inizio_ms, 2000);
}

TEST_F(Macchina, AtFastSpeedEveryPhaseOfAPauseIsOnePoll) {
  macchina.Velocita = 0;
  device.TastoAlTempo(0, 'P');
  device.TastoAlTempo(5, 'P');
  ASSERT_EQ(Scrivi("AB"), -1);
  // The first column's poll starts the pause; phases of one poll each, 20
  // of them empty, until "P" at 5 ms; then one empty poll for each of the
  // 40 columns left, each inside the next column's wait of 0 ms: no time.
  EXPECT_DOUBLE_EQ(device.Adesso(), 5);
  EXPECT_EQ(device.Poll(), 1 + 20 + 1 + 40);
  EXPECT_EQ(SommaAttese(), 0);
}

// The block's phases show as they begin at normal speed; at fast speed,
// where each phase is one poll, the pause sends a frame every 20 ms at
// most, not one a poll.
TEST_F(Macchina, APauseShowsEachPhaseYetNoMoreThanAFrameEvery20Ms) {
  const auto quadri_tra = [&](double da, double a) {
    std::vector<double> tempi;
    for (const double t : device.Quadri())
      if (t >= da && t < a) tempi.push_back(t);
    return tempi;
  };
  const double pausa = LettoDopoIlCarattere(2, 1);
  const double fase = 200 * kPassoMs * ScriptedDevice::kPollVuotoMs;
  device.TastoAlTempo(DuranteIlCarattere(2, 1), 'P');
  device.TastoAlTempo(pausa + 2 * fase + fase / 4, 'P');
  ASSERT_EQ(Scrivi("AB"), -1);
  // Each phase shows at its first poll, made at the moment of the last poll
  // of the phase before.
  const double poll = ScriptedDevice::kPollVuotoMs;
  EXPECT_EQ(quadri_tra(pausa, pausa + 2 * fase + fase / 4),
            (std::vector<double>{pausa, pausa + fase - poll, pausa + 2 * fase - poll}));

  macchina.Velocita = 0;
  const double inizio = device.Adesso();
  device.TastoAlTempo(inizio, 'P');
  device.TastoAlTempo(inizio + 1000, 'P');
  ASSERT_EQ(Scrivi("AB", 6), -1);
  // The line's start and the key read that begins the pause, both at its
  // first column; then 50 frames in the pause's second, not 4,000.
  std::vector<double> attesi = {inizio};
  for (int k = 0; k < 50; ++k) attesi.push_back(inizio + 20 * k);
  EXPECT_EQ(quadri_tra(inizio, inizio + 1000), attesi);
}

TEST_F(Macchina, TheAbortScreen) {
  struct Caso {
    bool suono;
    std::uint16_t velocita;
    std::vector<Tono> toni;
  };
  const Caso casi[] = {
      {true, 10, {{4000, 0, 1000}, {2000, 1000, 1000}}},
      {true, 0, {{4000, 0, 1000}, {2000, 1000, 1000}}},  // fast typing does not shorten it
      {false, 10, {}},                                   // silent, yet as long
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(testing::Message() << c.suono << ' ' << c.velocita);
    device = ScriptedDevice();
    AvviaConsole(device);
    // As the help screen leaves the console: its window and colours.
    Window(1, 6, 80, 24);
    TextColor(0);
    TextBackground(15);
    ClrScr();
    AltezzaCursore(12, 12);
    macchina.Motivo.Assegna("NOME PROGRAMMA CORROTTO!! \"FESTIVA4\"");
    macchina.Suono = c.suono;
    macchina.Velocita = c.velocita;

    EXPECT_EQ(CodiceDiUscita([&] { Interrompi(macchina); }), 1);
    EXPECT_EQ(device.Toni(), c.toni);
    EXPECT_DOUBLE_EQ(device.Adesso(), 2000);
    const Screen& s = SchermoConsole();
    EXPECT_EQ(RigaSenzaCoda(s, 1), "");
    EXPECT_EQ(RigaSenzaCoda(s, 2), ">>> PROGRAMMA INTERROTTO! <<<");
    EXPECT_EQ(RigaSenzaCoda(s, 3), "Motivo: NOME PROGRAMMA CORROTTO!! \"FESTIVA4\"");
    for (int r = 4; r <= 25; ++r) EXPECT_EQ(RigaSenzaCoda(s, r), "") << r;
    for (int r = 1; r <= 25; ++r) EXPECT_TRUE(RigaConAttributo(s, r, 0x0F));
    EXPECT_EQ(s.Finestra(), Rettangolo{});
    EXPECT_EQ(s.CursoreColonna(), 1);
    EXPECT_EQ(s.CursoreRiga(), 4);
    EXPECT_EQ(s.Forma(), (FormaCursore{6, 7}));
  }
}

}  // namespace
