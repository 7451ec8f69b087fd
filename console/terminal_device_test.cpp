// The terminal device's glue on a scripted operating system: a virtual
// clock, writes that are refused or cut short, keys that come at given
// times, a terminal that answers (or not) where its cursor is.

#include "console/terminal_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testing/vterm_rig.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kInizio = 1'000 * kMs;

class SistemaFinto : public SistemaTerminale, public ControlloTerminale {
 public:
  // What each write does, in order: a count (at most that many bytes
  // taken), kRifiuta (EAGAIN) or kInterrotta (EINTR). Then writes take all.
  static constexpr long kRifiuta = -1, kInterrotta = -2;
  std::deque<long> scritture;
  std::vector<std::string> scritti;  // one per write that took bytes
  int attese_scrivibile = 0;
  std::string ripristino;                    // the restore's bytes of now
  std::vector<std::string> ripristini_in_attesa;  // the restore at each wait for room
  std::vector<std::int64_t> sonni;  // where each sleep was asked to end
  int sonni_tastiera = 0;           // waits for a key that may sleep

  struct Arrivo {
    std::int64_t ns;
    std::string byte;
  };
  std::deque<Arrivo> tastiera;
  const char* term = "xterm-256color";
  bool tastiera_terminale = true;
  int sospensioni = 0;
  int righe = 25, colonne = 80;
  // When the process is continued (SIGCONT): a wait for keys ends there.
  std::deque<std::int64_t> riprese;
  bool ripreso = false;

  std::int64_t ora = kInizio;

  void Arriva(std::int64_t ns, std::string byte) { tastiera.push_back({ns, std::move(byte)}); }
  std::string Tutto() const {
    std::string s;
    for (const auto& w : scritti) s += w;
    return s;
  }

  std::int64_t Adesso() override { return ora; }
  void DormiFinoA(std::int64_t istante) override {
    sonni.push_back(istante);
    ora = std::max(ora, istante);
  }
  long ScriviUscita(const char* byte, std::size_t n) override {
    if (!scritture.empty()) {
      const long r = scritture.front();
      scritture.pop_front();
      if (r == kRifiuta || r == kInterrotta) {
        errno = r == kRifiuta ? EAGAIN : EINTR;
        return -1;
      }
      n = std::min(n, static_cast<std::size_t>(r));
    }
    scritti.emplace_back(byte, n);
    return static_cast<long>(n);
  }
  // Room comes at once, unless a key to come is watched for: a terminal
  // that refuses writes then makes no room before it.
  bool AttendiScrivibile(bool guarda_tastiera) override {
    ++attese_scrivibile;
    ripristini_in_attesa.push_back(ripristino);
    if (!guarda_tastiera || tastiera.empty() || scritture.empty()) return true;
    ora = std::max(ora, tastiera.front().ns);
    return false;
  }
  int AttendiTastiera(std::int64_t attesa_ns) override {
    if (attesa_ns != 0) ++sonni_tastiera;
    if (!tastiera.empty() && tastiera.front().ns <= ora) return 1;
    if (ripreso) return 0;
    const std::int64_t tasto = tastiera.empty() ? INT64_MAX : tastiera.front().ns;
    if (!riprese.empty() && riprese.front() <= tasto && (attesa_ns < 0 || riprese.front() <= ora + attesa_ns)) {
      ora = std::max(ora, riprese.front());
      riprese.pop_front();
      ripreso = true;
      errno = EINTR;
      return -1;
    }
    if (attesa_ns < 0) {
      if (tastiera.empty()) throw std::logic_error("a wait for ever with no key to come");
      ora = tastiera.front().ns;
      return 1;
    }
    const std::int64_t limite = ora + attesa_ns;
    if (!tastiera.empty() && tastiera.front().ns <= limite) {
      ora = tastiera.front().ns;
      return 1;
    }
    ora = limite;
    return 0;
  }
  long Leggi(char* byte, std::size_t n) override {
    if (tastiera.empty()) return 0;
    std::string& b = tastiera.front().byte;
    n = std::min(n, b.size());
    std::memcpy(byte, b.data(), n);
    b.erase(0, n);
    if (b.empty()) tastiera.pop_front();
    return static_cast<long>(n);
  }
  bool TastieraTerminale(termios& impostazioni) override {
    impostazioni = termios{};
    return tastiera_terminale;
  }
  void ImpostaTastiera(const termios&) override {}
  void TermiosGrezzo(const termios&) override {}
  bool interruzione_precoce = false;
  bool InterruzionePrecoce() override { return interruzione_precoce; }
  bool SchermoTerminale() override { return true; }
  bool Misura(int& r, int& c) override {
    r = righe;
    c = colonne;
    return true;
  }
  const char* Term() override { return term; }
  void InstallaRipristino(const termios*) override {}
  void ByteRipristino(std::string_view byte) override { ripristino = byte; }
  void Ripristina() override {}
  void RimuoviRipristino() override {}
  bool Ridimensionato() override { return false; }
  bool PrelevaRidimensionamento() override { return false; }
  void Sospendi() override { ++sospensioni; }
  bool Ripreso() override { return ripreso; }
  bool PrelevaRipresa() override { return std::exchange(ripreso, false); }
  bool TempoDiSorvegliare() override { return true; }
};

