// The terminal device: the glue between the console and a real terminal.
// What a frame holds is the presenter's business (console/presenter.cpp);
// here are raw mode, the keyboard, the waits and the end.
//
// Keys. Standard input is in raw mode as long as the program runs (no echo,
// no line editing, no signals from keys: Ctrl-C arrives as code 3 and is the
// program's break, Ctrl-Z as code 26 and suspends it); keys typed before the
// program started are dropped. Continued after a stop, the program takes
// raw mode again and draws the whole screen anew. How bytes become keys is
// the keyboard's business (console/keyboard.h); when the keyboard is gone
// for good a key read ends the process as a hang-up does.
//
// Where the cursor was. The terminal is asked at start where its cursor is,
// but the answer is waited for only when the program shows something before
// it clears the whole screen.
//
// Waits and empty polls keep the console's pace (console/pacing.h); empty
// polls in a row are answered ahead of the clock, which catches up before
// anything is shown or sounded (RaggiungiIPoll).
//
// Terminals that do not blink (alacritty, kitty) get no blink attribute:
// while a key is awaited the program blinks the blinking cells itself.
//
// Every end (Termina, or a signal that kills the process) runs one restore
// routine: default colours, the terminal's cursor shape, a visible cursor at
// the model's cursor with the rest of its row cleared (and, once the program
// has cleared its screen, every row below it: see Presenter::Ripristino),
// the saved terminal settings. Its bytes are prepared at every frame, so that a signal handler
// only writes them and calls tcsetattr before the signal is raised again
// with its default action.

#include "console/terminal_device.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/clock.h"
#include "console/descriptors.h"
#include "console/signals.h"
#include "console/system_date.h"
#include "text/utf8.h"

namespace {

bool TerminaleSenzaLampeggio(const char* term) {
  return term != nullptr && (std::strstr(term, "alacritty") != nullptr || std::strstr(term, "kitty") != nullptr);
}

}  // namespace

// ---- Start ----------------------------------------------------------------

TerminalDevice::TerminalDevice(std::unique_ptr<GeneratoreToni> toni, SistemaTerminale* sistema,
                               ControlloTerminale* controllo)
    : toni_(std::move(toni)),
      sistema_(sistema != nullptr ? sistema : &SistemaReale()),
      controllo_(controllo != nullptr ? controllo : &ControlloReale()),
      tastiera_(*sistema_, *controllo_) {}

TerminalDevice::~TerminalDevice() {
  if (!avviato_) return;
  const SegnaliTrattenuti trattenuti;
  controllo_->Ripristina();
  controllo_->RimuoviRipristino();
}

void TerminalDevice::Avvia(Screen& schermo) {
  schermo_ = &schermo;
  schermo.Osserva(&modifiche_);
  const char* term = sistema_->Term();
  OpzioniTerminale opzioni;
  opzioni.console_linux = term != nullptr && std::strcmp(term, "linux") == 0;
  opzioni.lampeggia = !TerminaleSenzaLampeggio(term);
  presenter_ = Presenter(opzioni);
  terminale_in_uscita_ = sistema_->SchermoTerminale();
  termios originale{};
  const bool tastiera_terminale = sistema_->TastieraTerminale(originale);
  tastiera_.DaTerminale(tastiera_terminale);

  controllo_->ByteRipristino(presenter_.Ripristino());
  controllo_->InstallaRipristino(tastiera_terminale ? &originale : nullptr);
  avviato_ = true;

  if (tastiera_terminale) {
    termios grezzo = originale;
    grezzo.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // Output processing off: every byte sent is exactly what was meant.
    grezzo.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    grezzo.c_cflag |= CS8;
    grezzo.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    // A read returns what is there; it only follows a poll that saw input.
    grezzo.c_cc[VMIN] = 1;
    grezzo.c_cc[VTIME] = 0;
    controllo_->TermiosGrezzo(grezzo);
    sistema_->ImpostaTastiera(grezzo);
  }
  // A Ctrl-C that came before raw mode was on is the program's break all
  // the same.
  if (controllo_->InterruzionePrecoce()) tastiera_.AggiungiInterruzione();
  MisuraTerminale();
  if (tastiera_terminale && terminale_in_uscita_) {
    Invia(Presenter::kDomandaPosizione);
    tastiera_.PosizioneChiesta();
  }
}

