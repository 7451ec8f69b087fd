// The file check over arbitrary bytes, through the real conversion and file
// layer: its shortcut for regular lines against the reader's rules for
// every line, its count of persons against the records of the reader that
// states the rules, and a converted file read a few bytes at a time against
// the same file read at once. The first byte of an input is the size of
// each read (0: all at once), the second picks the character set (none,
// which reads UTF-16 after its byte order mark; CP1252; UTF-16LE); the rest
// is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/check.h"
#include "data/converting_source.h"
#include "data/data_file.h"
#include "data/reader.h"
#include "fuzz/check.h"
#include "testing/memory_source.h"
#include "testing/reader_records.h"

namespace {

struct Esito {
  std::string uscita;
  EsitoControllo controllo;
};

void Apri(const std::string& file, const std::string& codifica, std::size_t per_lettura) {
  FileDati.Apri(SorgenteDati(std::make_unique<SorgenteProva>(file, per_lettura), codifica));
}

Esito Controlla(const std::string& file, const std::string& codifica, std::size_t per_lettura, bool scorciatoia) {
  dettaglio::controllo_senza_scorciatoia = !scorciatoia;
  Apri(file, codifica, per_lettura);
  Esito e;
  e.controllo = ControllaFile(FileDati, "f", codifica, [&](std::string_view riga) { e.uscita += riga; });
  dettaglio::controllo_senza_scorciatoia = false;
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  if (n < 2) return 0;
  const std::size_t per_lettura = dati[0] == 0 ? std::size_t{1} << 20 : dati[0];
  const char* const codifiche[] = {"", "CP1252", "UTF-16LE"};
  const std::string codifica = codifiche[dati[1] % 3];
  const std::string file(reinterpret_cast<const char*>(dati) + 2, n - 2);

  const Esito regole = Controlla(file, codifica, per_lettura, false);
  const Esito veloce = Controlla(file, codifica, per_lettura, true);
  FUZZ_CHECK(veloce.uscita == regole.uscita, "the shortcut:\n%s\nthe rules:\n%s", veloce.uscita.c_str(),
             regole.uscita.c_str());
  FUZZ_CHECK(veloce.controllo.persone == regole.controllo.persone, "persons differ");
  FUZZ_CHECK(regole.controllo.stato == 0, "a read failed");

  Apri(file, codifica, per_lettura);
  const std::vector<TipoPersona> persone = RecordDelMese(0, true);
  FUZZ_CHECK(persone.size() == regole.controllo.persone, "the check counts %zu persons, the reader %zu",
             static_cast<std::size_t>(regole.controllo.persone), persone.size());

  Apri(file, codifica, per_lettura);
  const std::vector<std::string> a_pezzi = RigheDelFile(FileDati, true);
  Apri(file, codifica, std::size_t{1} << 20);
  FUZZ_CHECK(a_pezzi == RigheDelFile(FileDati, true), "the lines depend on the size of the reads");
  FUZZ_CHECK(a_pezzi.size() == regole.controllo.righe, "the check counts another number of lines");
  return 0;
}
