/*
 * Runs a program on a pseudo-terminal, feeds what it prints to a libvterm emulator, and turns the
 * emulator's cells into console terms that tests compare with the screen model. Avvia forks a
 * small shell that forks the program; a pump thread then moves bytes from the pty's master side
 * into the emulator and carries the emulator's answers back as input. The emulator, the byte count
 * and the pending answers are shared between that thread and the tests under mutex_. Tests poll
 * copies of the screen until a condition holds or time runs out. AttendiFine collects the shell's
 * exit status and then waits for the last output to pass through. A second, simpler terminal takes
 * bytes directly, with no process and no thread.
 */
#include "testing/vterm_rig.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/cp437.h"
#include "testing/console_fixture.h"

// POSIX leaves this declaration to the program; Avvia copies the list as the base of the child's
// environment.
extern char** environ;

namespace {

// ANSI orders the colours red-green-blue from the low bit, the PC
// blue-green-red: the same swap of bits 0 and 2 turns either into the other.
int PcDaAnsi(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// The search goes up from code 1, so the lowest code wins if a glyph appears twice, and a blank is
// answered before the table is consulted. '?' stands both for a real question mark and for a glyph
// outside the table, which is why the model comparison uses glifo and not this code.
std::uint8_t CodiceDelGlifo(char32_t glifo) {
  if (glifo == U' ') return ' ';
  for (int c = 1; c < 256; ++c)
    if (cp437::kGlifi[static_cast<std::size_t>(c)] == glifo) return static_cast<std::uint8_t>(c);
  return '?';
}

// Only code points are in hexadecimal: the stream goes back to decimal after each one, or the
// colours that follow would print in hex. The int() casts keep the byte-sized colours from
// printing as characters.
std::string Descrivi(const CellaTerminale& c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c.glifo) << std::dec;
  for (const char32_t segno : c.segni) out << " +U+" << std::hex << static_cast<unsigned>(segno) << std::dec;
  if (c.larga || c.destra) out << (c.larga ? " wide" : " second half");
  out << " fg " << int(c.primo_piano) << " bg " << int(c.sfondo) << (c.lampeggio ? " blink" : "")
      << (c.altro ? " +other attributes" : "");
  return out.str();
}

// The attribute byte holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit
// 7: 0x9E reads as fg 14, bg 1, blink.
std::string Descrivi(const Cella& c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c.car) << std::dec;
  for (const char32_t segno : unicode::Segni(c.segni)) out << " +U+" << std::hex << static_cast<unsigned>(segno) << std::dec;
  if (c.parte != Cella::kIntera) out << (c.parte == Cella::kSinistra ? " wide" : " second half");
  out << " fg " << (c.attr & 15) << " bg " << ((c.attr >> 4) & 7)
      << ((c.attr & 128) ? " blink" : "");
  return out.str();
}


}  // namespace

// libvterm's callbacks, with access to the rig.
struct VtermRichiami {
  // Called by libvterm from within vterm_input_write, so mutex_ is already held by whoever called
  // Alimenta; locking it here would deadlock. The answers pile up until Pompa sends or drops them.
  static void Uscita(const char* s, size_t len, void* rig) { static_cast<VtermRig*>(rig)->risposte_.append(s, len); }
  // Returning 1 tells libvterm that the property was accepted.
  static int Proprieta(VTermProp p, VTermValue* v, void* dati) {
    auto* rig = static_cast<VtermRig*>(dati);
    if (p == VTERM_PROP_CURSORVISIBLE) rig->cursore_visibile_ = v->boolean != 0;
    if (p == VTERM_PROP_CURSORSHAPE) rig->forma_cursore_ = v->number;
    if (p == VTERM_PROP_CURSORBLINK) rig->cursore_lampeggia_ = v->boolean != 0;
    return 1;
  }
  static int Campanello(void* dati) {
    ++static_cast<VtermRig*>(dati)->campanelli_;
    return 1;
  }
};

