/*
 * Turns the leading "--" arguments of the command line into a settled request, and holds the usage
 * text. LeggiOpzioni first finds where the leading options end, then lets getopt_long scan just
 * that part; small readers check each value, and the first bad one ends the scan with a message
 * built by Errore. The option table drives getopt_long and also the helpers that look for a
 * missing value or an ambiguous beginning, so all of them follow the same names. The result tells
 * the caller what to do next and the index of the first plain argument. The scan works through
 * getopt's global variables, so two calls must not overlap.
 */
#include "app/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "app/month_argument.h"
#include "data/converting_source.h"

namespace {

// Codes start at 1 because getopt_long leaves optopt at 0 for an unknown or ambiguous name, and
// the default branch of LeggiOpzioni tells the cases apart by that. They must also stay clear of
// the character codes of ':' and '?', which getopt_long returns for errors.
enum : int { kGiorni = 1, kEta, kData, kFormato, kAiutoOpz, kVersioneOpz, kCodifica, kControlla };

// The null flag pointers make getopt_long return the code in the last column. The row of nulls
// ends the table for getopt_long and for the loops below, so new options go above it.
const option kOpzioni[] = {
    {"giorni", required_argument, nullptr, kGiorni},
    {"eta", no_argument, nullptr, kEta},
    {"data", required_argument, nullptr, kData},
    {"formato", required_argument, nullptr, kFormato},
    {"help", no_argument, nullptr, kAiutoOpz},
    {"version", no_argument, nullptr, kVersioneOpz},
    {"codifica", required_argument, nullptr, kCodifica},
    {"controlla", no_argument, nullptr, kControlla},
    {nullptr, 0, nullptr, 0},
};

// Begins with a space because it is appended straight to a message. The messages that already
// spell out the accepted values do without it.
constexpr std::string_view kVediAiuto = " (festiva4 --help elenca le opzioni)";

// The bare "--" passes this test too, so the loop that must stop there checks for it separately.
bool Opzione(std::string_view a) { return a.size() >= 2 && a.substr(0, 2) == "--"; }

// Whether "--name", written without "=", takes the next argument as its
// value: the name, or a prefix of it that getopt_long would accept, is an
// option with a required value.
bool PrendeIlSeguente(std::string_view a) {
  // With "=", as in "--giorni=7", the value is in the same argument and the next one must not be
  // swallowed.
  if (a.find('=') != std::string_view::npos) return false;
  // Needs an argument that has already passed Opzione, or there might be no two characters to
  // skip.
  const std::string_view nome = a.substr(2);
  if (nome.empty()) return false;
  // The first match is enough: "--gio" finds giorni and answers true. An ambiguous "--co" stops at
  // codifica, but the answer does not matter there, as getopt_long then refuses the option anyway.
  for (const option* o = kOpzioni; o->name != nullptr; ++o)
    if (std::string_view(o->name).substr(0, nome.size()) == nome) return o->has_arg == required_argument;
  return false;
}

// On failure `giorni` may already hold a number out of range, such as 400, so the caller must drop
// it, as LeggiOpzioni does by returning an error.
bool LeggiGiorni(std::string_view testo, int& giorni) {
  const char* fine = testo.data() + testo.size();
  const auto [dove, errore] = std::from_chars(testo.data(), fine, giorni);
  // from_chars stops at the first character that is no digit, so "12x" is caught by `dove` falling
  // short of the end, and a number too big for int by `errore`. It accepts a minus by itself,
  // hence the test on signs.
  return !testo.empty() && testo.front() != '-' && testo.front() != '+' && errore == std::errc() && dove == fine &&
         giorni >= 1 && giorni <= kMassimoGiorni;
}

// The match is exact, lower case only, and a refused text leaves `formato` as it was.
bool LeggiFormato(std::string_view testo, Formato& formato) {
  if (testo == "tsv") formato = Formato::kTsv;
  else if (testo == "ics") formato = Formato::kIcs;
  else return false;
  return true;
}

// What the option whose value is missing wants.
std::string ValoreVoluto(int opzione) {
  switch (opzione) {
    case kData: return "una data, GG/MM/AAAA";
    case kFormato: return "un formato, tsv o ics";
    case kCodifica: return "il nome di una codifica, come CP1252";
    // Stands for kGiorni, the one remaining option with a required value; another such option
    // needs a case of its own.
    default: return "un numero di giorni, da 1 a " + std::to_string(kMassimoGiorni);
  }
}

// The options whose names begin with what `scritto` ("--name" or
// "--name=value") gives as a name, in the table's order; none for an empty
// name.
std::vector<std::string_view> OpzioniCheIniziano(std::string_view scritto) {
  // Without "=" find gives npos, and the huge count left after the subtraction is cut by substr to
  // the end of the text. "--co=x" and "--co" both give "co".
  const std::string_view nome = scritto.substr(2, scritto.find('=') - 2);
  std::vector<std::string_view> trovate;
  if (nome.empty()) return trovate;
  for (const option* o = kOpzioni; o->name != nullptr; ++o)
    if (std::string_view(o->name).starts_with(nome)) trovate.emplace_back(o->name);
  return trovate;
}

// Starts from a new result, so nothing read before the error reaches the caller.
EsitoOpzioni Errore(std::string messaggio) {
  EsitoOpzioni e;
  e.tipo = EsitoOpzioni::kErrore;
  e.messaggio = "festiva4: " + std::move(messaggio) + "\n";
  return e;
}

}  // namespace

