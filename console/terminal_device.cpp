// The terminal device: the glue between the console and a real terminal.
// What a frame holds is the presenter's business (console/presenter.cpp);
// here are raw mode, the keyboard, the waits and the end.
//
// Keys. Standard input is in raw mode as long as the program runs (no echo,
// no line editing, no signals from keys: Ctrl-C arrives as code 3 and is the
// program's break, Ctrl-Z as code 26 and suspends it); keys typed before the
// program started are dropped. Continued after a stop, the program takes
// raw mode again and draws the whole screen anew. A lone Esc is told from
// the start of a key's sequence by waiting 50 ms for the rest. When the keyboard is gone for good (a hang-up, or standard input
// at its end) no key can ever come: a key read then ends the process as a
// hang-up does.
//
// Where the cursor was. The terminal is asked at start where its cursor is,
// but the answer is waited for only when the program shows something before
// it clears the whole screen; otherwise it is taken out of the keys
// whenever it comes.
//
// Terminals that do not blink (alacritty, kitty) get no blink attribute:
// while a key is awaited the program blinks the blinking cells itself.
//
// Every end (Termina, or a signal that kills the process) runs one restore
// routine: default colours, the terminal's cursor shape, a visible cursor at
// the model's cursor with the rest of its row cleared, the saved terminal
// settings. Its bytes are prepared at every frame, so that a signal handler
// only writes them and calls tcsetattr before the signal is raised again
// with its default action.

#include "console/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/clock.h"
#include "console/restore.h"
#include "console/system_date.h"

namespace {

constexpr int kTastiera = STDIN_FILENO;
constexpr int kSchermo = STDOUT_FILENO;

// Finds "Esc [ row ; column R" in `byte` and takes it out.
bool EstraiPosizione(std::string& byte, int& riga, int& colonna) {
  for (std::size_t i = byte.find('\x1b'); i != std::string::npos; i = byte.find('\x1b', i + 1)) {
    std::size_t k = i + 1;
    if (k >= byte.size() || byte[k++] != '[') continue;
    int numeri[2] = {0, 0};
    bool valida = true;
    for (int n = 0; valida && n < 2; ++n) {
      const std::size_t inizio = k;
      while (k < byte.size() && k - inizio < 5 && byte[k] >= '0' && byte[k] <= '9')
        numeri[n] = numeri[n] * 10 + (byte[k++] - '0');
      valida = k > inizio && k < byte.size() && byte[k] == (n == 0 ? ';' : 'R');
      ++k;
    }
    if (!valida) continue;
    riga = numeri[0];
    colonna = numeri[1];
    byte.erase(i, k - i);
    return true;
  }
  return false;
}

bool TerminaleSenzaLampeggio(const char* term) {
  return term != nullptr && (std::strstr(term, "alacritty") != nullptr || std::strstr(term, "kitty") != nullptr);
}

SistemaTerminale& SistemaReale() {
  static SistemaTerminale sistema;
  return sistema;
}

}  // namespace

// ---- The operating system -------------------------------------------------

std::int64_t SistemaTerminale::Adesso() { return OrologioAdesso(); }
void SistemaTerminale::DormiFinoA(std::int64_t istante) { ::DormiFinoA(istante); }
long SistemaTerminale::Scrivi(const char* byte, std::size_t n) { return write(kSchermo, byte, n); }

void SistemaTerminale::AttendiScrivibile() {
  pollfd pfd{kSchermo, POLLOUT, 0};
  poll(&pfd, 1, -1);
}

int SistemaTerminale::AttendiTastiera(std::int64_t attesa_ns) {
  pollfd pfd{kTastiera, POLLIN, 0};
  // A look without a wait (before every output) has nothing to be woken
  // from: one call.
  if (attesa_ns == 0) return ::Ridimensionato() || ::Ripreso() ? 0 : poll(&pfd, 1, 0);
  // A resize or a continuation must wake the wait, even one that comes
  // just before it starts: held back until ppoll lets it through.
  sigset_t risveglio, prima;
  sigemptyset(&risveglio);
  sigaddset(&risveglio, SIGWINCH);
  sigaddset(&risveglio, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &risveglio, &prima);
  int pronti = 0;
  if (!::Ridimensionato() && !::Ripreso()) {
    const std::int64_t ns = std::max<std::int64_t>(attesa_ns, 0);
    const timespec attesa{static_cast<time_t>(ns / kNsAlSecondo), static_cast<long>(ns % kNsAlSecondo)};
    pronti = ppoll(&pfd, 1, attesa_ns < 0 ? nullptr : &attesa, &prima);
  }
  pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  return pronti;
}

