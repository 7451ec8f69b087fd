// The PC screen on a terminal.
//
// Output. Every cell is sent as the UTF-8 glyph of its code-page-437 code,
// so no cell byte ever acts as a control character; the terminal is taken to
// be UTF-8. Colours are set explicitly for every cell (SGR 30-37/90-97 for
// the 16 foregrounds, 40-47 for the 8 backgrounds, 5 for blink), so the
// screen looks the same whatever the terminal's own colours are. A frame is
// built in memory and sent in one write, as the difference from a shadow
// copy of what the terminal shows; scrolls of full-width windows are done
// by the terminal itself (a scroll region and a line feed), which keeps
// frames small while the help text rises line by line. No alternate screen:
// the last screen stays when the program ends.
//
// Where the screen stands. Until the program clears the whole screen, its
// text appears where the terminal's cursor was found (asked for with a
// cursor position report at start), under the shell's prompt, and only cells
// the program has written are drawn: the shell's text stays around them and
// scrolls up with them, as on a PC. Once the program has cleared its
// screen, the 80 x 25 cells occupy the top-left corner and nothing else is
// visible on the terminal.
//
// Other sizes. On a terminal taller than 25 rows whose cursor is below row
// 25 at start, the model's row 25 is the cursor's row until the first clear.
// On a terminal narrower than 80 columns the columns that do not fit are
// not drawn; on one shorter than 25 rows the top rows are not drawn (the
// bottom of the screen holds the pause prompt and the cursor, the top only a
// frame row). Nothing is ever written outside the terminal. A change of size
// redraws everything at the next output, or at once while a key is awaited.
//
// The cursor shape is given in scan lines of an 8-line cell. The usual 6-7
// is the terminal's own default cursor; a shape that lies outside the cell
// (the start-up 12-12, as on the PC's 8-line cells) shows no cursor at all; a
// shape of three lines or more is a block, a thinner one an underline. The
// Linux console (TERM=linux) has its own sequence for this.
//
// Keys. Standard input is in raw mode as long as the program runs (no echo,
// no line editing, no signals from keys: Ctrl-C arrives as code 3 and is the
// program's break, Ctrl-Z as code 26 and suspends it); keys typed before the
// program started are dropped. Continued after a stop, the program takes
// raw mode again and draws the whole screen anew. A lone Esc is told from
// the start of a key's sequence by waiting 50 ms for the rest. When the keyboard is gone for good (a hang-up,
// or standard input at its end) no key can ever come: a key read then ends
// the process as a hang-up does.
//
// Every end (Termina, or a signal that kills the process) runs one restore
// routine: default colours, the terminal's cursor shape, a visible cursor at
// the model's cursor, the saved terminal settings. Its bytes are prepared in
// advance, so that a signal handler only writes them and calls tcsetattr
// before the signal is raised again with its default action.

#include "console/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/cp437.h"
#include "console/restore.h"
#include "console/system_date.h"

