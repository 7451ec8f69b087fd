// End-to-end tests in a real terminal emulator: a program runs in a
// pseudo-terminal whose output feeds libvterm, and the test reads back what
// a user would see, cell by cell, in the console's own terms (code-page-437
// codes, PC palette colours, blink).
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/screen.h"

struct VTerm;
struct VTermScreen;

struct CellaTerminale {
  std::uint8_t car = ' ';  // code-page-437 code of the glyph; '?' when it has none
  char32_t glifo = U' ';   // what the terminal shows; an empty cell is a blank
  std::u32string segni;    // the marks drawn with it
  // Of a wide character, its two cells: the first is `larga`, the second
  // `destra` and holds the same glyph.
  bool larga = false, destra = false;
  std::uint8_t primo_piano = 7;  // PC palette 0-15; the terminal's default reads as 7
  std::uint8_t sfondo = 0;       // PC palette 0-7 (more is an error); default reads as 0
  bool lampeggio = false;
  bool predefiniti = true;  // foreground and background both the terminal's own
  bool altro = false;       // bold, underline, italic, reverse or strike: never meant
};

// What the terminal shows at one moment.
struct Schermata {
  int righe = 0, colonne = 0;
  std::vector<CellaTerminale> celle;
  int cursore_riga = 1, cursore_colonna = 1;  // 1-based
  bool cursore_visibile = true;
  int forma_cursore = 0;  // libvterm's: 1 block, 2 underline, 3 bar
  bool cursore_lampeggia = false;
  int campanelli = 0;

  const CellaTerminale& At(int colonna, int riga) const {
    return celle[static_cast<std::size_t>((riga - 1) * colonne + colonna - 1)];
  }
  // The code-page-437 text of a row, trailing blanks removed.
  std::string Riga(int riga) const;
  // The same row as UTF-8: a wide character once, marks after it.
  std::string RigaUtf8(int riga) const;
};

// Whether the terminal shows the model's cells (character, colours, blink)
// with model row r on terminal row r + scarto_righe; rows and columns that
// the terminal lacks are skipped. On failure, a readable list of the cells
// that differ.
::testing::AssertionResult UgualeAlModello(const Schermata& s, const Screen& modello, int scarto_righe = 0);

// The program's last screen as the shell finds it: the screen is cleared
// from the cursor on (the rest of its row and every row below), in the
// terminal's own colours (which the model's light grey on black stands for),
// so that the prompt and the shell's next lines come after the screen.
Screen LasciatoAllaShell(Screen ultimo);

// Whether every cell outside the 80 x 25 screen is blank in the terminal's
// own colours.
::testing::AssertionResult NienteFuoriDalloSchermo(const Schermata& s);

// libvterm in the test's own process: bytes in, what it shows out.
class TerminaleInMemoria {
 public:
  TerminaleInMemoria(int righe, int colonne);
  ~TerminaleInMemoria();
  TerminaleInMemoria(const TerminaleInMemoria&) = delete;
  TerminaleInMemoria& operator=(const TerminaleInMemoria&) = delete;

  void Alimenta(std::string_view byte);
  Schermata Fotografia() const;  // cells and cursor position

 private:
  VTerm* vt_;
};

struct EsitoProcesso {
  bool finito = false;
  int codice = -1;   // exit code, when it exited
  int segnale = 0;   // the signal that killed it, if one did
};

bool StessiTermios(const termios& a, const termios& b);

class VtermRig {
 public:
  explicit VtermRig(int righe = 25, int colonne = 80);
  ~VtermRig();
  VtermRig(const VtermRig&) = delete;
  VtermRig& operator=(const VtermRig&) = delete;

  // Shows text on the terminal as if a shell had written it before the
  // program starts (to leave a prompt and place the cursor).
  void Prepara(std::string_view testo);

  // Starts the program as a shell's job (its own process group, in the
  // foreground) with TERM=xterm-256color in the environment, plus
  // `ambiente` ("NAME=value", replacing a variable of that name).
  void Avvia(const std::string& programma, const std::vector<std::string>& argomenti = {},
             const std::vector<std::string>& ambiente = {}, const std::string& cartella = {});
  // Before Avvia: the program's standard input and output from these
  // descriptors (a file, a pipe's end) instead of the terminal; -1 leaves
  // the terminal. Standard error is the terminal unless `errori` is given.
  void Redirigi(int ingresso, int uscita, int errori = -1) {
    ingresso_ = ingresso;
    uscita_ = uscita;
    errori_ = errori;
  }
  pid_t Pid() const { return pid_; }

  Schermata Fotografia() const;
  // Waits until the screen satisfies `condizione`; false when time ran out.
  bool AttendiChe(const std::function<bool(const Schermata&)>& condizione,
                  std::chrono::milliseconds limite = std::chrono::seconds(10));
  // Waits until some row holds this code-page-437 text.
  bool AttendiTesto(std::string_view testo, std::chrono::milliseconds limite = std::chrono::seconds(10));
  // Waits until the screen shows the model, and tells how it differs if not.
  ::testing::AssertionResult AttendiModello(const Screen& modello, int scarto_righe = 0,
                                            std::chrono::milliseconds limite = std::chrono::seconds(10));