class Colla : public ::testing::Test {
 protected:
  void Avvia() {
    device.Avvia(schermo);
    ASSERT_EQ(sistema.Tutto(), "\x1b[6n");
    sistema.scritti.clear();
  }
  SistemaFinto sistema;
  TerminalDevice device{nullptr, &sistema, &sistema};
  Screen schermo;
};

TEST_F(Colla, AFrameRefusedInterruptedOrCutShortStillReachesTheTerminalWhole) {
  Avvia();
  // The frame as a presenter builds it for the same screen.
  Screen copia;
  RegistroModifiche modifiche;
  copia.Osserva(&modifiche);
  for (Screen* s : {&schermo, &copia}) {
    s->ClrScr();
    for (const char c : std::string_view("Buon compleanno")) s->Scrivi(static_cast<std::uint8_t>(c));
  }
  Presenter atteso;
  const std::string quadro = atteso.Quadro(copia, modifiche);

  sistema.scritture = {SistemaFinto::kRifiuta, 7, SistemaFinto::kInterrotta, 100, SistemaFinto::kRifiuta, 1};
  device.Mostra(schermo);
  EXPECT_EQ(sistema.Tutto(), quadro);
  EXPECT_EQ(sistema.attese_scrivibile, 2) << "after each refusal it waits for room";
  EXPECT_EQ(sistema.scritti.size(), 4u);
}

// A terminal that takes part of a frame and then no more: while the frame
// waits for room a signal may end the program, and the restore it writes
// must fit what the terminal shows, the beginning of this frame.
TEST_F(Colla, WhileAFrameWaitsForRoomTheRestoreIsThatFramesAfterTheRestOfACharacterCutInTwo) {
  // The device's frames, and the same frames from a presenter of the test.
  Avvia();
  Screen copia;
  RegistroModifiche modifiche;
  copia.Osserva(&modifiche);
  Presenter atteso;
  schermo.ClrScr();
  copia.ClrScr();
  device.Mostra(schermo);
  atteso.Quadro(copia, modifiche);
  const std::string prima = sistema.ripristino;
  for (Screen* s : {&schermo, &copia}) {
    for (const char c : std::string_view("Citt\x85")) s->Scrivi(static_cast<std::uint8_t>(c));  // "Città"
    s->GotoXY(3, 5);
  }
  const std::string quadro = atteso.Quadro(copia, modifiche);
  const std::string dopo(atteso.Ripristino());
  ASSERT_NE(dopo, prima) << "the cursor has moved";
  const std::size_t a_grave = quadro.find("\xc3\xa0");
  ASSERT_NE(a_grave, std::string::npos);

  // Refused at once, then cut between the two bytes of the à, then refused.
  sistema.scritture = {SistemaFinto::kRifiuta, static_cast<long>(a_grave + 1), SistemaFinto::kRifiuta};
  device.Mostra(schermo);
  EXPECT_EQ(sistema.Tutto().substr(sistema.Tutto().size() - quadro.size()), quadro);
  ASSERT_EQ(sistema.ripristini_in_attesa.size(), 2u);
  EXPECT_EQ(sistema.ripristini_in_attesa[0], prima) << "nothing of the frame shown yet: the last frame's restore";
  EXPECT_EQ(sistema.ripristini_in_attesa[1], "\xa0" + dopo) << "the rest of the à, then this frame's restore";
  EXPECT_EQ(sistema.ripristino, dopo);
}