std::optional<DataSistema> DataDaTesto(std::string_view testo) {
  // The length comes first: it makes the fixed positions below valid to read.
  if (testo.size() != 10 || testo[2] != '/' || testo[5] != '/') return std::nullopt;
  int parti[3] = {};
  const std::string_view pezzi[3] = {testo.substr(0, 2), testo.substr(3, 2), testo.substr(6, 4)};
  for (int i = 0; i < 3; ++i)
    for (const char c : pezzi[i]) {
      // Signs and spaces are refused here as well, so "+1/04/1980" is no date.
      if (c < '0' || c > '9') return std::nullopt;
      parti[i] = parti[i] * 10 + (c - '0');
    }
  const int giorno = parti[0], mese = parti[1], anno = parti[2];
  if (anno < 1 || mese < 1 || mese > 12 || giorno < 1) return std::nullopt;
  static constexpr int kGiorniMese[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
  // The month is known to be 1 to 12 by now, so the index is in range. 29/02/2000 passes (28 + 1,
  // as 2000 divides by 400), while 29/02/1900 does not.
  if (giorno > kGiorniMese[mese - 1] + (mese == 2 && bisestile ? 1 : 0)) return std::nullopt;
  // Four digits give at most 9999, so no cast loses anything.
  return DataSistema{static_cast<std::uint16_t>(anno), static_cast<std::uint8_t>(mese), static_cast<std::uint8_t>(giorno)};
}

EsitoOpzioni LeggiOpzioni(int argc, const char* const* argv) {
  // The reflex of many users: "-h" alone asks for the help, as a month or a
  // file name of two characters it would only be the wrong start.
  if (argc == 2 && std::string_view(argv[1]) == "-h") {
    EsitoOpzioni aiuto;
    aiuto.tipo = EsitoOpzioni::kAiuto;
    return aiuto;
  }
  // The leading part: options, and the value of one that takes the next
  // argument. getopt_long reads no further, so later arguments keep the
  // start-up check's rules whatever they look like.
  int fine = 1;
  // For "--giorni 7 --eta APRILE.FST", `fine` goes from 1 to 3 to 4, the index of the file. A last
  // "--giorni" with no value stays inside the part, so that getopt_long reports it.
  while (fine < argc && Opzione(argv[fine]) && std::string_view(argv[fine]) != "--") {
    if (PrendeIlSeguente(argv[fine]) && fine + 1 < argc) ++fine;
    ++fine;
  }
  // getopt_long wants an array of non-const pointers; the "+" below keeps it from reordering them.
  // The closing null is what an argv ends with.
  std::vector<char*> parte;
  for (int i = 0; i < fine; ++i) parte.push_back(const_cast<char*>(argv[i]));
  parte.push_back(nullptr);

  EsitoOpzioni esito;
  opterr = 0;  // the messages are the program's own
  optind = 0;  // a fresh scan every call
  // "+" stops the scan at the first plain argument; ":" makes a missing value come back as ':'
  // instead of '?'.
  for (int c; (c = getopt_long(fine, parte.data(), "+:", kOpzioni, nullptr)) != -1;) {
    // The last argument consumed. In the error branches that use it, it is the option as typed;
    // after "--giorni 7" it would be "7", but that case does not read it.
    const std::string scritto = parte[static_cast<std::size_t>(optind - 1)];
    switch (c) {
      case kGiorni:
        if (!LeggiGiorni(optarg, esito.opzioni.giorni))
          return Errore("--giorni " + std::string(optarg) + ": il numero di giorni va da 1 a " +
                        std::to_string(kMassimoGiorni));
        break;
      case kEta: esito.opzioni.eta = true; break;
      case kData:
        esito.opzioni.data = DataDaTesto(optarg);
        if (!esito.opzioni.data)
          return Errore("--data " + std::string(optarg) + ": la data va scritta GG/MM/AAAA e deve esistere");
        break;
      case kFormato:
        if (!LeggiFormato(optarg, esito.opzioni.formato))
          return Errore("--formato " + std::string(optarg) + ": i formati sono tsv e ics");
        break;
      case kCodifica:
        if (!CodificaNota(optarg)) return Errore("--codifica " + std::string(optarg) + ": codifica sconosciuta" +
                                                 std::string(kVediAiuto));
        esito.codifica = optarg;
        break;
      case kControlla: esito.controlla = true; break;
      // Help and version answer at once: "--help --giorni 0" shows the help, while "--giorni 0
      // --help" is an error, since the first one met decides.
      case kAiutoOpz: esito.tipo = EsitoOpzioni::kAiuto; return esito;
      case kVersioneOpz: esito.tipo = EsitoOpzioni::kVersione; return esito;
      case ':': return Errore("l'opzione " + scritto + " vuole " + ValoreVoluto(optopt));
      default:
        // A nonzero optopt here is a known option that was given a value it does not take, such as
        // "--eta=3"; the message names only the part before "=".
        if (optopt != 0) return Errore("l'opzione " + scritto.substr(0, scritto.find('=')) + " non vuole un valore" +
                                       std::string(kVediAiuto));
        // getopt_long tells an unknown name from a beginning that several
        // names share in no other way.
        if (const std::vector<std::string_view> possibili = OpzioniCheIniziano(scritto); possibili.size() > 1) {
          std::string elenco;
          // Two names read "--codifica o --controlla"; with three or more, commas come before the
          // final "o".
          for (std::size_t k = 0; k < possibili.size(); ++k)
            elenco += (k == 0 ? "--" : k + 1 == possibili.size() ? " o --" : ", --") + std::string(possibili[k]);
          return Errore("l'opzione " + scritto.substr(0, scritto.find('=')) + " è ambigua: può essere " + elenco +
                        std::string(kVediAiuto));
        }
        return Errore("opzione sconosciuta " + scritto + std::string(kVediAiuto));
    }
  }
  esito.primo = fine;
  // Only this one separator is skipped, so after it a file name may itself begin with "--".
  if (fine < argc && std::string_view(argv[fine]) == "--") ++esito.primo;

  if (esito.opzioni.giorni > 0) {
    // The days ahead replace the month: a month argument has no place.
    const int semplici = argc - esito.primo;
    // One plain argument must be longer than a month can be, so "--giorni 7 4" is refused and
    // "--giorni 7 APRILE.FST" accepted. Two are refused whatever they are, as the second could
    // only be the month.
    if (semplici >= 2 || (semplici == 1 && std::string_view(argv[esito.primo]).size() <= kLunghezzaMaxMese))
      return Errore("con --giorni non si indica il mese, solo il file");
  }
  return esito;
}

const std::string& TestoUso() {
  // Built at the first call and kept, so the returned reference stays good for later use. The text
  // is written by hand: a change to the option table, the limit on days or the exit codes must be
  // repeated here.
  static const std::string testo =
      "Uso: festiva4 [OPZIONI] [FILE] [MESE]\n"
      "\n"
      "Elenca i compleanni di un mese, letti da un file di testo, su uno schermo\n"
      "di 80x25 caratteri a colori, in ordine di giorno, 13 persone per pagina.\n"
      "Chi compie gli anni oggi lampeggia ed è annunciato da tre note.\n"
      "\n"
      "  FILE         il file dei compleanni: una persona per riga,\n"
      "               \"Nome. Cognome. GG/MM/AAAA.\"; le righe che iniziano con ;\n"
      "               sono note. Se omesso: DEFAULT.FST nella cartella corrente,\n"
      "               altrimenti $XDG_DATA_HOME/festiva4/DEFAULT.FST\n"
      "               (~/.local/share/festiva4/DEFAULT.FST se la variabile manca).\n"
      "               Un argomento di 1 o 2 caratteri non è mai il file.\n"
      "  MESE         da 1 a 12, oppure 0 per tutte le persone del file, per mese\n"
      "               e giorno. Se omesso: il mese di oggi. Anche esadecimale ($C).\n"
      "\n"
      "Opzioni, prima del file e del mese:\n"
      "  --giorni N   chi compie gli anni oggi o nei prossimi N-1 giorni (N da 1 a\n"
      "               366), in ordine di data anche oltre la fine del mese e\n"
      "               dell'anno; non si indica il mese\n"
      "  --eta        l'età che ogni persona compie, dalla colonna 72\n"
      "  --data GG/MM/AAAA\n"
      "               come se oggi fosse quel giorno: il mese, chi lampeggia,\n"
      "               \"(oggi)\", --giorni ed --eta\n"
      "  --formato tsv\n"
      "               al posto dell'elenco, una riga per persona, campi separati\n"
      "               da tabulazioni: data del compleanno (AAAA-MM-GG), giorni\n"
      "               che mancano, nome, cognome, anno di nascita, età; prima\n"
      "               una riga coi nomi dei campi, niente se non c'è nessuno\n"
      "  --formato ics\n"
      "               un calendario iCalendar (RFC 5545) da importare: un evento\n"
      "               annuale di un giorno per persona\n"
      "  --codifica NOME  il file è nella codifica NOME (CP1252, ISO-8859-1,\n"
      "               ISO-8859-2, CP850... ogni nome noto a iconv); senza,\n"
      "               UTF-8, o UTF-16 se il file inizia col suo BOM, e ogni altro\n"
      "               byte un carattere del code page 437. Byte non validi: ?\n"
      "  --controlla  non elenca: scrive le righe del file che l'elenco non\n"
      "               mostrerebbe come sembrano (FILE:RIGA: motivo), poi\n"
      "               \"N righe, M persone, K avvisi\"; uscita 0, 65 con avvisi\n"
      "  -h, --help   questo aiuto (-h solo come unico argomento)\n"
      "  --version    la versione\n"
      "  --           fine delle opzioni\n"
      "\n"
      "Tasti: nell'elenco Esc o q lo termina, ogni altro tasto gira la pagina.\n"
      "Se il programma è avviato male scrive un aiuto, un carattere alla volta:\n"
      "Esc lo termina, S toglie o rimette il suono, spazio lo accelera, P lo\n"
      "ferma e lo riprende.\n"
      "\n"
      "Se l'uscita non è un terminale (una pipe, un file) o TERM è dumb,\n"
      "l'elenco è scritto una volta come testo, senza pause; oggi è segnato\n"
      "\"(oggi)\"; i messaggi di errore vanno sullo standard error.\n"
      "\n"
      "Codici di uscita:\n"
      "  0    elenco completo          1    avvio errato (aiuto e motivo)\n"
      "  2    opzione errata           65   --controlla: avvisi sul file\n"
      "  69   --formato ics senza la libreria libical\n"
      "  74   elenco non scritto tutto (disco pieno)\n"
      "  128  file non aperto o letto  129  terminale chiuso, o tasti finiti\n"
      "  203  memoria esaurita         255  Ctrl-C\n"
      "\n"
      "Documentazione: man festiva4, e FESTIVA4.DOC in share/doc/festiva4/\n"
      "sotto la cartella d'installazione (/usr/local, o /usr col pacchetto).\n";
  return testo;
}
