#include "app/check_run.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "app/report_run.h"
#include "console/descriptors.h"
#include "data/check.h"
#include "data/converting_source.h"
#include "data/data_file.h"
#include "text/unicode.h"

namespace {

// The usual code for bad input data.
constexpr int kCodiceAvvisi = 65;
constexpr int kCodiceFile = 128;
constexpr int kCodiceScrittura = 74;

int ErroreFile(int stato, std::string_view durante, std::string_view nome) {
  // The name as typed, shown as the report shows it: no control code of it
  // reaches the terminal.
  const std::string testo = "Errore #" + std::to_string(stato) + std::string(durante) + unicode::ComeMostrato(nome) +
                            "\n  Proramma abortito! <==\n";
  ScriviTutto(STDERR_FILENO, testo.data(), testo.size());
  return kCodiceFile;
}

}  // namespace

int ControllaDati() {
  // The file the report would read; one the program chose is named by its
  // whole path, so that an editor can go to FILE:LINE.
  const FileDaLeggere file = SceltaFile();
  const std::string nome = file.maiuscolo ? file.nome : file.percorso;
  FileDati.Apri(file.percorso);
  if (const int stato = FileDati.Stato(); stato != 0) return ErroreFile(stato, " durante l'apertura del file ", nome);

  std::string uscita;
  bool scritta = true;
  const auto svuota = [&] {
    if (!uscita.empty()) scritta = ScriviTutto(STDOUT_FILENO, uscita.data(), uscita.size()) && scritta;
    uscita.clear();
  };
  const EsitoControllo esito = ControllaFile(FileDati, nome, CodificaDati, [&](std::string_view riga) {
    uscita += riga;
    if (uscita.size() >= 64 * 1024) svuota();
  });
  svuota();
  if (esito.stato != 0) return ErroreFile(esito.stato, " durante la lettura dal file ", nome);
  uscita = Riepilogo(esito);
  svuota();
  if (!scritta) return kCodiceScrittura;
  return esito.avvisi > 0 ? kCodiceAvvisi : 0;
}