long SistemaTerminale::Leggi(char* byte, std::size_t n) { return read(kTastiera, byte, n); }

bool SistemaTerminale::TastieraTerminale(termios& impostazioni) {
  return isatty(kTastiera) == 1 && tcgetattr(kTastiera, &impostazioni) == 0;
}

void SistemaTerminale::ImpostaTastiera(const termios& impostazioni) {
  SalvaTermiosGrezzo(impostazioni);
  tcsetattr(kTastiera, TCSAFLUSH, &impostazioni);
}
bool SistemaTerminale::SchermoTerminale() { return isatty(kSchermo) == 1; }

bool SistemaTerminale::Misura(int& righe, int& colonne) {
  winsize ws{};
  if (ioctl(kSchermo, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  righe = ws.ws_row;
  colonne = ws.ws_col;
  return true;
}

const char* SistemaTerminale::Term() { return std::getenv("TERM"); }

void SistemaTerminale::InstallaRipristino(const termios* originale) {
  if (originale != nullptr) SalvaTermios(kTastiera, *originale);
  InstallaGestori();
}

void SistemaTerminale::ByteRipristino(std::string_view byte) { ImpostaByteRipristino(byte); }

void SistemaTerminale::Ripristina() {
  RipristinaTerminale();
  DimenticaTermios();
}

void SistemaTerminale::RimuoviRipristino() { RimuoviGestori(); }
bool SistemaTerminale::Ridimensionato() { return ::Ridimensionato(); }
bool SistemaTerminale::PrelevaRidimensionamento() { return ::PrelevaRidimensionamento(); }
void SistemaTerminale::Sospendi() { ::Sospendi(); }
bool SistemaTerminale::Ripreso() { return ::Ripreso(); }
bool SistemaTerminale::PrelevaRipresa() { return ::PrelevaRipresa(); }
bool SistemaTerminale::TempoDiSorvegliare() { return ::TempoDiSorvegliare(); }

// ---- Start ----------------------------------------------------------------

TerminalDevice::TerminalDevice(std::unique_ptr<GeneratoreToni> toni, SistemaTerminale* sistema)
    : toni_(std::move(toni)), s_(sistema != nullptr ? sistema : &SistemaReale()) {}

TerminalDevice::~TerminalDevice() {
  if (!avviato_) return;
  const SegnaliTrattenuti trattenuti;
  s_->Ripristina();
  s_->RimuoviRipristino();
}

void TerminalDevice::Avvia(Screen& schermo) {
  schermo_ = &schermo;
  const char* term = s_->Term();
  OpzioniTerminale opzioni;
  opzioni.console_linux = term != nullptr && std::strcmp(term, "linux") == 0;
  opzioni.lampeggia = !TerminaleSenzaLampeggio(term);
  presenter_ = Presenter(opzioni);
  terminale_in_uscita_ = s_->SchermoTerminale();
  termios originale{};
  const bool tastiera_terminale = s_->TastieraTerminale(originale);
  tastiera_terminale_ = tastiera_terminale;

  s_->ByteRipristino(presenter_.Ripristino());
  s_->InstallaRipristino(tastiera_terminale ? &originale : nullptr);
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
    s_->ImpostaTastiera(grezzo);
  }
  MisuraTerminale();
  if (tastiera_terminale && terminale_in_uscita_) {
    Invia("\x1b[6n");  // DSR: where is the cursor?
    posizione_chiesta_ = posizione_da_togliere_ = true;
    scadenza_posizione_ = s_->Adesso() + kAttesaPosizioneNs;
  }
}

void TerminalDevice::TrovaCursore(Screen& schermo) {
  while (posizione_chiesta_ && !posizione_avuta_) {
    const std::int64_t resto = scadenza_posizione_ - s_->Adesso();
    if (resto <= 0 || fine_input_) break;
    LeggiPronti(resto);
  }
  RinunciaPosizione();
  if (!terminale_in_uscita_) return;  // nothing to find: the model's place is as good as any
  // Without an answer the likeliest place is the start of the bottom row,
  // where a shell that has run for a while leaves its cursor.
  const int riga = posizione_avuta_ ? std::clamp(riga_trovata_, 1, presenter_.Righe()) : presenter_.Righe();
  const int colonna = posizione_avuta_ ? colonna_trovata_ : 1;
  presenter_.Colloca(riga);
  schermo.PosizionaCursore(std::min(colonna, Screen::kColonne), riga - presenter_.Scarto());
}

void TerminalDevice::MisuraTerminale() {
  int righe = Screen::kRighe, colonne = Screen::kColonne;
  if (!terminale_in_uscita_ || !s_->Misura(righe, colonne)) {
    righe = Screen::kRighe;
    colonne = Screen::kColonne;
  }
  presenter_.Dimensioni(righe, colonne);
}

// ---- Output ---------------------------------------------------------------

void TerminalDevice::Invia(std::string_view byte) {
  while (!byte.empty()) {
    const long scritti = s_->Scrivi(byte.data(), byte.size());
    if (scritti > 0) {
      byte.remove_prefix(static_cast<std::size_t>(scritti));
    } else if (scritti < 0 && errno == EINTR) {
      continue;
    } else if (scritti < 0 && errno == EAGAIN) {
      s_->AttendiScrivibile();
    } else {
      return;  // the terminal is gone: nothing more can be shown
    }
  }
}

void TerminalDevice::Mostra(Screen& schermo) {
  schermo_ = &schermo;
  RaggiungiIPoll();  // what the polls changed shows when they made it
  const SegnaliTrattenuti trattenuti;
  const bool ripreso = s_->PrelevaRipresa();
  if (s_->PrelevaRidimensionamento() || ripreso) MisuraTerminale();
  if (ripreso) {
    // Back from a stop: the shell has written on the terminal, perhaps
    // changed its cursor, and the time stood still. Everything is drawn
    // again and the waits start afresh.
    presenter_.Dimentica();
    scadenza_in_corso_ = poll_in_anticipo_ = false;
    debito_ = 0;
  }
  const std::string& quadro = presenter_.Quadro(schermo);
  if (!quadro.empty()) Invia(quadro);
  s_->ByteRipristino(presenter_.Ripristino());
  schermo.AzzeraModifiche();
}

// ---- Tones and time -------------------------------------------------------

void TerminalDevice::Suona(std::uint16_t hz) {
  if (!toni_) return;
  RaggiungiIPoll();
  // A thread the generator starts takes this mask: a signal then always
  // reaches this thread, where it waits while a frame is written.
  const SegnaliTrattenuti trattenuti;
  toni_->Suona(hz);
}

void TerminalDevice::Silenzio() {
  if (!toni_) return;
  RaggiungiIPoll();
  const SegnaliTrattenuti trattenuti;
  toni_->Silenzio();
}

std::int64_t TerminalDevice::ProssimaScadenza(std::int64_t ns) {
  // Waits and empty polls run against one deadline, so that the time spent
  // drawing, and the slack of each sleep, do not add up over thousands of
  // them: 2000 waits of 1 ms take 2 s. One that starts much later than the
  // deadline (after a long read) starts afresh instead of catching up.
  const std::int64_t adesso = s_->Adesso();
  if (!scadenza_in_corso_ || adesso - scadenza_ > kRitardoMassimoNs) {
    scadenza_ = adesso;
    debito_ = 0;
  }
  scadenza_in_corso_ = true;
  scadenza_ += ns;
  return scadenza_;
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
    const std::int64_t resto = ultimo_poll_ - s_->Adesso();
    if (resto <= 0 || !tastiera_.Vuoto() || tastiera_.InSospeso() || fine_input_ || s_->Ripreso()) return;
    LeggiPronti(resto);
  }
}