  // The terminal answers no query (where its cursor is, what it is), as
  // serial consoles and some emulators do not. Before Avvia.
  void SenzaRisposte() { risponde_ = false; }
  // The terminal answers late, as one at the end of a slow link does.
  void RispondeInRitardo(std::chrono::milliseconds ritardo) { ritardo_risposte_ = ritardo; }

  // Before Avvia: the program starts with standard input closed.
  void ChiudiIngresso() { chiudi_ingresso_ = true; }
  // Before Avvia: the session leader (the shell) blocks SIGHUP, so a
  // hang-up reaches the program only as its reads and writes report it.
  void LeaderSenzaSighup() { leader_senza_sighup_ = true; }
  // The emulator's side of the pseudo-terminal closes, as when its window
  // is closed: the terminal hangs up. Nothing more is read from it.
  void ChiudiTerminale();
  // Before Avvia: the program starts with this resource limit (setrlimit),
  // soft and hard.
  void Limite(int risorsa, rlim_t valore) { limiti_.push_back({risorsa, valore}); }

  // The terminal stops reading what the program writes, as a frozen
  // emulator or a dead link does, and later reads again.
  void SmettiDiLeggere() { legge_ = false; }
  void RiprendiALeggere() { legge_ = true; }
  // Waits until the program's process has ended, without reading the
  // terminal; false when it still runs at the limit.
  bool AttendiTerminato(std::chrono::milliseconds limite) const;

  void Invia(std::string_view byte);  // as typed on the keyboard
  // What was typed and is still waiting to be read from the terminal.
  std::string NonLetto();
  // Whether the terminal has no room for what the program writes (once it
  // has stopped reading).
  bool UscitaPiena() const;
  // How many bytes have reached the terminal, echoes included.
  std::size_t ByteArrivati() const;
  void Segnale(int segnale);
  // Whether the program is stopped (job control); waits until it is, or is
  // no longer, and tells whether that came in time.
  bool Fermo() const;
  bool AttendiFermo(bool fermo = true, std::chrono::milliseconds limite = std::chrono::seconds(10));
  // Resizes the terminal as a user dragging its window does, and waits
  // until the program has drawn its answer and then fallen quiet; false
  // when that did not come within 10 s.
  bool Ridimensiona(int righe, int colonne);
  // Waits for the program's end, then until the terminal has taken in
  // everything the program wrote.
  EsitoProcesso AttendiFine(std::chrono::milliseconds limite = std::chrono::seconds(10));
  // Waits for the program's end and tells whether it ended cleanly: with
  // this exit code (or killed by this signal), and the terminal's settings
  // as the program found them.
  ::testing::AssertionResult FinitoPulito(int codice, std::chrono::milliseconds limite = std::chrono::seconds(10));
  ::testing::AssertionResult UccisoPulito(int segnale, std::chrono::milliseconds limite = std::chrono::seconds(10));

  // The terminal settings before the program started, and now.
  const termios& TermiosIniziali() const { return termios_iniziali_; }
  termios TermiosAttuali() const;
  // The terminal's own side, to change its settings as a shell would.
  int Slave() const { return slave_; }

 private:
  void Pompa();
  void Alimenta(const char* byte, std::size_t n);  // with mutex_ held
  ::testing::AssertionResult FinePulita(const EsitoProcesso& atteso, std::chrono::milliseconds limite);

  mutable std::mutex mutex_;
  VTerm* vt_ = nullptr;
  VTermScreen* schermo_ = nullptr;
  std::string risposte_;  // what the terminal answers (cursor reports), for the program
  bool cursore_visibile_ = true;
  int forma_cursore_ = 1;
  bool cursore_lampeggia_ = true;
  int campanelli_ = 0;
  bool risponde_ = true;
  std::chrono::milliseconds ritardo_risposte_{0};
  enum class Marcatore { kNessuno, kAtteso, kArrivato };
  Marcatore marcatore_ = Marcatore::kNessuno;  // the end of the program's output

  std::size_t arrivati_ = 0;

  int master_ = -1, slave_ = -1;
  int ingresso_ = -1, uscita_ = -1, errori_ = -1;
  pid_t pid_ = -1;    // the program
  pid_t shell_ = -1;  // its parent, which hands its end on
  bool chiudi_ingresso_ = false;
  bool leader_senza_sighup_ = false;
  std::vector<std::pair<int, rlim_t>> limiti_;
  std::atomic<bool> legge_{true};
  EsitoProcesso esito_;
  termios termios_iniziali_{};
  std::thread pompa_;
  std::atomic<bool> ferma_{false};

  friend struct VtermRichiami;
};