// A terminal that takes nothing while its keyboard still sends (output held
// by Scroll Lock): a break typed meanwhile ends the wait for room, the frame
// is given up, and so is every frame after it on the way to the end.
TEST_F(Colla, ABreakWhileAFrameWaitsForRoomGivesTheFrameUp) {
  Avvia();
  sistema.ora += 250 * kMs;  // the cursor report's wait is over
  schermo.ClrScr();
  schermo.Scrivi('x');
  sistema.scritture.assign(1000, SistemaFinto::kRifiuta);
  sistema.Arriva(sistema.ora, " ");
  sistema.Arriva(sistema.ora + 10 * kMs, "\x03");
  device.Mostra(schermo);
  EXPECT_EQ(sistema.Tutto(), "") << "nothing taken";
  EXPECT_TRUE(device.Interruzione());
  const int attese = sistema.attese_scrivibile;
  schermo.Scrivi('^');
  device.Mostra(schermo);
  EXPECT_EQ(sistema.attese_scrivibile, attese) << "no more waits for room";
}

TEST_F(Colla, WaitsRunAgainstOneDeadlineAndALateOneStartsAfresh) {
  Avvia();
  device.Attendi(10);
  device.Attendi(10);
  EXPECT_EQ(sistema.ora, kInizio + 20 * kMs);
  // Drawing took 30 ms: the next wait catches up on the deadline.
  sistema.ora += 30 * kMs;
  device.Attendi(10);
  EXPECT_EQ(sistema.sonni.back(), kInizio + 30 * kMs);
  device.Attendi(40);
  EXPECT_EQ(sistema.ora, kInizio + 70 * kMs) << "the time lost is made up";
  // A stall of more than 50 ms (a long read) is not made up by a burst.
  sistema.ora += 51 * kMs;
  device.Attendi(10);
  EXPECT_EQ(sistema.sonni.back(), kInizio + 131 * kMs);
  sistema.ora += 49 * kMs;
  device.Attendi(10);
  EXPECT_EQ(sistema.sonni.back(), kInizio + 141 * kMs);
}

// A wait watches the keyboard: a key typed meanwhile waits for its reader,
// a break ends the wait when it comes.
TEST_F(Colla, AWaitEndsAtABreakAndKeepsTheKeysTypedMeanwhile) {
  Avvia();
  sistema.Arriva(kInizio + 100 * kMs, "x");
  device.Attendi(200);
  EXPECT_EQ(sistema.ora, kInizio + 200 * kMs) << "a key does not shorten the wait";
  EXPECT_TRUE(device.TastoInAttesa()) << "the x waits for its reader";
  sistema.Arriva(kInizio + 300 * kMs, "\x03");
  device.Attendi(1000);
  EXPECT_EQ(sistema.ora, kInizio + 300 * kMs) << "the break ends the wait";
  EXPECT_TRUE(device.Interruzione());
  EXPECT_FALSE(device.TastoInAttesa()) << "the x before the break goes with it";
}

// A stop, or a SIGCONT from elsewhere, in the middle of a wait: the screen is
// drawn anew at once and the wait goes on to its deadline (the abort
// screen's two seconds stay two seconds); the wait after it starts afresh.
TEST_F(Colla, AContinuationRedrawsAtOnceAndTheWaitKeepsItsDeadline) {
  Avvia();
  schermo.ClrScr();
  schermo.Scrivi('x');
  device.Mostra(schermo);
  const std::string disegno = sistema.Tutto();
  sistema.scritti.clear();
  sistema.riprese = {kInizio + 100 * kMs, kInizio + 300 * kMs, kInizio + 310 * kMs};
  device.Attendi(1000);
  EXPECT_EQ(sistema.ora, kInizio + 1000 * kMs);
  EXPECT_EQ(sistema.scritti.size(), 3u) << "one whole redraw per continuation";
  for (const std::string& quadro : sistema.scritti) {
    TerminaleInMemoria t(25, 80);
    t.Alimenta(quadro);
    EXPECT_EQ(t.Fotografia().At(1, 1).car, 'x') << "the whole screen, not a difference";
  }
  device.Attendi(10);
  EXPECT_EQ(sistema.ora, kInizio + 1010 * kMs);
}