namespace {

constexpr int kTastiera = STDIN_FILENO;
constexpr int kSchermo = STDOUT_FILENO;

// How long the rest of a key's sequence may take after its Esc.
constexpr long kAttesaSequenzaNs = 50'000'000;
// How long an empty keyboard poll waits: 2000 of them make half a second.
constexpr long kPollVuotoNs = 250'000;
// A key read waits as long as it takes.
constexpr long kPerSempre = -1;
// How long the terminal has to report where its cursor is.
constexpr long kAttesaPosizioneNs = 200'000'000;
// A wait that starts this late after the previous one ended starts afresh.
constexpr long kRitardoMassimoNs = 50'000'000;

// ---- Escape sequences ---------------------------------------------------

void AggiungiNumero(std::string& out, int n) {
  char cifre[12];
  const auto fine = std::to_chars(cifre, cifre + sizeof cifre, n).ptr;
  out.append(cifre, fine);
}

// CUP: cursor to row;column (1-based).
void AggiungiPosizione(std::string& out, int riga, int colonna) {
  out += "\x1b[";
  AggiungiNumero(out, riga);
  out += ';';
  AggiungiNumero(out, colonna);
  out += 'H';
}

// The PC palette is blue-green-red from the low bit, ANSI is red-green-blue:
// swapping bits 0 and 2 turns one into the other.
constexpr int Ansi(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// SGR: reset, then foreground, background and blink of a cell attribute.
void AggiungiColori(std::string& out, std::uint8_t attr) {
  const int primo_piano = attr & 15;
  out += "\x1b[0;";
  AggiungiNumero(out, (primo_piano < 8 ? 30 : 90) + Ansi(primo_piano & 7));
  out += ';';
  AggiungiNumero(out, 40 + Ansi((attr >> 4) & 7));
  if (attr & 128) out += ";5";
  out += 'm';
}

bool FormaVisibile(FormaCursore f) { return f.inizio <= f.fine && f.inizio <= 7; }

std::string_view SequenzaForma(FormaCursore f, bool console_linux) {
  if (f == FormaCursore{}) return console_linux ? "\x1b[?0c" : "\x1b[0 q";  // the terminal's default
  const int linee = std::min<int>(f.fine, 7) - f.inizio + 1;
  if (linee >= 3) return console_linux ? "\x1b[?6c" : "\x1b[1 q";  // blinking block
  return console_linux ? "\x1b[?2c" : "\x1b[3 q";                  // blinking underline
}

// The restore bytes: default colours, default cursor shape, the cursor
// shown, and at `riga`;`colonna` of the terminal when that is known.
void PreparaRipristino(bool console_linux, int riga, int colonna) {
  // Built at every frame, and so at the end after memory ran out: the text
  // is kept, with its capacity, from one call to the next.
  static std::string b = [] {
    std::string s;
    s.reserve(kMassimoByteRipristino);
    return s;
  }();
  b = "\x1b[0m";
  b += SequenzaForma(FormaCursore{}, console_linux);
  b += "\x1b[?25h";
  if (riga > 0) AggiungiPosizione(b, riga, colonna);
  ImpostaByteRipristino(b);
}

// How far down the terminal shows the model: terminal row = model row +
// the result. A short terminal shows the bottom of the screen; on a taller
// one the model may stand lower (`voluto`), as long as all of it fits.
int Scarto(int righe_terminale, int voluto) {
  if (righe_terminale < Screen::kRighe) return righe_terminale - Screen::kRighe;
  return std::clamp(voluto, 0, righe_terminale - Screen::kRighe);
}

// ---- Time ---------------------------------------------------------------

timespec Adesso() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

timespec Piu(timespec t, long ns) {
  t.tv_sec += ns / 1'000'000'000;
  t.tv_nsec += ns % 1'000'000'000;
  if (t.tv_nsec >= 1'000'000'000) {
    ++t.tv_sec;
    t.tv_nsec -= 1'000'000'000;
  }
  return t;
}

// a - b in nanoseconds.
long long Differenza(timespec a, timespec b) {
  return (static_cast<long long>(a.tv_sec) - b.tv_sec) * 1'000'000'000LL + (a.tv_nsec - b.tv_nsec);
}

timespec Durata(long long ns) {
  ns = std::max(ns, 0LL);
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

void DormiFinoA(timespec limite) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &limite, nullptr) == EINTR) {
  }
}

// ---- The cursor position report -----------------------------------------

struct Posizione {
  int riga = 0, colonna = 0;
};

// Finds "Esc [ row ; column R" in `byte` and takes it out.
bool EstraiPosizione(std::string& byte, Posizione& p) {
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
    p = {numeri[0], numeri[1]};
    byte.erase(i, k - i);
    return true;
  }
  return false;
}

}  // namespace

TerminalDevice::TerminalDevice(std::unique_ptr<GeneratoreToni> toni) : toni_(std::move(toni)) {}

