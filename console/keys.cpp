#include "console/keys.h"

#include <algorithm>

#include "text/cp437.h"
#include "text/utf8.h"

// Terminals send a key without a character as an escape sequence:
//   CSI  = Esc [  parameters (0x30-0x3F)  intermediates (0x20-0x2F)  final (0x40-0x7E)
//   SS3  = Esc O  optional parameters  final
// xterm, rxvt, tmux and the Linux console disagree on which form a key
// takes, so every form is listed below. Modifiers (Shift, Ctrl, Alt) come as
// a second parameter, "Esc [ 1 ; 5 A" for Ctrl-Up, or as the rxvt finals $ ^
// @; the PC codes of modified keys are not produced: a modified key gives
// the code of the plain key.

namespace {

constexpr std::uint8_t kEsc = 27;

struct PerFinale {
  char finale;
  std::uint8_t scan;
};

// CSI or SS3 with a letter final, no parameter or a first parameter of 1.
constexpr PerFinale kFinali[] = {
    {'A', 72}, {'B', 80}, {'C', 77}, {'D', 75},   // arrows
    {'H', 71}, {'F', 79},                         // Home, End
    {'P', 59}, {'Q', 60}, {'R', 61}, {'S', 62},   // F1-F4 (xterm)
    {'Z', 15},                                    // Shift-Tab
    {'a', 72}, {'b', 80}, {'c', 77}, {'d', 75},   // rxvt modified arrows
};

struct PerNumero {
  int numero;
  std::uint8_t scan;
};

// CSI number ~ (and rxvt's $ ^ @ for modified keys).
constexpr PerNumero kNumeri[] = {
    {1, 71},  {2, 82},  {3, 83},  {4, 79},  {5, 73},  {6, 81},  // Home Ins Del End PgUp PgDn
    {7, 71},  {8, 79},                                          // rxvt Home, End
    {11, 59}, {12, 60}, {13, 61}, {14, 62}, {15, 63},           // F1-F5
    {17, 64}, {18, 65}, {19, 66}, {20, 67}, {21, 68},           // F6-F10
    {23, 133}, {24, 134},                                       // F11, F12
};

// The Linux console's F1-F5: Esc [ [ A .. Esc [ [ E.
constexpr PerFinale kLinux[] = {{'A', 59}, {'B', 60}, {'C', 61}, {'D', 62}, {'E', 63}};

TastoDecodificato Codice(std::size_t consumati, std::uint8_t c) { return {consumati, {c, 0}, 1, std::nullopt}; }
TastoDecodificato Scan(std::size_t consumati, std::uint8_t scan) { return {consumati, {0, scan}, 2, std::nullopt}; }
TastoDecodificato Scartato(std::size_t consumati) { return {consumati, {}, 0, std::nullopt}; }
TastoDecodificato DaCompletare() { return {}; }

std::uint8_t Byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

template <std::size_t N>
const PerFinale* Cerca(const PerFinale (&tabella)[N], char finale) {
  const auto* v = std::find_if(std::begin(tabella), std::end(tabella),
                               [&](const PerFinale& p) { return p.finale == finale; });
  return v == std::end(tabella) ? nullptr : v;
}

// The first parameter of a run like "15;2", or -1 when it is empty; -2 when
// the run holds anything else than digits and ';' (private markers < = > ?).
int PrimoParametro(std::string_view parametri) {
  int n = -1;
  for (const char c : parametri) {
    if (c == ';') break;
    if (c < '0' || c > '9') return -2;
    n = (n < 0 ? 0 : n * 10) + (c - '0');
    if (n > 1000) return -2;
  }
  for (const char c : parametri)
    if ((c < '0' || c > '9') && c != ';') return -2;
  return n;
}

// The key a complete CSI or SS3 sequence stands for.
TastoDecodificato Chiave(std::size_t lunghezza, std::string_view parametri, std::string_view intermedi,
                         char finale, bool ss3) {
  const int primo = PrimoParametro(parametri);
  if (primo == -2 || !intermedi.empty()) return Scartato(lunghezza);
  if (!ss3 && (finale == '~' || finale == '$' || finale == '^' || finale == '@')) {
    for (const auto& v : kNumeri)
      if (v.numero == primo) return Scan(lunghezza, v.scan);
    return Scartato(lunghezza);
  }
  // A first parameter other than 1 is no key: "Esc [ 12 ; 40 R" is a
  // cursor position report, not F3.
  if (primo > 1) return Scartato(lunghezza);
  if (ss3 && finale == 'M') return Codice(lunghezza, 13);  // keypad Enter
  if (const auto* v = Cerca(kFinali, finale)) return Scan(lunghezza, v->scan);
  return Scartato(lunghezza);
}

// "row;column" of a cursor position report: two runs of 1 to 5 digits.
std::optional<PosizioneCursore> LeggiPosizione(std::string_view parametri) {
  int numeri[2] = {0, 0};
  std::size_t i = 0;
  for (int n = 0; n < 2; ++n) {
    const std::size_t inizio = i;
    while (i < parametri.size() && i - inizio < 5 && parametri[i] >= '0' && parametri[i] <= '9')
      numeri[n] = numeri[n] * 10 + (parametri[i++] - '0');
    if (i == inizio) return std::nullopt;
    if (n == 0 && (i == parametri.size() || parametri[i++] != ';')) return std::nullopt;
  }
  if (i != parametri.size()) return std::nullopt;
  return PosizioneCursore{numeri[0], numeri[1]};
}

// What a complete CSI or SS3 sequence means, `lunghezza` bytes long.
TastoDecodificato Sequenza(std::size_t lunghezza, std::string_view parametri, std::string_view intermedi,
                           char finale, bool ss3) {
  TastoDecodificato t = Chiave(lunghezza, parametri, intermedi, finale, ss3);
  if (!ss3 && finale == 'R' && intermedi.empty()) t.posizione = LeggiPosizione(parametri);
  return t;
}

// `s` starts with Esc [ or Esc O.
TastoDecodificato DopoIntroduttore(std::string_view s, bool completo) {
  const bool ss3 = s[1] == 'O';
  std::size_t i = 2;
  if (!ss3 && s.size() > 2 && s[2] == '[') {
    if (s.size() < 4) return completo ? Scartato(s.size()) : DaCompletare();
    const std::uint8_t b = Byte(s, 3);
    if (b < 0x20 || b > 0x7E) return Scartato(3);
    if (const auto* v = Cerca(kLinux, static_cast<char>(b))) return Scan(4, v->scan);
    return Scartato(4);
  }
  const std::size_t inizio_parametri = i;
  while (i < s.size() && Byte(s, i) >= 0x30 && Byte(s, i) <= 0x3F) ++i;
  const std::size_t inizio_intermedi = i;
  // rxvt ends its Shift-modified keys with '$', which the standard counts as
  // an intermediate byte; SS3 has no intermediates at all.
  if (!ss3 && i < s.size() && s[i] == '$')
    return Sequenza(i + 1, s.substr(inizio_parametri, i - inizio_parametri), {}, '$', false);
  while (!ss3 && i < s.size() && Byte(s, i) >= 0x20 && Byte(s, i) <= 0x2F) ++i;
  if (i == s.size()) return completo ? Scartato(s.size()) : DaCompletare();
  const std::uint8_t finale = Byte(s, i);
  // Any other byte breaks the sequence off: what came before is swallowed
  // and that byte is a key of its own (a Ctrl-C must never be lost).
  if (finale < 0x40 || finale > 0x7E) return Scartato(i);
  return Sequenza(i + 1, s.substr(inizio_parametri, inizio_intermedi - inizio_parametri),
                  s.substr(inizio_intermedi, i - inizio_intermedi), static_cast<char>(finale), ss3);
}

TastoDecodificato Escape(std::string_view s, bool completo) {
  if (s.size() == 1) return completo ? Codice(1, kEsc) : DaCompletare();
  if (s[1] == '[' || s[1] == 'O') return DopoIntroduttore(s, completo);
  // Esc before anything else is the Esc key; what follows (an Alt-key's
  // character, another Esc) is decoded on its own.
  return Codice(1, kEsc);
}

// A UTF-8 character; code-page-437 characters give their code, others are
// dropped. The glyphs that code page 437 shows for codes 1-31 and 127 are not
// keys: typing a heart must not be taken as code 3, the break.
TastoDecodificato Utf8(std::string_view s, bool completo) {
  const LetturaUtf8 letta = LeggiUtf8(s);
  if (letta.troncata && !completo) return DaCompletare();
  // The bytes that were right go, and decoding goes on at the wrong one.
  if (!letta.valida) return Scartato(letta.byte == 0 ? 1 : letta.byte);
  const int codice = cp437::Codice(letta.c);
  if (codice < 128) return Scartato(letta.byte);
  return Codice(letta.byte, static_cast<std::uint8_t>(codice));
}

}  // namespace