// Ctrl-C before raw mode was on came as SIGINT: it is the break all the same.
// Like a Ctrl-C typed then, it waits with the keys for the terminal's answer
// to where its cursor is, or for the 200 ms it is given.
TEST(CollaInterruzione, ACtrlCBeforeRawModeIsTheBreak) {
  for (const bool risponde : {true, false}) {
    SCOPED_TRACE(risponde ? "the terminal answers" : "no answer");
    SistemaFinto sistema;
    sistema.interruzione_precoce = true;
    if (risponde) sistema.Arriva(kInizio, "\x1b[12;5R");
    TerminalDevice device(nullptr, &sistema, &sistema);
    Screen schermo;
    device.Avvia(schermo);
    if (!risponde) sistema.ora += 200 * kMs;
    EXPECT_TRUE(device.Interruzione());
  }
}

// Ctrl-Z typed on the terminal stops the program; a 26 in a file of keys
// is a key, since no job control would ever continue the program. Several
// read at once are one stop.
TEST_F(Colla, CtrlZStopsOnlyWhenTheKeysComeFromATerminal) {
  for (const bool terminale : {true, false}) {
    SCOPED_TRACE(terminale ? "a terminal" : "a file");
    SistemaFinto sistema_qui;
    sistema_qui.tastiera_terminale = terminale;
    sistema_qui.Arriva(kInizio, "a\x1a" "b");
    TerminalDevice d(nullptr, &sistema_qui, &sistema_qui);
    Screen s;
    d.Avvia(s);
    EXPECT_EQ(d.LeggiTasto(), 'a');
    if (terminale) {
      EXPECT_EQ(d.LeggiTasto(), 'b');
      EXPECT_EQ(sistema_qui.sospensioni, 1);
    } else {
      EXPECT_EQ(d.LeggiTasto(), 26);
      EXPECT_EQ(d.LeggiTasto(), 'b');
      EXPECT_EQ(sistema_qui.sospensioni, 0);
    }
  }
}

TEST_F(Colla, SeveralCtrlZReadAtOnceAreOneStopAndEachReadItsOwn) {
  sistema.Arriva(kInizio, "a\x1a\x1a" "b\x1a");
  sistema.Arriva(kInizio + 500 * kMs, "\x1a" "c");
  Avvia();
  EXPECT_EQ(device.LeggiTasto(), 'a');
  EXPECT_EQ(device.LeggiTasto(), 'b');
  EXPECT_EQ(sistema.sospensioni, 1);
  EXPECT_EQ(device.LeggiTasto(), 'c');
  EXPECT_EQ(sistema.sospensioni, 2);
}

TEST_F(Colla, AnEscIsTheStartOfAKeysSequenceForFiftyMilliseconds) {
  Avvia();
  sistema.Arriva(kInizio + 500 * kMs, "\x1b");
  sistema.Arriva(kInizio + 545 * kMs, "[A");  // up arrow, its tail a little late
  sistema.Arriva(kInizio + 1000 * kMs, "\x1b");
  sistema.Arriva(kInizio + 1055 * kMs, "[A");  // too late: Esc, then two keys
  EXPECT_EQ(device.LeggiTasto(), 0);
  EXPECT_EQ(device.LeggiTasto(), 72);
  EXPECT_EQ(device.LeggiTasto(), 27);
  EXPECT_EQ(sistema.ora, kInizio + 1050 * kMs) << "the lone Esc is given after 50 ms";
  EXPECT_EQ(device.LeggiTasto(), '[');
  EXPECT_EQ(device.LeggiTasto(), 'A');
}

