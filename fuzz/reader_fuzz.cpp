// The program's reader over arbitrary bytes, through the real file layer
// (FileTesto over a byte source in memory, handing the bytes out a few at a
// time so that every line end and Ctrl-Z also falls on a read boundary),
// against the reader that states the rules a character at a time
// (PrelevaPersonaPiana): every line end, Ctrl-Z, tabs, UTF-8 decoding. The
// first byte of an input is the size of each read (0: all at once); the
// rest is the file.
//
// The file is read as the report run reads it: while not at the end of the
// data, the next person; then opened again at its first line and read once
// more, which must give the same records; then once more as the report of
// one month (from the size byte) reads it, the person handed in kept from
// record to record: a record of another month must change its date only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_file.h"
#include "data/reader.h"
#include "data/types.h"
#include "fuzz/check.h"
#include "testing/memory_source.h"
#include "testing/reader_records.h"

namespace {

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

// A record readably, every byte that is not plain ASCII in hex.
std::string Descrivi(const TipoPersona& p) {
  std::string out;
  for (const std::string_view campo : {p.Nome.view(), p.Cognome.view()}) {
    out += '[';
    for (const char c : campo) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 32 && b < 127 && c != '\\') {
        out += c;
      } else {
        const char cifre[] = "0123456789ABCDEF";
        out += {'\\', 'x', cifre[b >> 4], cifre[b & 15]};
      }
    }
    out += "] ";
  }
  out += std::to_string(p.DataNas.Giorno) + '/' + std::to_string(p.DataNas.Mese) + '/' + std::to_string(p.DataNas.Anno);
  return out;
}

void Confronta(const std::vector<TipoPersona>& letti, const std::vector<TipoPersona>& attesi, const char* come) {
  FUZZ_CHECK(letti.size() == attesi.size(), "%s: %zu records, expected %zu", come, letti.size(), attesi.size());
  for (std::size_t i = 0; i < letti.size(); ++i)
    FUZZ_CHECK(letti[i] == attesi[i], "%s: record %zu is %s, expected %s", come, i, Descrivi(letti[i]).c_str(),
               Descrivi(attesi[i]).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  if (n == 0) return 0;
  const std::size_t per_lettura = dati[0] == 0 ? n : dati[0];
  const std::string file(reinterpret_cast<const char*>(dati) + 1, n - 1);
  FileDati.Apri(std::make_unique<SorgenteProva>(file, per_lettura));
  const std::vector<TipoPersona> attesi = RecordDelMese(0, true);

  FileDati.Apri(std::make_unique<SorgenteProva>(file, per_lettura));
  FUZZ_CHECK(FileDati.Stato() == 0, "open failed");
  Confronta(Leggi(file.size() + 1), attesi, "first reading");
  FileDati.Riapri();
  FUZZ_CHECK(FileDati.Stato() == 0, "reopening failed");
  Confronta(Leggi(file.size() + 1), attesi, "opened again");

  const auto mese = static_cast<TipoMese>(dati[0] % 13);
  FileDati.Riapri();
  const std::vector<TipoPersona> del_mese = RecordDelMese(mese, true);
  FileDati.Riapri();
  Confronta(RecordDelMese(mese, false), del_mese, "one month's report");
  return 0;
}