TastoDecodificato DecodificaTasto(std::string_view s, bool completo) {
  if (s.empty()) return DaCompletare();
  const std::uint8_t b = Byte(s, 0);
  switch (b) {
    case kEsc: return Escape(s, completo);
    case 10: return Codice(1, 13);   // Enter as a line feed
    case 127: return Codice(1, 8);   // the Backspace key of most terminals
    case 0: return Scartato(1);      // Ctrl-Space: 0 would announce a scan code
    default: break;
  }
  if (b < 0x80) return Codice(1, b);
  return Utf8(s, completo);
}

void DecodificatoreTasti::Decodifica(bool completo) {
  std::size_t usati = 0;
  while (usati < sospesi_.size()) {
    const TastoDecodificato t = DecodificaTasto(std::string_view(sospesi_).substr(usati), completo);
    if (t.consumati == 0) break;
    usati += t.consumati;
    if (t.posizione && posizione_in_arrivo_) {
      posizione_ = t.posizione;
      posizione_in_arrivo_ = false;
      continue;
    }
    for (int i = 0; i < t.quanti; ++i) codici_.push_back(t.codici[static_cast<std::size_t>(i)]);
  }
  sospesi_.erase(0, usati);
}

void DecodificatoreTasti::Aggiungi(std::string_view byte) {
  sospesi_.append(byte);
  Decodifica(false);
}

void DecodificatoreTasti::ChiudiSequenza() { Decodifica(true); }

std::uint8_t DecodificatoreTasti::Preleva() {
  const std::uint8_t c = codici_.front();
  codici_.pop_front();
  return c;
}

bool DecodificatoreTasti::ConInterruzione() const {
  return std::find(codici_.begin(), codici_.end(), 3) != codici_.end();
}

bool DecodificatoreTasti::TogliFinoAInterruzione() {
  // No scan code is 3, so a 3 in the queue is always Ctrl-C.
  const auto tre = std::find(codici_.begin(), codici_.end(), 3);
  if (tre == codici_.end()) return false;
  codici_.erase(codici_.begin(), tre + 1);
  return true;
}