TerminalDevice::~TerminalDevice() {
  if (!avviato_) return;
  const SegnaliTrattenuti trattenuti;
  RipristinaTerminale();
  DimenticaTermios();
  RimuoviGestori();
}

// ---- Start ----------------------------------------------------------------

void TerminalDevice::Avvia(Screen& schermo) {
  schermo_ = &schermo;
  const char* term = std::getenv("TERM");
  console_linux_ = term != nullptr && std::strcmp(term, "linux") == 0;
  terminale_in_uscita_ = isatty(kSchermo) == 1;
  termios originale{};
  const bool tastiera_terminale = isatty(kTastiera) == 1 && tcgetattr(kTastiera, &originale) == 0;

  // Room for the largest frame (every cell with its own position and
  // colours), so that drawing never allocates: when memory has run out, the
  // program's last message must still reach the screen.
  quadro_.reserve(Screen::kColonne * Screen::kRighe * 48);
  PreparaRipristino(console_linux_, 0, 0);
  if (tastiera_terminale) SalvaTermios(kTastiera, originale);
  InstallaGestori();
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
    SalvaTermiosGrezzo(grezzo);
    tcsetattr(kTastiera, TCSAFLUSH, &grezzo);
  }
  MisuraTerminale();
  DimenticaOmbra(true);

  Posizione trovata;
  bool risposta = false;
  if (tastiera_terminale && terminale_in_uscita_) {
    ScriviTutto(kSchermo, "\x1b[6n", 4);  // DSR: where is the cursor?
    std::string arrivati;
    const timespec limite = Piu(Adesso(), kAttesaPosizioneNs);
    while (!risposta) {
      const timespec resto = Durata(Differenza(limite, Adesso()));
      if (resto.tv_sec == 0 && resto.tv_nsec == 0) break;
      pollfd pfd{kTastiera, POLLIN, 0};
      const int pronti = ppoll(&pfd, 1, &resto, nullptr);
      if (pronti < 0 && errno == EINTR) continue;
      if (pronti <= 0) break;
      char buf[256];
      const ssize_t n = read(kTastiera, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      arrivati.append(buf, static_cast<std::size_t>(n));
      risposta = EstraiPosizione(arrivati, trovata);
    }
    // Keys typed meanwhile are keys.
    Accogli(arrivati);
  }
  if (!risposta) {
    // Without an answer the likeliest place is the start of the bottom row,
    // where a shell that has run for a while leaves its cursor.
    trovata = {righe_, 1};
  }
  if (!terminale_in_uscita_) return;  // nothing to find: the model's place is as good as any
  const int riga = std::clamp(trovata.riga, 1, righe_);
  scarto_ = Scarto(righe_, riga - Screen::kRighe);  // the model's bottom row no lower than the cursor
  schermo.PosizionaCursore(std::min(trovata.colonna, Screen::kColonne), riga - scarto_);
}