void TerminalDevice::TrovaCursore(Screen& schermo) {
  const std::optional<PosizioneCursore> trovata = tastiera_.AttendiPosizione();
  if (!terminale_in_uscita_) return;  // nothing to find: the model's place is as good as any
  // Without an answer the likeliest place is the start of the bottom row,
  // where a shell that has run for a while leaves its cursor.
  const int riga = trovata ? std::clamp(trovata->riga, 1, presenter_.Righe()) : presenter_.Righe();
  const int colonna = trovata ? trovata->colonna : 1;
  presenter_.Colloca(riga);
  schermo.PosizionaCursore(std::min(colonna, Screen::kColonne), riga - presenter_.Scarto());
}

void TerminalDevice::MisuraTerminale() {
  int righe = Screen::kRighe, colonne = Screen::kColonne;
  if (!terminale_in_uscita_ || !sistema_->Misura(righe, colonne)) {
    righe = Screen::kRighe;
    colonne = Screen::kColonne;
  }
  presenter_.Dimensioni(righe, colonne);
}

// ---- Output ---------------------------------------------------------------

bool TerminalDevice::Invia(std::string_view byte, std::string_view ripristino) {
  // What is still to go, as the last write found it.
  std::string_view resto = byte;
  bool rinuncia = false;
  const auto scrivi = [&](const char* p, std::size_t n) -> long {
    if (rinuncia) {
      errno = ECANCELED;
      return -1;
    }
    resto = std::string_view(p, n);
    return sistema_->ScriviUscita(p, n);
  };
  const auto attendi = [&] {
    if (resto.size() < byte.size() && !ripristino.empty()) RipristinoDopoTaglio(resto, ripristino);
    // While the terminal takes nothing, the keyboard may still send (a
    // console whose output is held by Scroll Lock): a break typed then ends
    // the program as at any other moment, and the frame is given up.
    while (!interrotto_in_uscita_ && !sistema_->AttendiScrivibile(tastiera_.DaTerminale() && !tastiera_.Finita())) {
      tastiera_.LeggiPronti(0);
      interrotto_in_uscita_ = tastiera_.ConInterruzione();
    }
    rinuncia = interrotto_in_uscita_;
  };
  // A terminal that is gone shows nothing more: the program goes on to its end.
  ScriviTuttoCon(byte.data(), byte.size(), scrivi, attendi);
  return !rinuncia;
}

void TerminalDevice::RipristinoDopoTaglio(std::string_view resto, std::string_view ripristino) {
  // The terminal has taken part of a frame and waits for room, and a signal
  // that kills may come now: the terminal shows this frame's beginning, so
  // the restore is this frame's, after the bytes that complete a character
  // cut in two. An escape sequence cut in two needs nothing: the restore's
  // first Esc starts afresh.
  std::size_t seguito = 0;
  while (seguito < resto.size() && seguito < 3 && SeguitoUtf8(static_cast<unsigned char>(resto[seguito]))) ++seguito;
  taglio_.assign(resto.substr(0, seguito));
  taglio_.append(ripristino);
  controllo_->ByteRipristino(taglio_);
}

void TerminalDevice::Mostra(Screen& schermo) {
  schermo_ = &schermo;
  for (;;) {
    const std::string* quadro = nullptr;
    {
      const SegnaliTrattenuti trattenuti;
      const bool ripreso = controllo_->PrelevaRipresa();
      if (controllo_->PrelevaRidimensionamento() || ripreso) MisuraTerminale();
      if (ripreso) {
        // Back from a stop: the shell has written on the terminal, perhaps
        // changed its cursor, and the time stood still. Everything is drawn
        // again and the waits start afresh.
        presenter_.Dimentica();
        cadenza_.Riparti();
        poll_in_anticipo_ = false;
      }
      quadro = &presenter_.Quadro(schermo, modifiche_);
      // A frame that changes nothing on the terminal is not a moment to
      // wait for: empty polls before it keep running ahead of the clock.
      if (quadro->empty() || !poll_in_anticipo_) {
        Consegna(*quadro);
        return;
      }
    }
    RaggiungiIPoll();  // what the polls changed shows when they made it
    if (controllo_->Ridimensionato() || controllo_->Ripreso()) {
      presenter_.Dimentica();  // the frame is for a terminal that has changed: all of it again
      continue;
    }
    const SegnaliTrattenuti trattenuti;
    Consegna(*quadro);
    return;
  }
}