void TerminalDevice::Ridisegna() {
  if ((s_->Ridimensionato() || s_->Ripreso()) && schermo_ != nullptr) Mostra(*schermo_);
}

void TerminalDevice::Attendi(std::uint16_t ms) {
  Ridisegna();  // after a stop: the redraw, and a fresh deadline
  // The last empty poll's share of the deadline is inside this wait: a
  // character typed, then a look at the keyboard, then the next character's
  // wait, takes just its waits.
  scadenza_ -= debito_;
  debito_ = 0;
  poll_in_anticipo_ = false;  // the wait sleeps their time too
  const std::int64_t fine = ProssimaScadenza(static_cast<std::int64_t>(ms) * kNsAlMs);
  // The keyboard is watched while the time passes, so that a break ends the
  // program at once even in a long wait (the help's closing wait, the abort
  // screen); any other key waits in the queue for the program to read it.
  for (;;) {
    const std::int64_t resto = fine - s_->Adesso();
    if (resto <= 0 || fine_input_) {
      s_->DormiFinoA(fine);  // the last of the time, to the nanosecond
      return;
    }
    LeggiPronti(resto);
    if (tastiera_.ConInterruzione()) return;
    // A resize redraws and the wait goes on; back from a stop, this wait is
    // over and the next starts afresh.
    const bool ripreso = s_->Ripreso();
    Ridisegna();
    if (ripreso) return;
  }
}