// Every output asks for a break; the keyboard itself is looked at once a
// millisecond at most, so a break is noticed within one.
TEST_F(Colla, ABreakIsNoticedWithinAMillisecondOfOutputs) {
  Avvia();
  sistema.ora += 300 * kMs;  // the cursor report's wait is over
  EXPECT_FALSE(device.Interruzione());
  sistema.Arriva(sistema.ora + 100'000, "\x03");
  sistema.ora += 500'000;
  EXPECT_FALSE(device.Interruzione()) << "looked at half a millisecond ago";
  sistema.ora += 500'000;
  EXPECT_TRUE(device.Interruzione());
}

// Whether a key is already there, asked before a key read: never a wait,
// and an Esc whose sequence may still follow counts as a key on its way.
TEST_F(Colla, AKeyAlreadyThereIsToldWithoutWaiting) {
  Avvia();
  sistema.Arriva(kInizio + 300 * kMs, "x");
  sistema.Arriva(kInizio + 400 * kMs, "\x1b");
  sistema.ora = kInizio + 250 * kMs;  // the cursor report's wait is over
  EXPECT_FALSE(device.TastoPronto());
  EXPECT_EQ(sistema.ora, kInizio + 250 * kMs);
  sistema.ora = kInizio + 300 * kMs;
  EXPECT_TRUE(device.TastoPronto());
  EXPECT_EQ(device.LeggiTasto(), 'x');
  sistema.ora = kInizio + 400 * kMs;
  EXPECT_TRUE(device.TastoPronto());
  EXPECT_EQ(sistema.ora, kInizio + 400 * kMs);
  EXPECT_EQ(device.LeggiTasto(), 27);
}

TEST_F(Colla, AReportOrTheHelpDoesNotWaitForTheCursorReportAndItNeverBecomesKeys) {
  Avvia();
  sistema.Arriva(kInizio + 150 * kMs, "\x1b[12;");
  sistema.Arriva(kInizio + 160 * kMs, "5Rx");
  schermo.ClrScr();
  device.Mostra(schermo);
  EXPECT_EQ(sistema.ora, kInizio) << "the first clear is shown at once";
  EXPECT_EQ(device.LeggiTasto(), 'x');
  EXPECT_TRUE(device.Interruzione() == false);
}

TEST_F(Colla, AKeyTypedWhileTheCursorReportMayStillComeIsReadWhenItsWaitEnds) {
  Avvia();
  sistema.Arriva(kInizio + 50 * kMs, " ");
  EXPECT_EQ(device.LeggiTasto(), ' ');
  EXPECT_EQ(sistema.ora, kInizio + 200 * kMs);
}

TEST_F(Colla, ACursorReportLaterThanItsWaitIsStillNoKey) {
  Avvia();
  sistema.Arriva(kInizio + 900 * kMs, "a\x1b[12;5Rb");
  device.TrovaCursore(schermo);
  EXPECT_EQ(sistema.ora, kInizio + 200 * kMs);
  EXPECT_EQ(device.LeggiTasto(), 'a');
  EXPECT_EQ(device.LeggiTasto(), 'b');
}

// On row 1 the answer has the bytes of Ctrl-F3: in time or late, it is the
// answer and no key.
TEST_F(Colla, ACursorReportOnTheFirstRowIsTheAnswerAndNoKeyInTimeOrLate) {
  for (const std::int64_t quando : {80 * kMs, 900 * kMs}) {
    SCOPED_TRACE(quando / kMs);
    SistemaFinto sistema_qui;
    sistema_qui.Arriva(kInizio + quando, "\x1b[1;5Rz");
    TerminalDevice d(nullptr, &sistema_qui, &sistema_qui);
    Screen s;
    d.Avvia(s);
    d.TrovaCursore(s);
    EXPECT_EQ(s.CursoreRiga(), quando < 200 * kMs ? 1 : 25);
    EXPECT_EQ(d.LeggiTasto(), 'z');
  }
}

TEST_F(Colla, TextBeforeTheFirstClearWaitsForTheCursorReportAndStandsThere) {
  Avvia();
  sistema.Arriva(kInizio + 80 * kMs, "\x1b[12;5R");
  device.TrovaCursore(schermo);
  EXPECT_EQ(sistema.ora, kInizio + 80 * kMs);
  EXPECT_EQ(schermo.CursoreRiga(), 12);
  EXPECT_EQ(schermo.CursoreColonna(), 5);
}

TEST_F(Colla, WithoutACursorReportTheTextStartsOnTheBottomRowAfter200Ms) {
  sistema.righe = 40;
  Avvia();
  device.TrovaCursore(schermo);
  EXPECT_EQ(sistema.ora, kInizio + 200 * kMs);
  EXPECT_EQ(schermo.CursoreRiga(), 25);
  EXPECT_EQ(schermo.CursoreColonna(), 1);
}

TEST_F(Colla, TypedCharactersTakeJustTheirDelaysAndTwoThousandEmptyPollsHalfASecond) {
  Avvia();
  device.Mostra(schermo);  // the first frame
  // The typewriter's rhythm for a character: tone, wait, silence, wait, a
  // look at the keyboard.
  for (int k = 0; k < 1000; ++k) {
    device.Attendi(20);
    device.Attendi(10);
    EXPECT_FALSE(device.TastoInAttesa());
  }
  EXPECT_EQ(sistema.ora - kInizio, 30'000 * kMs);
  // A pause: its polls in a row, each a moment after the one before. They
  // answer at once, running ahead of the clock, and what the user sees
  // after them (the paused block's next phase) waits for the last one's
  // moment: 2000 polls take half a second without a sleep of their own.
  const std::int64_t prima = sistema.ora;
  const int sonni = sistema.sonni_tastiera;
  for (int k = 0; k < 2000; ++k) device.TastoInAttesa();
  EXPECT_EQ(sistema.ora, prima);
  EXPECT_EQ(sistema.sonni_tastiera, sonni);
  // The program's time is the polls' meanwhile; a frame that would change
  // nothing on the terminal sees nothing new and waits for nothing.
  EXPECT_EQ(device.Orologio() - prima, 500 * kMs);
  const std::size_t scritti = sistema.scritti.size();
  device.Mostra(schermo);
  EXPECT_EQ(sistema.ora, prima);
  EXPECT_EQ(sistema.scritti.size(), scritti);
  schermo.Scrivi('x');
  device.Mostra(schermo);
  EXPECT_EQ(sistema.ora - prima, 500 * kMs);
  EXPECT_EQ(sistema.sonni_tastiera, sonni + 1);
  // At fast speed the waits are 0 ms, and so is the typing.
  for (int k = 0; k < 1000; ++k) {
    device.Attendi(0);
    device.Attendi(0);
    EXPECT_FALSE(device.TastoInAttesa());
  }
  EXPECT_EQ(sistema.ora - prima, 500 * kMs);
}

// While a frame waits for the time the polls ran ahead, the keyboard is
// watched: a key ends the wait at once, and the next poll has it.
TEST_F(Colla, AKeyDuringAPauseIsNoticedAsItComes) {
  Avvia();
  sistema.ora += 300 * kMs;  // the cursor report's wait is over
  const std::int64_t prima = sistema.ora;
  sistema.Arriva(prima + 100 * kMs + 1, "p");
  for (int k = 0; k < 2000; ++k) EXPECT_FALSE(device.TastoInAttesa());
  schermo.Scrivi('x');
  device.Mostra(schermo);
  EXPECT_EQ(sistema.ora, prima + 100 * kMs + 1);
  EXPECT_FALSE(sistema.scritti.empty()) << "the frame went when the key came";
  EXPECT_TRUE(device.TastoInAttesa());
  EXPECT_EQ(device.LeggiTasto(), 'p');
}

// Polls with nothing after them run at most a second ahead of the clock,
// sleeping about once a second.
TEST_F(Colla, PollsInARowRunAtMostASecondAhead) {
  Avvia();
  sistema.ora += 300 * kMs;
  const std::int64_t prima = sistema.ora;
  for (int k = 0; k < 12000; ++k) {
    device.TastoInAttesa();
    ASSERT_LE(prima + k * Cadenza::kPollVuotoNs - sistema.ora, TerminalDevice::kAnticipoMassimoNs) << k;
  }
  EXPECT_LE(sistema.sonni_tastiera, 3);
}

TEST_F(Colla, OnATerminalThatDoesNotBlinkTheBlinkingCellsBlinkWhileAKeyIsAwaited) {
  sistema.term = "xterm-kitty";
  Avvia();
  schermo.ClrScr();
  schermo.TextColor(15 + 16);
  schermo.Scrivi('O');
  device.Mostra(schermo);
  TerminaleInMemoria t(25, 80);
  t.Alimenta(sistema.Tutto());
  sistema.scritti.clear();
  sistema.Arriva(kInizio + 1100 * kMs, "x");

  EXPECT_EQ(device.LeggiTasto(), 'x');
  // Off at 250 ms, on at 500, off at 750, on at 1000.
  ASSERT_EQ(sistema.scritti.size(), 4u);
  std::string mostra;
  for (const std::string& quadro : sistema.scritti) {
    t.Alimenta(quadro);
    mostra += static_cast<char>(t.Fotografia().At(1, 1).car);
    EXPECT_EQ(quadro.find("5m"), std::string::npos) << "no blink attribute";
  }
  EXPECT_EQ(mostra, " O O");
  EXPECT_FALSE(t.Fotografia().At(1, 1).lampeggio);
}

}  // namespace