void TerminalDevice::Consegna(const std::string& quadro) {
  if (quadro.empty() || Invia(quadro, presenter_.Ripristino())) {
    controllo_->ByteRipristino(presenter_.Ripristino());
  } else {
    presenter_.Dimentica();  // what the terminal shows is no longer known
  }
}

// ---- Tones and time -------------------------------------------------------

void TerminalDevice::Suona(std::uint16_t hz) {
  if (!toni_) return;
  RaggiungiIPoll();
  // The first tone starts the sound process (sound/sound_process.cpp, which
  // gives it a signal mask of its own): held back, a stop signal cannot come
  // between its start and the moment the handler that stops it too knows it.
  const SegnaliTrattenuti trattenuti;
  toni_->Suona(hz);
}

void TerminalDevice::Silenzio() {
  if (!toni_) return;
  RaggiungiIPoll();
  const SegnaliTrattenuti trattenuti;
  toni_->Silenzio();
}

void TerminalDevice::RaggiungiIPoll() {
  // Empty polls in a row run ahead of the clock (see TastoInAttesa): before
  // the user sees or hears what came after them, the clock catches up with
  // the last of them, the keyboard watched all along. A key that comes
  // meanwhile ends the sleep: the frame goes at once and the next poll
  // finds the key.
  if (!poll_in_anticipo_) return;
  poll_in_anticipo_ = false;
  for (;;) {
    const std::int64_t resto = ultimo_poll_ - sistema_->Adesso();
    if (resto <= 0 || !tastiera_.Vuoto() || tastiera_.InSospeso() || tastiera_.Finita() || controllo_->Ripreso())
      return;
    tastiera_.LeggiPronti(resto);
  }
}

void TerminalDevice::Ridisegna() {
  if ((controllo_->Ridimensionato() || controllo_->Ripreso()) && schermo_ != nullptr) Mostra(*schermo_);
}

void TerminalDevice::Attendi(std::uint16_t ms) {
  Ridisegna();  // after a stop: the redraw, and a fresh deadline
  poll_in_anticipo_ = false;  // the wait sleeps their time too
  const std::int64_t fine = cadenza_.Attesa(sistema_->Adesso(), static_cast<std::int64_t>(ms) * kNsAlMs);
  // The keyboard is watched while the time passes, so that a break ends the
  // program at once even in a long wait (the help's closing wait, the abort
  // screen); any other key waits in the queue for the program to read it.
  for (;;) {
    if (TerminaleChiuso()) FineTastiera();
    const std::int64_t resto = fine - sistema_->Adesso();
    if (resto <= 0 || tastiera_.Finita()) {
      sistema_->DormiFinoA(fine);  // the last of the time, to the nanosecond
      return;
    }
    tastiera_.LeggiPronti(resto);
    if (tastiera_.ConInterruzione()) return;
    // A resize or a continuation redraws, and the wait goes on to its
    // deadline: a stop, or a stray SIGCONT, does not cut it short. The
    // waits after a stop start afresh.
    Ridisegna();
  }
}

DataSistema TerminalDevice::Oggi() { return DataDelSistema(); }

// ---- Keyboard -------------------------------------------------------------

bool TerminalDevice::TastoInAttesa() {
  // A program that only polls (a pause) still redraws after a resize or a
  // stop.
  Ridisegna();
  if (tastiera_.Vuoto()) {
    // The moments of empty polls are not slept poll by poll: polls in a row
    // answer at once from a look at the keyboard, running ahead of the
    // clock, which catches up before the next frame, tone or wait
    // (RaggiungiIPoll), or when it has fallen a second behind. A pause then
    // sleeps in the kernel between its frames, and a key typed during the
    // sleep wakes it at once.
    const std::int64_t limite = cadenza_.Poll(sistema_->Adesso());
    const std::int64_t anticipo = limite - sistema_->Adesso();
    tastiera_.LeggiPronti(anticipo > kAnticipoMassimoNs ? anticipo : 0);
    tastiera_.ChiudiSeScaduta();
    // A program that only polls and waits (the help) ends on a hang-up as
    // soon as the terminal's read reports it, as a key read does.
    if (tastiera_.Vuoto() && TerminaleChiuso()) FineTastiera();
    poll_in_anticipo_ = tastiera_.Vuoto();
    ultimo_poll_ = limite;
    if (tastiera_.Vuoto()) cadenza_.PollVuoto();
  }
  return !tastiera_.Vuoto();
}

