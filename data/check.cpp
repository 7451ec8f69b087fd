#include "data/check.h"

#include <deque>
#include <string>
#include <vector>

#include "data/converting_source.h"
#include "data/reader.h"
#include "text/unicode.h"

namespace dettaglio {
bool controllo_senza_scorciatoia = false;
}  // namespace dettaglio

namespace {

constexpr int kGiorniDelMese[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool Cifra(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string Utf8(std::u32string_view s) {
  std::string r;
  for (const char32_t c : s) {
    const ByteUtf8 u = CodificaUtf8(c);
    r.append(reinterpret_cast<const char*>(u.byte), u.n);
  }
  return r;
}

// Whether the date the reader made is one the report shows as written:
// a month, a day of that month (29/02 of every year) or 0 for a day not
// known, a year of four digits or 0 (written 0000) for one not known; the
// report leaves an unknown day or year blank.
bool DataGiusta(int giorno, int mese, int anno) {
  return mese >= 1 && mese <= 12 && giorno >= 0 && giorno <= kGiorniDelMese[mese - 1] &&
         (anno == 0 || (anno >= 1000 && anno <= 9999));
}

// What is wrong with a date field the reader took, or nothing; the values
// judge, the text only names the fault.
std::string ControllaData(const TipoFrase& data) {
  TipoGiorno giorno;
  TipoMese mese;
  std::uint16_t anno;
  SpezzaData(data.view(), giorno, mese, anno);
  const RigaLetta d(data.view());
  const std::u32string_view c = d.view();
  const std::string scritta = '"' + unicode::ComeMostrato(data.view()) + '"';
  // Two digits, a separator, two digits, then a separator and the year, or
  // nothing: the year not known, as 0000 says it too.
  const bool forma = c.size() >= 5 && Cifra(c[0]) && Cifra(c[1]) && !Cifra(c[2]) && Cifra(c[3]) && Cifra(c[4]) &&
                     (c.size() == 5 || !Cifra(c[5]));
  if (!forma) return "data " + scritta + " non nella forma GG/MM/AAAA";
  const std::u32string_view anno_scritto = c.size() > 6 ? c.substr(6) : std::u32string_view();
  for (const char32_t k : anno_scritto)
    if (!Cifra(k)) return "l'anno della data " + scritta + " non è un numero";
  if (mese < 1 || mese > 12) return "mese fuori da 1-12 nella data " + scritta;
  if (giorno > kGiorniDelMese[mese - 1]) return "giorno inesistente nella data " + scritta;
  // A year of two digits reads as another year than meant; one of four
  // from 0001 to 0999 is shown as another too.
  if (!anno_scritto.empty() && (anno_scritto.size() != 4 || !DataGiusta(giorno, mese, anno)))
    return "data " + scritta + " non nella forma GG/MM/AAAA";
  return {};
}

// Whether the field that PrelevaDaI took from positions `da` to `a` (the
// position it left) lost characters to the 40 columns: the field as
// written, without the blanks before it and the full stop that ended it,
// keeps no more when its last character is dropped.
bool CampoTagliato(const RigaLetta& s, std::int16_t da, std::int16_t a) {
  std::u32string_view campo = s.view().substr(static_cast<std::size_t>(da - 1), static_cast<std::size_t>(a - da));
  while (!campo.empty() && Blank(campo.front())) campo.remove_prefix(1);
  if (campo.size() > 1 && campo.back() == SeparatoreCampi) campo.remove_suffix(1);
  if (campo.size() < 2) return false;
  TipoFrase intero, senza_ultimo;
  AssegnaLetto(intero, Utf8(campo));
  AssegnaLetto(senza_ultimo, Utf8(campo.substr(0, campo.size() - 1)));
  return intero == senza_ultimo;
}

// Whether the bytes hold one that is not part of valid UTF-8, and in
// `utf8` whether they hold a sequence that is.
bool ByteNonUtf8(std::string_view byte, bool& utf8) {
  bool altri = false;
  for (std::size_t i = 0; i < byte.size();) {
    if (static_cast<unsigned char>(byte[i]) < 0x80) {
      ++i;
      continue;
    }
    const LetturaUtf8 letta = LeggiUtf8(byte.substr(i));
    if (letta.valida) {
      utf8 = true;
      i += letta.byte;
    } else {
      altri = true;
      ++i;
    }
  }
  return altri;
}

bool CifraAscii(char c) { return c >= '0' && c <= '9'; }

// The field without control codes that begins at `p` (its first character
// not a blank), up to its full stop: the position after that, or nullptr
// when there is none or the field comes near the 40 columns. A character
// takes at least one byte for each of its columns, so a field of fewer
// than 39 bytes was never cut; no byte of a UTF-8 sequence is a full stop.
const char* CampoRegolare(const char* p, const char* fine) {
  const char* inizio = p;
  for (; p < fine && *p != SeparatoreCampi; ++p)
    if (const auto b = static_cast<unsigned char>(*p); b < ' ' || b == 0x7F) return nullptr;
  if (p == fine || p == inizio || p - inizio >= 39) return nullptr;
  return p + 1;
}

const char* SaltaBlank(const char* p, const char* fine) {
  while (p < fine && Blank(*p)) ++p;
  return p;
}

// Whether a line of ASCII and valid UTF-8 is, beyond doubt, a person in the regular form
// "Nome. Cognome. GG/MM/AAAA." with a date that exists (anything may
// follow the date's full stop): such a line has nothing to warn about, and
// the check passes over it without splitting it. Any other line goes to
// the reader's rules; ControllaFile's tests hold the two to each other.
bool RigaRegolare(std::string_view riga) {
  const char* p = riga.data();
  const char* const fine = p + riga.size();
  p = SaltaBlank(p, fine);
  if (p == fine || *p == CarIdentNota || *p == '#' || *p == '/') return false;
  if ((p = CampoRegolare(p, fine)) == nullptr) return false;
  p = SaltaBlank(p, fine);
  if (p == fine || (p = CampoRegolare(p, fine)) == nullptr) return false;
  p = SaltaBlank(p, fine);
  if (fine - p < 11 || p[10] != SeparatoreCampi) return false;
  for (const int k : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!CifraAscii(p[k])) return false;
  for (const int k : {2, 5})
    if (CifraAscii(p[k]) || p[k] == SeparatoreCampi || p[k] < ' ' || p[k] > '~') return false;
  const auto numero = [&](int da, int n) {
    int v = 0;
    for (int k = da; k < da + n; ++k) v = v * 10 + (p[k] - '0');
    return v;
  };
  return DataGiusta(numero(0, 2), numero(3, 2), numero(6, 4));
}

void Unisci(std::string& a, std::string_view b) {
  if (b.empty()) return;
  if (!a.empty()) a += "; ";
  a += b;
}

}  // namespace

EsitoControllo ControllaFile(FileTesto& file, std::string_view nome_file, const std::string& codifica,
                             const std::function<void(std::string_view)>& scrivi) {
  EsitoControllo esito;
  // The lines where the conversion put a "?", told ahead of their reading.
  std::deque<std::uint64_t> sostituite;
  AvvisoSostituzione = [&](std::uint64_t riga) {
    if (sostituite.empty() || sostituite.back() != riga) sostituite.push_back(riga);
  };
  struct Sganciato {
    ~Sganciato() { AvvisoSostituzione = nullptr; }
  } sganciato;
  const std::string non_valido = "byte non validi in " + (codifica.empty() ? std::string("UTF-16") : codifica) +
                                 ", mostrati come ?";

  // Bytes that are not UTF-8 are code page 437 by right; they are worth a
  // warning only in a file that is UTF-8 elsewhere. Until a UTF-8 sequence
  // is met, the warnings wait, each also without that part.
  struct InAttesa {
    std::string con, senza;
  };
  std::vector<InAttesa> in_attesa;
  bool utf8 = false;
  const auto emetti = [&](const std::string& testo) {
    ++esito.avvisi;
    scrivi(testo);
  };
  const auto fine_attesa = [&](bool con) {
    for (const InAttesa& a : in_attesa)
      if (!(con ? a.con : a.senza).empty()) emetti(con ? a.con : a.senza);
    in_attesa.clear();
  };

  // The name as typed, but shown as the listing shows a name: the warnings
  // may go to a terminal.
  const std::string nome_mostrato = unicode::ComeMostrato(nome_file);
  RigaLetta riga;
  const bool veloce = !dettaglio::controllo_senza_scorciatoia;
  for (;;) {
    // A read that fails here ends the data as well, and leaves its status.
    const bool fine = file.Fine();
    if ((esito.stato = file.Stato()) != 0 || fine) break;
    const RigaInPosto letta = file.LeggiRigaInPosto();
    if ((esito.stato = file.Stato()) != 0) break;
    const std::uint64_t n = ++esito.righe;
    bool sostituita = false;
    while (!sostituite.empty() && sostituite.front() <= n) {
      sostituita |= sostituite.front() == n;
      sostituite.pop_front();
    }
    bool utf8_qui = false;
    const bool non_utf8 = letta.alti && ByteNonUtf8(letta.byte, utf8_qui);
    if (utf8_qui && !utf8) {
      utf8 = true;
      fine_attesa(true);
    }
    if (veloce && !non_utf8 && !letta.tagliata && !sostituita && RigaRegolare(letta.byte)) {
      ++esito.persone;
      continue;
    }
    riga = RigaLetta(letta.byte);
    if (PrimoCar(riga) == CarIdentNota) continue;
    ++esito.persone;

    std::string messaggio;
    std::size_t primo = 0;
    while (primo < riga.size() && Blank(riga[primo])) ++primo;
    const std::u32string_view inizio = riga.view().substr(primo);
    if (inizio.starts_with(U"#") || inizio.starts_with(U"//")) {
      messaggio = "sembra un commento, ma le note iniziano con ;";
    } else {
      TipoFrase nome, cognome, data;
      std::int16_t i = 1;
      const std::int16_t i_nome = i;
      PrelevaDaI(riga, i, nome);
      const std::int16_t i_cognome = i;
      PrelevaDaI(riga, i, cognome);
      const std::int16_t i_data = i;
      PrelevaDaI(riga, i, data);
      if (nome.empty() && cognome.empty() && data.empty()) {
        messaggio = "riga senza dati, contata come una persona senza nome né data";
      } else {
        if (data.empty()) messaggio = "meno di tre campi (Nome. Cognome. GG/MM/AAAA.)";
        else messaggio = ControllaData(data);
        if (nome.size() >= 39 && CampoTagliato(riga, i_nome, i_cognome)) Unisci(messaggio, "nome più lungo di 40 colonne, tagliato");
        if (cognome.size() >= 39 && CampoTagliato(riga, i_cognome, i_data)) Unisci(messaggio, "cognome più lungo di 40 colonne, tagliato");
      }
    }
    if (letta.tagliata) Unisci(messaggio, "riga più lunga di 255 caratteri, tagliata");
    if (sostituita) Unisci(messaggio, non_valido);

    const std::string prefisso = nome_mostrato + ":" + std::to_string(n) + ": ";
    const auto completo = [&](const std::string& m) { return m.empty() ? std::string() : prefisso + m + "\n"; };
    if (non_utf8) {
      std::string con = messaggio;
      Unisci(con, "byte non UTF-8, mostrati come caratteri del code page 437 (vedi --codifica)");
      if (!utf8) {
        in_attesa.push_back({completo(con), completo(messaggio)});
        continue;
      }
      messaggio = con;
    }
    if (messaggio.empty()) continue;
    if (!in_attesa.empty()) in_attesa.push_back({completo(messaggio), completo(messaggio)});
    else emetti(completo(messaggio));
  }
  fine_attesa(utf8);
  return esito;
}

std::string Riepilogo(const EsitoControllo& esito) {
  const auto conta = [](std::uint64_t n, const char* una, const char* piu) {
    return std::to_string(n) + " " + (n == 1 ? una : piu);
  };
  return conta(esito.righe, "riga", "righe") + ", " + conta(esito.persone, "persona", "persone") + ", " +
         conta(esito.avvisi, "avviso", "avvisi") + "\n";
}