DataSistema TerminalDevice::Oggi() { return DataDelSistema(); }

// ---- Keyboard -------------------------------------------------------------

void TerminalDevice::RinunciaPosizione() {
  // The report is no longer waited for: what was held back is keys.
  if (!posizione_chiesta_) return;
  posizione_chiesta_ = false;
  const std::string arrivati = std::move(arrivati_);
  arrivati_.clear();
  AlDecodificatore(arrivati);
}

void TerminalDevice::AlDecodificatore(std::string_view byte) {
  // Keys from a file: a 26 there is the key, not a stop that no shell's job
  // control would ever continue.
  if (!tastiera_terminale_) {
    tastiera_.Aggiungi(byte);
    return;
  }
  // Ctrl-Z is never a key: it suspends the program, as the terminal's own
  // Ctrl-Z would if raw mode did not keep it from the terminal.
  for (auto z = byte.find('\x1a'); z != std::string_view::npos; z = byte.find('\x1a')) {
    tastiera_.Aggiungi(byte.substr(0, z));
    byte.remove_prefix(z + 1);
    s_->Sospendi();
  }
  tastiera_.Aggiungi(byte);
  if (tastiera_.InSospeso()) scadenza_sequenza_ = s_->Adesso() + kAttesaSequenzaNs;
}

void TerminalDevice::Accogli(std::string_view byte) {
  if (posizione_chiesta_ && !posizione_avuta_) {
    // The report may come split over reads, and after keys typed meanwhile.
    arrivati_.append(byte);
    if (EstraiPosizione(arrivati_, riga_trovata_, colonna_trovata_)) {
      posizione_avuta_ = true;
      RinunciaPosizione();
    } else if (s_->Adesso() >= scadenza_posizione_) {
      RinunciaPosizione();
    }
    return;
  }
  if (posizione_da_togliere_ && !posizione_avuta_) {
    // An answer later than the wait for it is still no key.
    std::string resto(byte);
    if (EstraiPosizione(resto, riga_trovata_, colonna_trovata_)) {
      posizione_da_togliere_ = false;
      AlDecodificatore(resto);
      return;
    }
  }
  AlDecodificatore(byte);
}