bool TerminalDevice::TastoPronto() {
  tastiera_.LeggiPronti(0);
  return !tastiera_.Vuoto() || tastiera_.InSospeso();
}

std::uint8_t TerminalDevice::LeggiTasto() {
  // On a terminal that does not blink, the blinking cells blink here.
  const bool lampeggia = !presenter_.Opzioni().lampeggia && presenter_.HaLampeggianti() && schermo_ != nullptr;
  bool accesa = true;
  std::int64_t prossima_fase = sistema_->Adesso() + kFaseLampeggioNs;
  while (tastiera_.Vuoto()) {
    if (tastiera_.InSospeso()) {
      const std::int64_t resto = tastiera_.ScadenzaSequenza() - sistema_->Adesso();
      if (resto <= 0)
        tastiera_.ChiudiSequenza();
      else
        tastiera_.LeggiPronti(resto);
    } else if (tastiera_.Finita()) {
      FineTastiera();
    } else if (lampeggia) {
      const std::int64_t resto = prossima_fase - sistema_->Adesso();
      if (resto > 0) {
        tastiera_.LeggiPronti(resto);
      } else {
        accesa = !accesa;
        presenter_.FaseLampeggio(accesa);
        Mostra(*schermo_);
        prossima_fase += kFaseLampeggioNs;
      }
    } else {
      tastiera_.LeggiPronti(-1);
    }
    // A resize or a continuation while the program waits for a key is
    // redrawn at once.
    Ridisegna();
  }
  if (!accesa) {
    presenter_.FaseLampeggio(true);
    Mostra(*schermo_);
  }
  cadenza_.Riparti();  // the time of a key read is no wait's business
  poll_in_anticipo_ = false;
  return tastiera_.Preleva();
}

bool TerminalDevice::Interruzione() {
  // Asked before every output: the keyboard is looked at once a millisecond
  // at most, so that a page of a hundred writes costs one look instead of a
  // hundred system calls, and a break is still noticed within a
  // millisecond of its coming, long before anything is shown.
  const std::int64_t adesso = sistema_->Adesso();
  if (adesso - ultima_occhiata_ >= kOcchiataNs) {
    ultima_occhiata_ = adesso;
    tastiera_.LeggiPronti(0);
  }
  tastiera_.ChiudiSeScaduta();
  return tastiera_.TogliFinoAInterruzione();
}

bool TerminalDevice::InterruzioneDuranteLavoro() {
  if (!controllo_->TempoDiSorvegliare()) return false;
  const bool interruzione = Interruzione();
  // Back from a Ctrl-Z typed meanwhile: the screen at once, not after the work.
  Ridisegna();
  return interruzione;
}

void TerminalDevice::FineTastiera() {
  // No key can ever come: end as a hang-up ends the program.
  {
    const SegnaliTrattenuti trattenuti;
    if (toni_) {
      toni_->Silenzio();
      toni_.reset();
    }
    controllo_->Ripristina();
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);  // pending until the signals are let through below
  }
  std::_Exit(128 + SIGHUP);
}

// ---- End ------------------------------------------------------------------

void TerminalDevice::Termina(int codice) {
  // From here on the exit code is the one asked for, whatever arrives.
  const sigset_t insieme = Asincroni();
  pthread_sigmask(SIG_BLOCK, &insieme, nullptr);
  if (toni_) {
    toni_->Silenzio();
    toni_.reset();  // joins the generator's thread
  }
  tastiera_.TogliPosizioneInArrivo();
  controllo_->Ripristina();
  std::exit(codice);
}