void TerminalDevice::MisuraTerminale() {
  winsize ws{};
  if (terminale_in_uscita_ && ioctl(kSchermo, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    righe_ = ws.ws_row;
    colonne_ = ws.ws_col;
  } else {
    righe_ = Screen::kRighe;
    colonne_ = Screen::kColonne;
  }
}

// ---- Output ---------------------------------------------------------------

void TerminalDevice::DimenticaOmbra(bool come_vuota) {
  // Before the first clear, a cell the program never wrote is taken to show
  // the model's initial blank, so that the shell's text there stays.
  for (auto& o : ombra_) o = {Cella{}, come_vuota};
}

void TerminalDevice::Posiziona(int riga, int colonna) {
  if (riga == riga_t_ && colonna == colonna_t_) return;
  AggiungiPosizione(quadro_, riga, colonna);
  riga_t_ = riga;
  colonna_t_ = colonna;
}

void TerminalDevice::ImpostaAttributo(std::uint8_t attr) {
  if (attr_t_ == attr) return;
  AggiungiColori(quadro_, attr);
  attr_t_ = attr;
}

void TerminalDevice::Cancella() {
  // Default colours, so that beside and below the 80 x 25 cells the
  // terminal shows nothing at all; then every cell is drawn.
  quadro_ += "\x1b[0m\x1b[H\x1b[2J";
  attr_t_.reset();
  riga_t_ = colonna_t_ = 1;
  scarto_ = Scarto(righe_, 0);
  DimenticaOmbra(false);
}

void TerminalDevice::RipetiScorrimento(const Screen::Scorrimento& s) {
  // Narrower windows are left to the difference: a terminal scrolls whole rows.
  if (s.area.x1 != 1 || s.area.x2 != Screen::kColonne) return;
  int alto = s.area.y1 + scarto_;
  int basso = s.area.y2 + scarto_;
  // Before the first clear the shell's text above the screen goes up too.
  if (!pulito_ && s.area.y1 == 1 && s.area.y2 == Screen::kRighe) alto = 1;
  alto = std::max(alto, 1);
  basso = std::min(basso, righe_);
  if (basso - alto < 1) return;  // a single row: the difference redraws it

  // The new bottom row takes the background of the current colours.
  ImpostaAttributo(s.attr);
  if (alto == 1 && basso == righe_) {
    Posiziona(basso, 1);
    quadro_ += '\n';  // LF at the bottom row: the whole terminal scrolls
  } else {
    quadro_ += "\x1b[";  // DECSTBM: the scroll region
    AggiungiNumero(quadro_, alto);
    quadro_ += ';';
    AggiungiNumero(quadro_, basso);
    quadro_ += 'r';
    riga_t_ = colonna_t_ = 0;  // DECSTBM homes the cursor
    Posiziona(basso, 1);
    quadro_ += "\n\x1b[r";  // LF at the region's bottom, then the region reset
    riga_t_ = colonna_t_ = 0;
  }
  if (colonne_ > Screen::kColonne) {
    // What scrolled in beside the screen is nothing, not the screen's colour.
    Posiziona(basso, Screen::kColonne + 1);
    quadro_ += "\x1b[0m\x1b[K";
    attr_t_.reset();
  }
  for (int y = s.area.y1; y < s.area.y2; ++y)
    for (int x = 1; x <= Screen::kColonne; ++x) OmbraDi(x, y) = OmbraDi(x, y + 1);
  for (int x = 1; x <= Screen::kColonne; ++x) OmbraDi(x, s.area.y2) = {Cella{' ', s.attr}, true};
}

void TerminalDevice::DisegnaCelle(const Screen& schermo) {
  const int ultima = std::min(Screen::kColonne, colonne_);
  for (int y = 1; y <= Screen::kRighe; ++y) {
    const int riga = y + scarto_;
    if (riga < 1 || riga > righe_) continue;
    for (int x = 1; x <= ultima; ++x) {
      const Cella& cella = schermo.At(x, y);
      Ombra& ombra = OmbraDi(x, y);
      if (ombra.nota && ombra.cella == cella) continue;
      Posiziona(riga, x);
      ImpostaAttributo(cella.attr);
      quadro_ += cp437::Utf8(cella.car);
      ombra = {cella, true};
      // After the terminal's last column a wrap is pending: place anew.
      colonna_t_ = x == colonne_ ? 0 : x + 1;
    }
  }
}

void TerminalDevice::AggiornaCursore(const Screen& schermo) {
  const FormaCursore forma = schermo.Forma();
  const bool visibile = FormaVisibile(forma);
  if (forma_t_ != forma) {
    if (visibile) quadro_ += SequenzaForma(forma, console_linux_);
    forma_t_ = forma;
  }
  Posiziona(std::clamp(schermo.CursoreRiga() + scarto_, 1, righe_),
            std::clamp(schermo.CursoreColonna(), 1, colonne_));
  if (visibile != cursore_visibile_t_) {
    quadro_ += visibile ? "\x1b[?25h" : "\x1b[?25l";  // DECTCEM
    cursore_visibile_t_ = visibile;
  }
}

void TerminalDevice::Mostra(Screen& schermo) {
  schermo_ = &schermo;
  const SegnaliTrattenuti trattenuti;
  quadro_.clear();
  const Screen::Registro& registro = schermo.Modifiche();
  const bool ripreso = PrelevaRipresa();
  const bool ridimensionato = PrelevaRidimensionamento() || ripreso;
  if (ridimensionato) {
    MisuraTerminale();
  }
  if (ripreso) DimenticaTerminale();
  if (ripreso || registro.pulizie_totali > 0 || registro.troppi) {
    // Too many scrolls to replay are as good as a clear: after them nothing
    // of what the terminal showed before is left on a PC either.
    pulito_ = true;
    Cancella();
  } else if (ridimensionato) {
    if (pulito_) {
      Cancella();
    } else {
      scarto_ = Scarto(righe_, scarto_);
      DimenticaOmbra(true);
      riga_t_ = colonna_t_ = 0;
    }
  } else {
    for (int i = 0; i < registro.quanti; ++i) RipetiScorrimento(registro.scorrimenti[static_cast<std::size_t>(i)]);
  }
  DisegnaCelle(schermo);
  if (!quadro_.empty() && cursore_visibile_t_) {
    quadro_.insert(0, "\x1b[?25l");  // no cursor running across the cells drawn
    cursore_visibile_t_ = false;
  }
  AggiornaCursore(schermo);
  quadro_.append(std::min(registro.campanelli, 8u), '\a');
  if (!quadro_.empty()) ScriviTutto(kSchermo, quadro_.data(), quadro_.size());
  PreparaRipristino(console_linux_, riga_t_, colonna_t_);
  schermo.AzzeraModifiche();
}

// ---- Tones and time -------------------------------------------------------

void TerminalDevice::Suona(std::uint16_t hz) {
  if (!toni_) return;
  // A thread the generator starts takes this mask: a signal then always
  // reaches this thread, where it waits while a frame is written.
  const SegnaliTrattenuti trattenuti;
  toni_->Suona(hz);
}

void TerminalDevice::Silenzio() {
  if (!toni_) return;
  const SegnaliTrattenuti trattenuti;
  toni_->Silenzio();
}

timespec TerminalDevice::ProssimaScadenza(long ns) {
  // Waits and empty polls run against one deadline, so that the time spent
  // drawing, and the slack of each sleep, do not add up over thousands of
  // them: 2000 waits of 1 ms take 2 s.
  const timespec adesso = Adesso();
  if (!scadenza_ || Differenza(adesso, *scadenza_) > kRitardoMassimoNs) scadenza_ = adesso;
  scadenza_ = Piu(*scadenza_, ns);
  return *scadenza_;
}

void TerminalDevice::Attendi(std::uint16_t ms) {
  if (Ripreso() && schermo_ != nullptr) Mostra(*schermo_);  // the redraw, and a fresh deadline
  DormiFinoA(ProssimaScadenza(static_cast<long>(ms) * 1'000'000));
}

DataSistema TerminalDevice::Oggi() { return DataDelSistema(); }

// ---- Keyboard -------------------------------------------------------------

void TerminalDevice::LeggiPronti(long attesa_ns) {
  if (fine_input_) {
    // Input at its end is always "ready": wait by the clock instead.
    if (attesa_ns > 0) DormiFinoA(Piu(Adesso(), attesa_ns));
    return;
  }
  // A resize or a continuation must wake the wait, even one that comes
  // just before it starts: held back until ppoll lets it through.
  sigset_t ridimensiona, prima;
  sigemptyset(&ridimensiona);
  sigaddset(&ridimensiona, SIGWINCH);
  sigaddset(&ridimensiona, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &ridimensiona, &prima);
  int pronti = 0;
  pollfd pfd{kTastiera, POLLIN, 0};
  if (!Ridimensionato() && !Ripreso()) {
    const timespec attesa = Durata(attesa_ns);
    pronti = ppoll(&pfd, 1, attesa_ns == kPerSempre ? nullptr : &attesa, &prima);
  }
  pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  if (pronti <= 0) return;  // nothing, or a resize came first
  char buf[256];
  ssize_t n;
  do {
    n = read(kTastiera, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return;
  if (n <= 0) {
    fine_input_ = true;
    return;
  }
  Accogli(std::string_view(buf, static_cast<std::size_t>(n)));
  if (tastiera_.InSospeso()) scadenza_sequenza_ = Piu(Adesso(), kAttesaSequenzaNs);
}

void TerminalDevice::ChiudiSeScaduta() {
  if (tastiera_.InSospeso() && Differenza(Adesso(), scadenza_sequenza_) >= 0) tastiera_.ChiudiSequenza();
}

bool TerminalDevice::TastoInAttesa() {
  // A program that only polls (a pause) still redraws after a resize.
  if ((Ridimensionato() || Ripreso()) && schermo_ != nullptr) Mostra(*schermo_);
  if (tastiera_.Vuoto()) {
    LeggiPronti(static_cast<long>(std::max(0LL, Differenza(ProssimaScadenza(kPollVuotoNs), Adesso()))));
    ChiudiSeScaduta();
  }
  return !tastiera_.Vuoto();
}

std::uint8_t TerminalDevice::LeggiTasto() {
  while (tastiera_.Vuoto()) {
    if (tastiera_.InSospeso()) {
      const long long resto = Differenza(scadenza_sequenza_, Adesso());
      if (resto <= 0)
        tastiera_.ChiudiSequenza();
      else
        LeggiPronti(static_cast<long>(resto));
    } else if (fine_input_) {
      FineTastiera();
    } else {
      LeggiPronti(kPerSempre);
    }
    // A resize or a continuation while the program waits for a key is
    // redrawn at once.
    if ((Ridimensionato() || Ripreso()) && schermo_ != nullptr) Mostra(*schermo_);
  }
  scadenza_.reset();  // the time of a key read is no wait's business
  return tastiera_.Preleva();
}

bool TerminalDevice::Interruzione() {
  LeggiPronti(0);
  ChiudiSeScaduta();
  return tastiera_.TogliFinoAInterruzione();
}

bool TerminalDevice::InterruzioneDuranteLavoro() {
  if (!TempoDiSorvegliare()) return false;
  const bool interruzione = Interruzione();
  // Back from a Ctrl-Z typed meanwhile: the screen at once, not after the work.
  if (Ripreso() && schermo_ != nullptr) Mostra(*schermo_);
  return interruzione;
}

void TerminalDevice::Accogli(std::string_view byte) {
  // Ctrl-Z is never a key: it suspends the program, as the terminal's own
  // Ctrl-Z would if raw mode did not keep it from the terminal.
  for (auto z = byte.find('\x1a'); z != std::string_view::npos; z = byte.find('\x1a')) {
    tastiera_.Aggiungi(byte.substr(0, z));
    byte.remove_prefix(z + 1);
    Sospendi();
  }
  tastiera_.Aggiungi(byte);
}

void TerminalDevice::DimenticaTerminale() {
  // Back from a stop: the shell has written on the terminal, perhaps
  // changed its cursor, and the time stood still. Everything is drawn again
  // and the waits start afresh.
  pulito_ = true;
  forma_t_.reset();
  cursore_visibile_t_ = true;
  scadenza_.reset();
}

void TerminalDevice::FineTastiera() {
  // No key can ever come: end as a hang-up ends the program.
  {
    const SegnaliTrattenuti trattenuti;
    if (toni_) {
      toni_->Silenzio();
      toni_.reset();
    }
    RipristinaTerminale();
    DimenticaTermios();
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
  RipristinaTerminale();
  DimenticaTermios();
  std::exit(codice);
}