void TerminalDevice::LeggiPronti(std::int64_t attesa_ns) {
  if (posizione_chiesta_ && !posizione_avuta_) {
    // Keys held back while the report may still come wait no longer than it.
    const std::int64_t resto = scadenza_posizione_ - s_->Adesso();
    if (resto <= 0) {
      RinunciaPosizione();
      if (!tastiera_.Vuoto()) return;  // what was held back is keys to take now
    } else if (attesa_ns < 0 || attesa_ns > resto) {
      attesa_ns = resto;
    }
  }
  if (fine_input_) {
    // Input at its end is always "ready": wait by the clock instead.
    if (attesa_ns > 0) s_->DormiFinoA(s_->Adesso() + attesa_ns);
    return;
  }
  const int pronti = s_->AttendiTastiera(attesa_ns);
  if (pronti <= 0) return;  // nothing, or a resize came first
  char buf[256];
  long n;
  do {
    n = s_->Leggi(buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return;
  if (n <= 0) {
    fine_input_ = true;
    RinunciaPosizione();
    return;
  }
  Accogli(std::string_view(buf, static_cast<std::size_t>(n)));
}

void TerminalDevice::ChiudiSeScaduta() {
  if (tastiera_.InSospeso() && s_->Adesso() >= scadenza_sequenza_) tastiera_.ChiudiSequenza();
}

bool TerminalDevice::TastoInAttesa() {
  // A program that only polls (a pause) still redraws after a resize or a
  // stop.
  Ridisegna();
  if (tastiera_.Vuoto()) {
    // An empty poll takes a moment, but only at the next poll: a wait that
    // comes first takes the moment in. So 2000 polls in a row take half a
    // second, and one between two waits takes no time of its own. The
    // moments are not slept poll by poll: polls in a row answer at once from
    // a look at the keyboard, running ahead of the clock, which catches up
    // before the next frame, tone or wait (RaggiungiIPoll), or when it has
    // fallen a second behind. A pause then sleeps in the kernel between its
    // frames, and a key typed during the sleep wakes it at once.
    const std::int64_t limite = ProssimaScadenza(0);
    debito_ = 0;
    const std::int64_t anticipo = limite - s_->Adesso();
    LeggiPronti(anticipo > kAnticipoMassimoNs ? anticipo : 0);
    ChiudiSeScaduta();
    poll_in_anticipo_ = tastiera_.Vuoto();
    ultimo_poll_ = limite;
    if (tastiera_.Vuoto()) {
      scadenza_ += kPollVuotoNs;
      debito_ = kPollVuotoNs;
    }
  }
  return !tastiera_.Vuoto();
}

bool TerminalDevice::TastoPronto() {
  LeggiPronti(0);
  return !tastiera_.Vuoto() || tastiera_.InSospeso();
}

std::uint8_t TerminalDevice::LeggiTasto() {
  // On a terminal that does not blink, the blinking cells blink here.
  const bool lampeggia = !presenter_.Opzioni().lampeggia && presenter_.HaLampeggianti() && schermo_ != nullptr;
  bool accesa = true;
  std::int64_t prossima_fase = s_->Adesso() + kFaseLampeggioNs;
  while (tastiera_.Vuoto()) {
    if (tastiera_.InSospeso()) {
      const std::int64_t resto = scadenza_sequenza_ - s_->Adesso();
      if (resto <= 0)
        tastiera_.ChiudiSequenza();
      else
        LeggiPronti(resto);
    } else if (fine_input_) {
      FineTastiera();
    } else if (lampeggia) {
      const std::int64_t resto = prossima_fase - s_->Adesso();
      if (resto > 0) {
        LeggiPronti(resto);
      } else {
        accesa = !accesa;
        presenter_.FaseLampeggio(accesa);
        Mostra(*schermo_);
        prossima_fase += kFaseLampeggioNs;
      }
    } else {
      LeggiPronti(-1);
    }
    // A resize or a continuation while the program waits for a key is
    // redrawn at once.
    Ridisegna();
  }
  if (!accesa) {
    presenter_.FaseLampeggio(true);
    Mostra(*schermo_);
  }
  scadenza_in_corso_ = false;  // the time of a key read is no wait's business
  debito_ = 0;
  poll_in_anticipo_ = false;
  return tastiera_.Preleva();
}

bool TerminalDevice::Interruzione() {
  // Asked before every output: the keyboard is looked at once a millisecond
  // at most, so that a page of a hundred writes costs one look instead of a
  // hundred system calls, and a break is still noticed within a
  // millisecond of its coming, long before anything is shown.
  const std::int64_t adesso = s_->Adesso();
  if (adesso - ultima_occhiata_ >= kOcchiataNs) {
    ultima_occhiata_ = adesso;
    LeggiPronti(0);
  }
  ChiudiSeScaduta();
  return tastiera_.TogliFinoAInterruzione();
}

bool TerminalDevice::InterruzioneDuranteLavoro() {
  if (!s_->TempoDiSorvegliare()) return false;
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
    s_->Ripristina();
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
  TogliPosizioneInArrivo();
  s_->Ripristina();
  std::exit(codice);
}

void TerminalDevice::TogliPosizioneInArrivo() {
  // An end that read no key (a read error just after the frame) may come
  // before the terminal's answer to the start's position query: left
  // unread, it would reach the shell as typed text. Wait for it as long as
  // the start would have, and take it in.
  while (posizione_da_togliere_ && !posizione_avuta_ && !fine_input_) {
    const std::int64_t resto = scadenza_posizione_ - s_->Adesso();
    LeggiPronti(std::max<std::int64_t>(resto, 0));
    if (resto <= 0) break;
  }
}