namespace {

// The slots are filled by position, so the order must follow libvterm's structure; a null slot
// means that event is not wanted.
const VTermScreenCallbacks kRichiami = {
    nullptr, nullptr, nullptr, VtermRichiami::Proprieta, VtermRichiami::Campanello, nullptr, nullptr, nullptr,
};

}  // namespace

// A wide character's second column repeats its glyph and is skipped, so positions in the result
// are not columns. For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which
// empties the string.
std::string Schermata::RigaUtf8(int riga) const {
  std::string out;
  for (int x = 1; x <= colonne; ++x) {
    const CellaTerminale& c = At(x, riga);
    if (c.destra) continue;
    unicode::AccodaUtf8(c.glifo, out);
    for (const char32_t segno : c.segni) unicode::AccodaUtf8(segno, out);
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Here every column gives exactly one byte, a code page 437 code, so offset 0 is column 1. A wide
// character contributes its code twice.
std::string Schermata::Riga(int riga) const {
  std::string out;
  for (int x = 1; x <= colonne; ++x) out += static_cast<char>(At(x, riga).car);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

::testing::AssertionResult UgualeAlModello(const Schermata& s, const Screen& modello, int scarto_righe) {
  std::ostringstream differenze;
  int quante = 0;
  std::vector<int> righe_diverse;
  for (int y = 1; y <= Screen::kRighe; ++y) {
    // The shift lines the model up with a terminal whose picture sits higher or lower: with a
    // shift of -1, model row 1 falls on row 0 and is skipped. Rows and columns that the terminal
    // lacks do not count as differences.
    const int riga = y + scarto_righe;
    if (riga < 1 || riga > s.righe) continue;
    bool diversa = false;
    for (int x = 1; x <= std::min(Screen::kColonne, s.colonne); ++x) {
      const Cella& m = modello.At(x, y);
      const CellaTerminale& t = s.At(x, riga);
      const auto segni = unicode::Segni(m.segni);
      // libvterm keeps no colours of its own for a wide character's second
      // column: its first column's are compared.
      if (t.destra && m.parte == Cella::kDestra && t.glifo == m.car) continue;
      // The model's attribute is split into the terminal's separate fields. Any attribute the
      // console has no bit for, such as underline, makes the cell differ.
      if (t.glifo == m.car && std::u32string_view(segni.data(), segni.size()) == t.segni &&
          t.larga == (m.parte == Cella::kSinistra) && t.destra == (m.parte == Cella::kDestra) && t.primo_piano == (m.attr & 15) && t.sfondo == ((m.attr >> 4) & 7) &&
          t.lampeggio == ((m.attr & 128) != 0) && !t.altro)
        continue;
      diversa = true;
      // All differing cells are counted, but only the first 20 are described, to keep a failure
      // readable.
      if (++quante <= 20)
        differenze << "  column " << x << " row " << y << ": model " << Descrivi(m) << ", terminal " << Descrivi(t)
                   << "\n";
    }
    if (diversa) righe_diverse.push_back(y);
  }
  if (quante == 0) return ::testing::AssertionSuccess();
  auto fallimento = ::testing::AssertionFailure();
  fallimento << quante << " cells differ from the model:\n" << differenze.str();
  // Up to six differing rows follow in full, model above terminal.
  for (std::size_t i = 0; i < righe_diverse.size() && i < 6; ++i) {
    const int y = righe_diverse[i];
    fallimento << "  row " << y << " model    |" << RigaUtf8(modello, y) << "|\n"
               << "  row " << y << " terminal |" << s.RigaUtf8(y + scarto_righe) << "|\n";
  }
  return fallimento;
}

// Works on its own copy of the screen and blanks it from the cursor to the end, as a shell prompt
// would find it. Cells left of the cursor and rows above it stay; with the cursor at column 1 of
// row 10, the whole of row 10 goes blank.
Screen LasciatoAllaShell(Screen ultimo) {
  // The position is read before Window and restored afterwards, so whatever Window and the
  // clearing loop do to the cursor has no effect on the result.
  const int colonna = ultimo.CursoreColonna(), riga = ultimo.CursoreRiga();
  ultimo.Window(1, 1, Screen::kColonne, Screen::kRighe);
  ultimo.GotoXY(static_cast<std::uint8_t>(colonna), static_cast<std::uint8_t>(riga));
  // ClrEol is to fill with attribute 7, light grey on black without blink, and not with the last
  // colour the program used.
  ultimo.SetTextAttr(7);
  ultimo.ClrEol();
  for (int y = riga + 1; y <= Screen::kRighe; ++y) {
    ultimo.GotoXY(1, static_cast<std::uint8_t>(y));
    ultimo.ClrEol();
  }
  ultimo.GotoXY(static_cast<std::uint8_t>(colonna), static_cast<std::uint8_t>(riga));
  return ultimo;
}

::testing::AssertionResult NienteFuoriDalloSchermo(const Schermata& s) {
  for (int y = 1; y <= s.righe; ++y)
    for (int x = 1; x <= s.colonne; ++x) {
      if (x <= Screen::kColonne && y <= Screen::kRighe) continue;
      const CellaTerminale& t = s.At(x, y);
      // The colours must be the terminal's defaults: an explicit black background would look the
      // same in sfondo but would show on a terminal with another default.
      if (t.car != ' ' || !t.predefiniti || t.lampeggio || t.altro)
        return ::testing::AssertionFailure() << "column " << x << " row " << y << " shows " << Descrivi(t);
    }
  return ::testing::AssertionSuccess();
}

// Compares field by field, since a memcmp of the whole structure would also compare padding; the
// speeds are read through their accessors.
bool StessiTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

namespace {

// What libvterm shows in each cell, in the console's terms.
void LeggiCelle(VTerm* vt, Schermata& s) {
  // Works on the emulator without locking: the rig's caller must hold mutex_ for the whole call.
  VTermState* stato = vterm_obtain_state(vt);
  VTermScreen* schermo_ = vterm_obtain_screen(vt);
  vterm_get_size(vt, &s.righe, &s.colonne);
  s.celle.resize(static_cast<std::size_t>(s.righe * s.colonne));
  // The 16 palette colours, to recognise colours given as RGB.
  VTermColor tavolozza[16];
  // Converted to RGB once, because the search below compares red, green and blue components.
  for (int i = 0; i < 16; ++i) {
    vterm_state_get_palette_color(stato, i, &tavolozza[i]);
    vterm_state_convert_color_to_rgb(stato, &tavolozza[i]);
  }
  // Gives -1 for a default colour, the palette index for an indexed one, and the first matching
  // entry of the 16 for an RGB one. The default is tested first, since a default colour also
  // carries an ordinary value that would otherwise be taken for a chosen one.
  auto indice = [&](VTermColor colore, bool primo_piano) {
    if (primo_piano ? VTERM_COLOR_IS_DEFAULT_FG(&colore) : VTERM_COLOR_IS_DEFAULT_BG(&colore)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colore)) return static_cast<int>(colore.indexed.idx);
    for (int i = 0; i < 16; ++i)
      if (tavolozza[i].rgb.red == colore.rgb.red && tavolozza[i].rgb.green == colore.rgb.green &&
          tavolozza[i].rgb.blue == colore.rgb.blue)
        return i;
    // No match: 255 lies above every index accepted below, so the cell gets 99, a colour the model
    // cannot hold.
    return 255;
  };
  for (int y = 0; y < s.righe; ++y)
    for (int x = 0; x < s.colonne; ++x) {
      VTermScreenCell v{};
      vterm_screen_get_cell(schermo_, VTermPos{y, x}, &v);
      CellaTerminale& c = s.celle[static_cast<std::size_t>(y * s.colonne + x)];
      if (v.chars[0] == static_cast<std::uint32_t>(-1) && x > 0) {
        // The second column of a wide character.
        const CellaTerminale& prima = s.celle[static_cast<std::size_t>(y * s.colonne + x - 1)];
        // The row is read left to right, so the first column is already filled in; copying its
        // glyph and marks lets both halves be compared with the model.
        c.glifo = prima.glifo;
        c.segni = prima.segni;
        c.destra = true;
      } else {
        // libvterm gives 0 for a cell nothing was written to; it counts as a blank.
        c.glifo = v.chars[0] == 0 ? U' ' : static_cast<char32_t>(v.chars[0]);
        for (int k = 1; k < VTERM_MAX_CHARS_PER_CELL && v.chars[k] != 0; ++k) c.segni += static_cast<char32_t>(v.chars[k]);
        c.larga = v.width == 2;
      }
      c.car = CodiceDelGlifo(c.glifo);
      const int fg = indice(v.fg, true);
      const int bg = indice(v.bg, false);
      c.predefiniti = fg == -1 && bg == -1;
      // Bright colours keep their 8 while the low three bits are swapped: ANSI 1 (red) becomes 4,
      // ANSI 12 becomes 8 + 1 = 9. A default foreground counts as 7.
      c.primo_piano = static_cast<std::uint8_t>(fg == -1 ? 7 : fg < 8 ? PcDaAnsi(fg) : fg < 16 ? 8 + PcDaAnsi(fg - 8) : 99);
      // Backgrounds stop at 7 because the model has three bits for them, so a bright one becomes
      // 99 and shows up as a difference.
      c.sfondo = static_cast<std::uint8_t>(bg == -1 ? 0 : bg < 8 ? PcDaAnsi(bg) : 99);
      c.lampeggio = v.attrs.blink != 0;
      c.altro = v.attrs.bold || v.attrs.underline || v.attrs.italic || v.attrs.reverse || v.attrs.strike;
    }
}

}  // namespace

// No callbacks are installed, so answers and bells from this terminal go nowhere.
TerminaleInMemoria::TerminaleInMemoria(int righe, int colonne) : vt_(vterm_new(righe, colonne)) {
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

TerminaleInMemoria::~TerminaleInMemoria() { vterm_free(vt_); }

// A sequence or a UTF-8 character may be split between two calls: libvterm keeps its parsing state
// from one to the next.
void TerminaleInMemoria::Alimenta(std::string_view byte) {
  vterm_input_write(vt_, byte.data(), byte.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
}

Schermata TerminaleInMemoria::Fotografia() const {
  Schermata s;
  LeggiCelle(vt_, s);
  VTermPos cursore;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursore);
  // libvterm counts rows and columns from 0, Schermata from 1.
  s.cursore_riga = cursore.row + 1;
  s.cursore_colonna = cursore.col + 1;
  return s;
}

VtermRig::VtermRig(int righe, int colonne) {
  vt_ = vterm_new(righe, colonne);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VtermRichiami::Uscita, this);
  schermo_ = vterm_obtain_screen(vt_);
  // Installed before the reset, so that the cursor properties the reset announces reach the rig's
  // fields.
  vterm_screen_set_callbacks(schermo_, &kRichiami, this);
  vterm_screen_reset(schermo_, 1);

  // The pty is born with the emulator's size, so the program's first size query already agrees
  // with what will draw its output.
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(righe);
  ws.ws_col = static_cast<unsigned short>(colonne);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on 0, 1 and 2
  // do not inherit the flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

VtermRig::~VtermRig() {
  // A shell already collected is left alone, since its pid may belong to another process by now.
  // Otherwise the program is killed before the shell, and waitpid leaves no zombie behind.
  if (shell_ > 0 && !esito_.finito) {
    kill(pid_, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  // The pump uses both master_ and vt_, so it has to be joined before either is released.
  ferma_ = true;
  if (pompa_.joinable()) pompa_.join();
  close(master_);
  close(slave_);
  vterm_free(vt_);
}

// libvterm has no locking of its own; Prepara and Pompa both call this with mutex_ held.
void VtermRig::Alimenta(const char* byte, std::size_t n) {
  vterm_input_write(vt_, byte, n);
  vterm_screen_flush_damage(schermo_);
}

// Puts text on the screen as if it had been there before the program. Answers it provokes are
// dropped, or the program would receive them as keys.
void VtermRig::Prepara(std::string_view testo) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Alimenta(testo.data(), testo.size());
  risposte_.clear();
}

void VtermRig::Avvia(const std::string& programma, const std::vector<std::string>& argomenti,
                     const std::vector<std::string>& ambiente, const std::string& cartella) {
  // Saved before the program exists: this is the reference FinePulita compares the final settings
  // with.
  tcgetattr(slave_, &termios_iniziali_);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  // The '=' is part of the name compared, so "TERM=..." replaces TERM and leaves TERMINFO alone.
  // Each entry must therefore contain an '='.
  auto imposta = [&](const std::string& voce) {
    const std::string nome = voce.substr(0, voce.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.compare(0, nome.size(), nome) == 0; });
    env.push_back(voce);
  };
  imposta("TERM=xterm-256color");
  // Applied after TERM, so a caller can replace that one too.
  for (const auto& voce : ambiente) imposta(voce);

  std::vector<std::string> args{programma};
  args.insert(args.end(), argomenti.begin(), argomenti.end());
  // These point into the strings of args and env, so neither vector may change from here to
  // execve. All of this is built before fork, leaving the child with little more than system calls
  // to make.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int canale[2];
  // Brings the program's pid, known only to the shell, back to the rig.
  if (pipe2(canale, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  shell_ = fork();
  if (shell_ < 0) throw std::runtime_error("fork failed");
  if (shell_ == 0) {
    // A shell of the pseudo-terminal's own session runs the program as its
    // job: in a process group of its own, in the foreground, with the shell
    // as its parent. So a stop stops it (the kernel never stops an orphaned
    // group), and the shell passes its end on as its own.
    close(master_);
    // A new session has no controlling terminal, and only a session leader without one can take
    // the slave side with TIOCSCTTY below.
    setsid();
    if (leader_senza_sighup_) {
      // A hangup signals the session leader. With SIGHUP blocked, the shell outlives it and can
      // still report how the program ended.
      sigset_t hup;
      sigemptyset(&hup);
      sigaddset(&hup, SIGHUP);
      sigprocmask(SIG_BLOCK, &hup, nullptr);
    }
    ioctl(slave_, TIOCSCTTY, 0);
    // Tests that kill the program leave no core files; the limit is inherited by the job and also
    // covers the shell when it repeats a fatal signal.
    const rlimit nessun_core{0, 0};
    setrlimit(RLIMIT_CORE, &nessun_core);
    const pid_t lavoro = fork();
    if (lavoro == 0) {
      setpgid(0, 0);
      // The new group is still in the background, and tcsetpgrp from there would raise SIGTTOU and
      // stop the process before it started.
      sigset_t ttou;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      sigprocmask(SIG_BLOCK, &ttou, nullptr);
      tcsetpgrp(slave_, getpid());
      // Each standard stream is the terminal unless a descriptor was set for it.
      dup2(ingresso_ >= 0 ? ingresso_ : slave_, 0);
      dup2(uscita_ >= 0 ? uscita_ : slave_, 1);
      dup2(errori_ >= 0 ? errori_ : slave_, 2);
      if (chiudi_ingresso_) close(0);
      // Both the soft and the hard limit are set, so the program cannot raise them again without
      // privilege. A setup failure shows up as an exit code: 124 here, 126 for the directory, 127
      // for execve.
      for (const auto& [risorsa, valore] : limiti_) {
        const rlimit limite{valore, valore};
        if (setrlimit(risorsa, &limite) != 0) _exit(124);
      }
      // The signal mask survives execve: without this the program would start with SIGTTOU, and
      // perhaps SIGHUP, blocked.
      sigset_t nessuno;
      sigemptyset(&nessuno);
      sigprocmask(SIG_SETMASK, &nessuno, nullptr);
      if (!cartella.empty() && chdir(cartella.c_str()) != 0) _exit(126);
      execve(programma.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    if (write(canale[1], &lavoro, sizeof lavoro) != sizeof lavoro) _exit(125);
    int stato = 0;
    // Without WUNTRACED this returns only when the program ends, so stops and continues pass
    // unnoticed by the shell.
    while (waitpid(lavoro, &stato, 0) < 0) {
      if (errno != EINTR) _exit(125);
    }
    if (WIFEXITED(stato)) _exit(WEXITSTATUS(stato));
    const int segnale = WTERMSIG(stato);
    // The shell dies of the same signal, so that the rig's waitpid sees a signal and not an exit
    // code. The default action and an empty mask are needed for that; the exit below is reached
    // only if the signal did not kill.
    signal(segnale, SIG_DFL);
    sigset_t nessuno;
    sigemptyset(&nessuno);
    sigprocmask(SIG_SETMASK, &nessuno, nullptr);
    kill(getpid(), segnale);
    _exit(125);
  }
  // With the rig's own write end closed, the read below gets end of file, not an endless wait, if
  // the shell dies before writing the pid.
  close(canale[1]);
  ssize_t letti;
  do {
    letti = read(canale[0], &pid_, sizeof pid_);
  } while (letti < 0 && errno == EINTR);
  close(canale[0]);
  if (letti != sizeof pid_) throw std::runtime_error("the program did not start");
  // Started after both forks, so the pump thread does not exist while they happen.
  pompa_ = std::thread([this] { Pompa(); });
}

// The shell closed its copy of the master before forking the program, so this close is the last
// one and hangs up the terminal. The pump goes first, since it polls that descriptor; output is no
// longer read afterwards.
void VtermRig::ChiudiTerminale() {
  ferma_ = true;
  if (pompa_.joinable()) pompa_.join();
  close(master_);
  master_ = -1;
}

void VtermRig::Pompa() {
  while (!ferma_) {
    // While reading is off, output stays in the pty until it fills and the program blocks on
    // writing; UscitaPiena detects that.
    if (!legge_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    // The 10 ms limit lets the loop notice ferma_ even when the program is silent.
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, 10) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    std::string risposte;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (n > 0) {
        Alimenta(buf, static_cast<std::size_t>(n));
        arrivati_ += static_cast<std::size_t>(n);
      }
      if (marcatore_ == Marcatore::kNessuno) {
        // With risponde_ off the answers are thrown away, as from a terminal that does not reply.
        if (risponde_) risposte.swap(risposte_);
        risposte_.clear();
      } else {
        // The program has ended: the answers are the rig's own.
        if (!risposte_.empty() && risposte_.back() == 'c') marcatore_ = Marcatore::kArrivato;
        risposte_.clear();
      }
    }
    // The terminal's answers go back to the program as its input.
    if (!risposte.empty() && ritardo_risposte_.count() > 0) std::this_thread::sleep_for(ritardo_risposte_);
    // The delay and the write happen outside the lock, so tests can take snapshots meanwhile. A
    // failed write is ignored: the program may be gone.
    if (!risposte.empty() && write(master_, risposte.data(), risposte.size()) < 0) {
    }
    if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Schermata VtermRig::Fotografia() const {
  // Held until the copy is complete, so that cells, cursor and bell count belong to the same
  // moment.
  const std::lock_guard<std::mutex> lock(mutex_);
  Schermata s;
  LeggiCelle(vt_, s);
  VTermState* stato = vterm_obtain_state(vt_);
  VTermPos cursore;
  vterm_state_get_cursorpos(stato, &cursore);
  s.cursore_riga = cursore.row + 1;
  s.cursore_colonna = cursore.col + 1;
  s.cursore_visibile = cursore_visibile_;
  s.forma_cursore = forma_cursore_;
  s.cursore_lampeggia = cursore_lampeggia_;
  s.campanelli = campanelli_;
  return s;
}

// The condition is tested before the clock, so it gets at least one try even with a limit of zero.
// It sees a copy and runs without the lock, so it may call the rig's own methods.
bool VtermRig::AttendiChe(const std::function<bool(const Schermata&)>& condizione, std::chrono::milliseconds limite) {
  const auto fine = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (condizione(Fotografia())) return true;
    if (std::chrono::steady_clock::now() > fine) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The text must lie within one row and be in code page 437 bytes, as Riga gives them. Trailing
// blanks are cut there, so a text ending in spaces is not found at the end of a row.
bool VtermRig::AttendiTesto(std::string_view testo, std::chrono::milliseconds limite) {
  return AttendiChe(
      [&](const Schermata& s) {
        for (int y = 1; y <= s.righe; ++y)
          if (s.Riga(y).find(testo) != std::string::npos) return true;
        return false;
      },
      limite);
}

::testing::AssertionResult VtermRig::AttendiModello(const Screen& modello, int scarto_righe,
                                                    std::chrono::milliseconds limite) {
  // The outcome is ignored on purpose: the comparison that follows gives either success or the
  // description of what still differs.
  AttendiChe([&](const Schermata& s) { return static_cast<bool>(UgualeAlModello(s, modello, scarto_righe)); },
             limite);
  return UgualeAlModello(Fotografia(), modello, scarto_righe);
}

// A write may take only part of the bytes, so the rest is offered again; any error but an
// interruption ends the sending silently.
void VtermRig::Invia(std::string_view byte) {
  while (!byte.empty()) {
    const ssize_t n = write(master_, byte.data(), byte.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    byte.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Takes from the slave side the input the program has not read, and consumes it. In canonical mode
// only finished lines are visible here.
std::string VtermRig::NonLetto() {
  std::string letto;
  for (;;) {
    pollfd pfd{slave_, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) return letto;
    char buf[256];
    const ssize_t n = read(slave_, buf, sizeof buf);
    if (n <= 0) return letto;
    letto.append(buf, static_cast<std::size_t>(n));
  }
}

// A result of 0 means a write would find no room; an error from poll counts as not full.
bool VtermRig::UscitaPiena() const {
  pollfd pfd{slave_, POLLOUT, 0};
  return poll(&pfd, 1, 0) == 0;
}

std::size_t VtermRig::ByteArrivati() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return arrivati_;
}

// Goes to the program itself, not to the shell or the group.
void VtermRig::Segnale(int segnale) { kill(pid_, segnale); }

bool VtermRig::Fermo() const {
  // The state is the first field after the command's name in parentheses.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string riga;
  std::getline(stat, riga);
  // The name may contain parentheses too, so the last one is sought: in "12 (a) b) T 1" the state
  // is two characters after it.
  const std::size_t chiusa = riga.rfind(')');
  return chiusa != std::string::npos && chiusa + 2 < riga.size() && riga[chiusa + 2] == 'T';
}

// Watches the program without collecting it, so AttendiFine can still get the exit status from the
// shell.
bool VtermRig::AttendiTerminato(std::chrono::milliseconds limite) const {
  const auto fine = std::chrono::steady_clock::now() + limite;
  for (;;) {
    // Gone, or a zombie that its parent has yet to collect.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string riga;
    if (!std::getline(stat, riga)) return true;
    const std::size_t chiusa = riga.rfind(')');
    if (chiusa != std::string::npos && chiusa + 2 < riga.size() && (riga[chiusa + 2] == 'Z' || riga[chiusa + 2] == 'X'))
      return true;
    if (std::chrono::steady_clock::now() > fine) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Waits for either direction: stopped, or running again after a continue.
bool VtermRig::AttendiFermo(bool fermo, std::chrono::milliseconds limite) {
  const auto fine = std::chrono::steady_clock::now() + limite;
  while (Fermo() != fermo) {
    if (std::chrono::steady_clock::now() > fine) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool VtermRig::Ridimensiona(int righe, int colonne) {
  // Counted before anything changes, so an answer that comes at once is not missed.
  const std::size_t prima = ByteArrivati();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The emulator is resized before the pty, so that the redraw meets a screen that already has
    // the new size.
    vterm_set_size(vt_, righe, colonne);
    vterm_screen_flush_damage(schermo_);
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(righe);
  ws.ws_col = static_cast<unsigned short>(colonne);
  ioctl(master_, TIOCSWINSZ, &ws);  // the program gets SIGWINCH
  // The emulator keeps what fits by itself, so the screen may look redrawn
  // before the program has answered: its answer is awaited, then 100 ms
  // without a byte.
  const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::size_t visti = prima;
  auto ultimo = std::chrono::steady_clock::now();
  for (;;) {
    const auto adesso = std::chrono::steady_clock::now();
    // Each new byte restarts the 100 ms of quiet, and the quiet counts only once something has
    // arrived. A program that prints nothing, or does not pause, gives false after 10 seconds.
    if (const std::size_t arrivati = ByteArrivati(); arrivati != visti) {
      visti = arrivati;
      ultimo = adesso;
    } else if (visti != prima && adesso - ultimo >= std::chrono::milliseconds(100)) {
      return true;
    }
    if (adesso > fine) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// A result with finito false means the time ran out. Once the end is known it is kept in esito_,
// and a later call skips waitpid, which could not collect the same shell twice.
EsitoProcesso VtermRig::AttendiFine(std::chrono::milliseconds limite) {
  const auto fine = std::chrono::steady_clock::now() + limite;
  while (!esito_.finito) {
    int stato = 0;
    const pid_t p = waitpid(shell_, &stato, WNOHANG);
    if (p == shell_) {
      esito_.finito = true;
      if (WIFEXITED(stato)) esito_.codice = WEXITSTATUS(stato);
      if (WIFSIGNALED(stato)) esito_.segnale = WTERMSIG(stato);
      break;
    }
    if (std::chrono::steady_clock::now() > fine) return esito_;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What the program wrote last may still be on its way through the pty. A
  // device attributes request written behind it comes out after it: once
  // the terminal has answered that, it has taken in everything.
  {
    // Set before the request is written, so the pump cannot mistake its answer for one meant for
    // the program and write it back as input.
    const std::lock_guard<std::mutex> lock(mutex_);
    marcatore_ = Marcatore::kAtteso;
  }
  // The rig's own slave descriptor keeps the pty usable after the program has closed its copies.
  if (write(slave_, "\x1b[c", 3) != 3) return esito_;
  // If the answer does not come, for instance because reading is off, the wait ends at the limit
  // and the exit status is returned all the same.
  while (std::chrono::steady_clock::now() < fine) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (marcatore_ == Marcatore::kArrivato) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return esito_;
}

::testing::AssertionResult VtermRig::FinitoPulito(int codice, std::chrono::milliseconds limite) {
  // AttendiFine fills in either the code or the signal, so the other value expected here, 0 for
  // the signal and -1 for the code below, has to match what EsitoProcesso starts with.
  return FinePulita({true, codice, 0}, limite);
}

::testing::AssertionResult VtermRig::UccisoPulito(int segnale, std::chrono::milliseconds limite) {
  return FinePulita({true, -1, segnale}, limite);
}

::testing::AssertionResult VtermRig::FinePulita(const EsitoProcesso& atteso, std::chrono::milliseconds limite) {
  const EsitoProcesso esito = AttendiFine(limite);
  if (!esito.finito) return ::testing::AssertionFailure() << "the program has not ended";
  if (esito.codice != atteso.codice || esito.segnale != atteso.segnale)
    return ::testing::AssertionFailure() << "it ended with exit code " << esito.codice << " and signal " << esito.segnale
                                         << ", not " << atteso.codice << " and " << atteso.segnale;
  // Checked only after the exit status matches, so a wrong ending is reported as such and not as
  // changed settings.
  if (!StessiTermios(TermiosIniziali(), TermiosAttuali()))
    return ::testing::AssertionFailure() << "the terminal's settings are not those it found";
  return ::testing::AssertionSuccess();
}

// Read through the slave side, which the rig holds open, so it works both during the run and after
// the end.
termios VtermRig::TermiosAttuali() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}
