// The presenter: from the screen model and what the terminal shows now (plus
// the terminal's size) to the bytes of one frame, which make the terminal
// show the model. It holds every escape sequence the program sends and does
// no I/O, so a frame can be checked byte by byte. How the PC screen maps onto
// a terminal of another size is told at the top of the .cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"

// What changed besides cells since the last frame, as the model tells it:
// the scrolls a terminal can repeat, the clears of the whole screen, the
// bells. The terminal device keeps one on its model; a frame takes it in
// and empties it.
class RegistroModifiche : public OsservatoreSchermo {
 public:
  struct Scorrimento {
    Rettangolo area;
    std::uint8_t attr;  // of the new bottom row
  };
  static constexpr int kMassimo = 32;

  void Scorre(const Rettangolo& area, const Cella*, std::uint8_t attr) override;
  void PulitoTutto() override;
  void Campanello() override { ++campanelli; }
  void Azzera();

  std::array<Scorrimento, kMassimo> scorrimenti{};
  int quanti = 0;
  bool troppi = false;          // more scrolls than kept: redraw instead
  unsigned pulizie_totali = 0;  // ClrScr of the whole screen
  unsigned campanelli = 0;      // code 7 written
};

struct OpzioniTerminale {
  bool console_linux = false;  // TERM=linux: its own cursor-shape sequence
  bool lampeggia = true;       // false: blinking cells are blinked by the program
};

class Presenter {
 public:
  explicit Presenter(OpzioniTerminale opzioni = {});

  // The terminal's size; a change redraws everything at the next frame.
  void Dimensioni(int righe, int colonne);
  // Before the first clear: the model's row `riga` is the terminal's row
  // where the cursor was found (the model's bottom row no lower than that).
  void Colloca(int riga);
  // Everything the terminal shows is unknown (another program used it):
  // the next frame redraws it all.
  void Dimentica();
  // For a terminal that does not blink: whether blinking cells show their
  // character (on) or only their background (off).
  void FaseLampeggio(bool accesa) { fase_accesa_ = accesa; }

  // The frame that makes the terminal show `schermo`, given what changed
  // since the last one, which it empties. The frame is taken as shown.
  // Empty when the terminal already shows the model.
  const std::string& Quadro(const Screen& schermo, RegistroModifiche& modifiche);

  // The bytes that leave the terminal as the program found it: default
  // colours, the default cursor shape, the cursor shown at the model's
  // cursor, and the rest of its row cleared so that the shell's prompt
  // comes after the last screen; once the program has cleared its screen,
  // the rows below the cursor are cleared too, so the shell's next lines
  // stand alone.
  std::string_view Ripristino() const { return ripristino_; }

  // DSR: the question where the terminal's cursor is. The answer comes in
  // among the keys (console/keys.h).
  static constexpr std::string_view kDomandaPosizione = "\x1b[6n";

  const OpzioniTerminale& Opzioni() const { return opzioni_; }
  int Righe() const { return righe_; }
  int Scarto() const { return scarto_; }
  bool Pulito() const { return pulito_; }
  // Whether some cell on the terminal is a blinking one.
  bool HaLampeggianti() const { return lampeggianti_; }

 private:
  struct Ombra {
    Cella cella;        // as the terminal shows it
    bool nota = false;  // false: unknown, it must be drawn
  };

  Ombra& OmbraDi(int colonna, int riga) {
    return ombra_[static_cast<std::size_t>((riga - 1) * Screen::kColonne + colonna - 1)];
  }
  // A cell as the terminal is to show it: a blinking cell in the program's
  // own blink phase where the terminal does not blink.
  Cella Mostrata(const Cella& c) const {
    if (opzioni_.lampeggia || !(c.attr & 128)) return c;
    return MostrataSpenta(c);
  }
  Cella MostrataSpenta(const Cella& c) const;
  int ScartoPerCursore(int riga_cursore) const;
  void Cancella();
  void RipetiScorrimento(const RegistroModifiche::Scorrimento& s);
  void DisegnaCelle(const Screen& schermo);
  void VaiA(int riga, int colonna, const Screen& schermo, int riga_modello);
  void Posiziona(int riga, int colonna);
  void ImpostaAttributo(std::uint8_t attr);
  void AggiornaCursore(const Screen& schermo);
  void PreparaRipristino(const Screen& schermo);

  OpzioniTerminale opzioni_;
  int righe_ = Screen::kRighe, colonne_ = Screen::kColonne;
  bool iniziato_ = false;  // a frame has been built
  bool ridimensionato_ = false;
  int scarto_ = 0;         // terminal row = model row + scarto_
  bool pulito_ = false;    // the program has cleared the whole screen
  bool fase_accesa_ = true;
  bool lampeggianti_ = false;
  std::array<Ombra, Screen::kColonne * Screen::kRighe> ombra_{};
  std::string quadro_;
  std::string ripristino_;
  int riga_t_ = 0, colonna_t_ = 0;     // the terminal's cursor; 0: unknown
  std::optional<std::uint8_t> attr_t_;  // the terminal's colours; none: unknown
  std::optional<FormaCursore> forma_t_;
  bool cursore_visibile_t_ = true;
};
