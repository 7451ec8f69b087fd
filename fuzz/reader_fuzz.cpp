// The record reader over arbitrary bytes, through the real file layer
// (FileTesto over a byte source in memory, handing the bytes out a few at a
// time so that every line end and Ctrl-Z also falls on a read boundary),
// against a plain character-by-character reading of the birthday file's
// rules (the shared one of testing/reference_reader.h where the tree has
// it). The first byte of an input is the size of each read (0: all at
// once); the rest is the file.
//
// The file is read as the report run reads it: while not at the end of the
// data, the next person; then opened again at its first line and read once
// more, which must give the same records.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_file.h"
#include "data/integer.h"
#include "data/reader.h"
#include "data/types.h"
#include "fuzz/check.h"
#include "testing/memory_source.h"
#if __has_include("testing/reference_reader.h")
#include "testing/reference_reader.h"
#endif

namespace {

#if __has_include("testing/reference_reader.h")

std::vector<TipoPersona> Riferimento(std::string_view file) { return PersoneDiRiferimento(file); }

#else

constexpr char kCR = 13, kLF = 10, kCtrlZ = 26, kBlank = ' ';

// The first non-blank character of the line, looking at its last one too.
char PrimoNonBianco(const std::string& s) {
  for (const char c : s)
    if (c != kBlank) return c;
  return kBlank;
}

// The field scan: positions are 1-based, and both loops stop before the
// line's last position L, which never belongs to a field.
std::string Campo(const std::string& s, int& i) {
  const int l = static_cast<int>(s.size());
  std::string campo;
  while (i < l && s[i - 1] == kBlank) ++i;
  if (i >= l) return campo;
  campo += s[i - 1];
  ++i;
  while (i < l) {
    const char c = s[i - 1];
    ++i;
    if (c == '.') break;
    campo += c;
  }
  return campo.substr(0, 40);
}

// Characters da..a of the date (1-based, cut at its end) as a number, or 0.
// The number conversion has its own fuzz target against its own reference.
std::int32_t Parte(const std::string& d, std::size_t da, std::size_t a) {
  std::string parte;
  for (std::size_t k = da; k <= a && k <= d.size(); ++k) parte += d[k - 1];
  return ConvertiIntero(parte).valore;
}

TipoPersona Persona(const std::string& riga) {
  int i = 1;
  TipoPersona p;
  p.Nome.Assegna(Campo(riga, i));
  p.Cognome.Assegna(Campo(riga, i));
  const std::string data = Campo(riga, i);
  p.DataNas.Giorno = static_cast<TipoGiorno>(Parte(data, 1, 2) & 0xFF);
  p.DataNas.Mese = static_cast<TipoMese>(Parte(data, 4, 5) & 0xFF);
  p.DataNas.Anno = static_cast<std::uint16_t>(Parte(data, 7, data.size()) & 0xFFFF);
  return p;
}

// Lines end at a CR, an LF right after it belonging to the line end; the
// data ends at the first Ctrl-Z or the end of the bytes; a line keeps its
// first 255 characters; a line whose first non-blank character is ";" is a
// note.
std::vector<TipoPersona> Riferimento(std::string_view file) {
  std::vector<TipoPersona> persone;
  std::size_t k = 0;
  const auto fine_dati = [&] { return k == file.size() || file[k] == kCtrlZ; };
  while (!fine_dati()) {
    std::string riga;
    while (!fine_dati() && file[k] != kCR) {
      if (riga.size() < 255) riga += file[k];
      ++k;
    }
    if (!fine_dati()) {  // the CR
      ++k;
      if (k < file.size() && file[k] == kLF) ++k;
    }
    if (PrimoNonBianco(riga) != ';') persone.push_back(Persona(riga));
  }
  return persone;
}

#endif

std::vector<TipoPersona> Leggi(std::size_t massimo) {
  std::vector<TipoPersona> persone;
  while (!FineDati()) {
    TipoPersona p;
    p.Nome.Assegna("invariato");
    p.DataNas = {99, 99, 9999};
    const TipoPersona prima = p;
    bool trovata = false;
    PrelevaPersona(p, trovata);
    if (!trovata) {
      FUZZ_CHECK(p == prima, "no record, yet the record changed");
      FUZZ_CHECK(FineDati(), "no record, yet not at the end");
      break;
    }
    persone.push_back(p);
    FUZZ_CHECK(persone.size() <= massimo, "more records than lines");
  }
  return persone;
}

void Confronta(const std::vector<TipoPersona>& letti, const std::vector<TipoPersona>& attesi, const char* come) {
  FUZZ_CHECK(letti.size() == attesi.size(), "%s: %zu records, expected %zu", come, letti.size(), attesi.size());
  for (std::size_t i = 0; i < letti.size(); ++i) {
    const TipoPersona& a = letti[i];
    const TipoPersona& b = attesi[i];
    FUZZ_CHECK(a == b, "%s: record %zu is [%.*s][%.*s] %d/%d/%d, expected [%.*s][%.*s] %d/%d/%d", come, i,
               static_cast<int>(a.Nome.size()), a.Nome.begin(), static_cast<int>(a.Cognome.size()), a.Cognome.begin(),
               a.DataNas.Giorno, a.DataNas.Mese, a.DataNas.Anno, static_cast<int>(b.Nome.size()), b.Nome.begin(),
               static_cast<int>(b.Cognome.size()), b.Cognome.begin(), b.DataNas.Giorno, b.DataNas.Mese,
               b.DataNas.Anno);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  if (n == 0) return 0;
  const std::size_t per_lettura = dati[0] == 0 ? n : dati[0];
  const std::string file(reinterpret_cast<const char*>(dati) + 1, n - 1);
  const std::vector<TipoPersona> attesi = Riferimento(file);

  FileDati.Apri(std::make_unique<SorgenteProva>(file, per_lettura));
  FUZZ_CHECK(FileDati.Stato() == 0, "open failed");
  Confronta(Leggi(file.size() + 1), attesi, "first reading");
  FileDati.Riapri();
  FUZZ_CHECK(FileDati.Stato() == 0, "reopening failed");
  Confronta(Leggi(file.size() + 1), attesi, "opened again");
  return 0;
}
