// The console when standard output is not a terminal (a pipe, a file, a
// mail from cron) or the terminal is a dumb one: plain UTF-8 text, and
// nothing else of the outside world is used. No terminal is touched (its
// mode, its cursor, its keyboard), nothing waits and nothing sounds.
//
// Text handed over as text (ScriviTesto) comes out as it is, in its place
// among the rest. Any other screen comes out as a user at a
// terminal would have seen it, once and in order: the screen as it stands
// at each key wait, then the screen the program ends on. Rows that scroll
// out of the window (the help text rising) come out as they go, so that
// each appears once however seldom the console shows its frames. A key wait
// passes at once, as if a key had been pressed; a poll of the keyboard
// finds no key. What a failure writes (from FlussoErrori on) goes to
// standard error, and nothing of it to standard output.
#pragma once

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"
#include "console/screen.h"

// The most text one screen can give: 25 rows of 80 cells of up to
// kMassimoByteCella UTF-8 bytes, each row with its line end.
inline constexpr std::size_t kMassimoTestoSchermo = Screen::kRighe * (Screen::kColonne * kMassimoByteCella + 1);

// Appends a row of cells as one line: the UTF-8 of every cell (a wide
// character once, marks after their character), trailing blanks removed,
// then LF.
void AccodaRiga(const Cella* celle, std::string& testo);
// Appends the whole screen, a line per row, blank rows at its end dropped:
// an empty screen gives nothing. Neither call allocates when `testo` has
// room for kMassimoTestoSchermo more bytes.
void AccodaSchermo(const Screen& schermo, std::string& testo);

// The end of a run whose text could not all be written.
inline constexpr int kCodiceErroreScrittura = 74;

// Whether the program's output is plain text: standard output is not a
// terminal, or the terminal says it is a dumb one (TERM=dumb: a shell
// inside an editor, a serial console), which knows no colours, no cursor
// moves and no raw keyboard.
bool UscitaInTestoSemplice();

class PlainDevice : public Device, private OsservatoreSchermo {
 public:
  explicit PlainDevice(int uscita = STDOUT_FILENO, int errori = STDERR_FILENO);
  // The words after "Errore #<errno>" on standard error when some text could
  // not be written (see CodiceFinale), which say what that text was; `testo`
  // must outlive the device.
  void DopoErroreScrittura(const char* testo) { dopo_errore_scrittura_ = testo; }

  void Avvia(Screen& schermo) override;
  void Mostra(Screen& schermo) override;
  void Suona(std::uint16_t) override {}
  void Silenzio() override {}
  void Attendi(std::uint16_t ms) override;
  bool TastoInAttesa() override;
  bool TastoPronto() override { return false; }
  std::uint8_t LeggiTasto() override;
  // What changed is written at the moments only (see Mostra).
  bool MostraEntroUnTempo() const override { return false; }
  bool Interruzione() override { return false; }
  DataSistema Oggi() override;
  bool Testuale() const override { return true; }
  void ScriviTesto(std::string_view testo) override;
  void FlussoErrori(Screen& schermo) override;
  [[noreturn]] void Termina(int codice) override;

 protected:
  // Writes what the end of the process leaves to write: the rows that
  // scrolled away, then the screen unless it is the one written last.
  void ScriviFine();
  // The exit code after everything was written: `codice`, or
  // kCodiceErroreScrittura with a message on standard error when some text
  // could not be written (a full disk), so that lost text never ends as a
  // success.
  int CodiceFinale(int codice) const;

 private:
  // The model's changes: only the rows that leave the window's top matter.
  void Scorre(const Rettangolo& area, const Cella* uscita, std::uint8_t attr) override;
  void PulitoTutto() override {}
  void Campanello() override {}

  void ScriviRigheUscite();
  void ScriviSchermo();
  void ScriviErrore();
  void Svuota();
  void FaiSpazio(std::size_t byte);

  int uscita_;  // standard output; standard error once a failure is reported
  int errori_;
  std::optional<DataSistema> oggi_;  // read at the first row that asks
  // The screen row where the failure's message began, 0 before any failure.
  int riga_errore_ = 0;
  int errore_scrittura_ = 0;  // errno of the first failed write
  const char* dopo_errore_scrittura_ = "";
  Screen* schermo_ = nullptr;
  // The rows that scrolled out of the window's top since they were last
  // written, oldest first: a row gone from the screen must still come out,
  // however seldom the console shows its frames. Only the window's columns
  // are kept, the rest of the row blank (it stays on the screen).
  using RigaCelle = std::array<Cella, Screen::kColonne>;
  std::vector<RigaCelle> uscite_;
  // Text waiting to be written; its room is taken at the start, so that the
  // last screen is written even when memory has run out.
  std::string testo_;
  std::string ultimo_, attuale_;  // the text of the screen written last, and of this one
  // Rows that scroll away form a run between two screens: blank rows at
  // either end of a run are left out (the empty window the help text rises
  // from, the empty rows it scrolls away into).
  bool corsa_iniziata_ = false;
  int bianche_in_sospeso_ = 0;
};
