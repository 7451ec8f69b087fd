// The options on the real binary in a pseudo-terminal: --help, --version and
// a wrong option are answered at once, with no contact with the terminal
// (no mode, no query, nothing drawn); TERM=dumb gets the plain listing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "testing/temp_dir.h"
#include "testing/vterm_rig.h"

namespace {

struct Risposta {
  EsitoProcesso esito;
  std::string uscita, errori;
};

std::string Contenuto(const std::string& nome) {
  std::ifstream f(nome, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class OpzioniNelTerminale : public ::testing::Test {
 protected:
  void SetUp() override { cartella_.Entra(); }

  // Standard output and error to files; the keyboard is the terminal, on
  // which a line was typed before the start, and which must be left alone.
  Risposta Esegui(const std::vector<std::string>& argomenti) {
    VtermRig rig;
    rig.Invia("tasti\r");
    const std::string uscita = (cartella_() / "uscita").string(), errori = (cartella_() / "errori").string();
    const int fd_uscita = open(uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int fd_errori = open(errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    rig.Redirigi(-1, fd_uscita, fd_errori);
    rig.Avvia(FESTIVA_BINARY, argomenti, {}, cartella_().string());
    close(fd_uscita);
    close(fd_errori);
    Risposta r;
    r.esito = rig.AttendiFine();
    EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
    EXPECT_EQ(rig.NonLetto(), "tasti\n") << "a key was read";
    // The terminal shows its echo and nothing else.
    const Schermata s = rig.Fotografia();
    for (int riga = 1; riga <= s.righe; ++riga) EXPECT_EQ(s.Riga(riga), riga == 1 ? "tasti" : "") << riga;
    EXPECT_EQ(s.cursore_riga, 2);
    EXPECT_EQ(s.cursore_colonna, 1);
    r.uscita = Contenuto(uscita);
    r.errori = Contenuto(errori);
    return r;
  }

  // A run's exit code and everything it wrote, compared with what is due.
  struct Caso {
    std::vector<std::string> argomenti;
    int codice;
    std::string uscita, errori;
  };
  void Risponde(const Caso& caso) {
    SCOPED_TRACE(::testing::PrintToString(caso.argomenti));
    const Risposta r = Esegui(caso.argomenti);
    ASSERT_TRUE(r.esito.finito);
    EXPECT_EQ(r.esito.codice, caso.codice);
    EXPECT_EQ(r.uscita, caso.uscita);
    EXPECT_EQ(r.errori, caso.errori);
  }

  CartellaTemporanea cartella_;
};

TEST_F(OpzioniNelTerminale, HelpVersionAndAWrongOptionAnswerAtOnce) {
  const Caso casi[] = {
      {{"--help"}, 0, TestoUso(), ""},
      {{"--help", "a", "b", "c"}, 0, TestoUso(), ""},
      {{"-h"}, 0, TestoUso(), ""},
      {{"--data", "31/02/2027"}, kCodiceUso, "",
       "festiva4: --data 31/02/2027: la data va scritta GG/MM/AAAA e deve esistere\n"},
      {{"--formato", "pdf", "tebro.fst"}, kCodiceUso, "", "festiva4: --formato pdf: i formati sono tsv e ics\n"},
      {{"--version"}, 0, "festiva4 4.0\n", ""},
      {{"--colori"}, kCodiceUso, "", "festiva4: opzione sconosciuta --colori (festiva4 --help elenca le opzioni)\n"},
      {{"--c", "tebro.fst"}, kCodiceUso, "",
       "festiva4: l'opzione --c è ambigua: può essere --codifica o --controlla (festiva4 --help elenca le opzioni)\n"},
      {{"--giorni", "0"}, kCodiceUso, "", "festiva4: --giorni 0: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "367"}, kCodiceUso, "", "festiva4: --giorni 367: il numero di giorni va da 1 a 366\n"},
      {{"--giorni=x", "tebro.fst"}, kCodiceUso, "", "festiva4: --giorni x: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "7", "4"}, kCodiceUso, "", "festiva4: con --giorni non si indica il mese, solo il file\n"},
      {{"--codifica", "NESSUNA", "tebro.fst"}, kCodiceUso, "",
       "festiva4: --codifica NESSUNA: codifica sconosciuta (festiva4 --help elenca le opzioni)\n"},
      {{"--codifica="}, kCodiceUso, "", "festiva4: --codifica : codifica sconosciuta (festiva4 --help elenca le opzioni)\n"},
      {{"--codifica"}, kCodiceUso, "", "festiva4: l'opzione --codifica vuole il nome di una codifica, come CP1252\n"},
  };
  for (const Caso& caso : casi) Risponde(caso);
  // The usage text names what a user needs, in the program's language.
  for (const char* parte : {"Uso: festiva4 [OPZIONI] [FILE] [MESE]", "--giorni N", "--eta", "--codifica NOME",
                            "--controlla", "Codici di uscita", "FESTIVA4.DOC", "man festiva4", "Esc", "-h, --help",
                            "--data GG/MM/AAAA", "--formato tsv", "--formato ics", "XDG_DATA_HOME"})
    EXPECT_NE(TestoUso().find(parte), std::string::npos) << parte;
}

// The check writes its lines and its count on standard output, and its
// exit code says whether there was a warning; the terminal stays untouched.
TEST_F(OpzioniNelTerminale, TheCheckAnswersWithItsLinesItsCountAndItsCode) {
  std::ofstream("buono.fst", std::ios::binary) << "; nota\r\nAnna. Rossi. 01/02/1970.\r\n";
  std::ofstream("cattivo.fst", std::ios::binary) << "Anna. Rossi. 31/02/1970.\r\n# nota\r\n";
  mkdir("cartella", 0755);
  std::ofstream("latino.fst", std::ios::binary) << "J\xFCrgen. Gr\xF6\xDFmann. 01/02/1970.\r\nA\x81. B. 01/02/1970.\r\n";
  const Caso casi[] = {
      {{"--controlla", "buono.fst"}, 0, "2 righe, 1 persona, 0 avvisi\n", ""},
      {{"--controlla", "buono.fst", "5"}, 0, "2 righe, 1 persona, 0 avvisi\n", ""},
      {{"--controlla", "cattivo.fst"}, 65,
       "cattivo.fst:1: giorno inesistente nella data \"31/02/1970\"\n"
       "cattivo.fst:2: sembra un commento, ma le note iniziano con ;\n"
       "2 righe, 2 persone, 2 avvisi\n",
       ""},
      {{"--codifica=CP1252", "--controlla", "latino.fst"}, 65,
       "latino.fst:2: byte non validi in CP1252, mostrati come ?\n2 righe, 2 persone, 1 avviso\n", ""},
      {{"--controlla", "manca.fst"}, 128, "",
       "Errore #2 durante l'apertura del file manca.fst\n  Proramma abortito! <==\n"},
      {{"--controlla", "cartella"}, 128, "",
       "Errore #21 durante la lettura dal file cartella\n  Proramma abortito! <==\n"},
      {{"--controlla", "a\x1B]2;X\x07.fst"}, 128, "",
       "Errore #2 durante l'apertura del file a\u2190]2;X\u2022.fst\n  Proramma abortito! <==\n"},
  };
  for (const Caso& caso : casi) Risponde(caso);
}

// On a terminal the check is a command like any other: its lines and count
// as they are, and Ctrl-C ends it even while it waits for a file.
TEST_F(OpzioniNelTerminale, OnATerminalTheCheckWritesItsLinesAndCtrlCEndsIt) {
  std::ofstream("cattivo.fst", std::ios::binary) << "Anna. Rossi. 31/02/1970.\r\n";
  {
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"--controlla", "cattivo.fst"}, {}, cartella_().string());
    const EsitoProcesso esito = rig.AttendiFine();
    ASSERT_TRUE(esito.finito);
    EXPECT_EQ(esito.codice, 65);
    EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
    const Schermata s = rig.Fotografia();
    EXPECT_EQ(s.Riga(1), "cattivo.fst:1: giorno inesistente nella data \"31/02/1970\"");
    EXPECT_EQ(s.Riga(2), "1 riga, 1 persona, 1 avviso");
  }
  ASSERT_EQ(mkfifo("tubo.fst", 0644), 0);
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {"--controlla", "tubo.fst"}, {}, cartella_().string());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  rig.Invia("\x03");
  const EsitoProcesso esito = rig.AttendiFine();
  ASSERT_TRUE(esito.finito);
  EXPECT_EQ(esito.segnale, SIGINT);
  EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
}

// What the listing shows of a file in another character set, and of one
// saved as UTF-16 with what it cannot say: one "?" where it stood.
TEST_F(OpzioniNelTerminale, OtherCharacterSetsAreListedAsTheirText) {
  std::ofstream("latino.fst", std::ios::binary) << "J\xFCrgen. Gr\xF6\xDFmann. 01/02/1970.\r\n";
  std::ofstream("polacco.fst", std::ios::binary) << "\xA3ukasz. \xAF\xF3\xB3\xE6. 01/02/1970.\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char16_t u : std::u16string(u"Λέων. Ne\xD800. 01/02/1970.\r\n")) {
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  std::ofstream("unicode.fst", std::ios::binary) << utf16;
  struct Caso {
    std::vector<std::string> argomenti;
    std::string riga;
  };
  const Caso casi[] = {
      {{"--codifica", "CP1252", "latino.fst", "2"}, "            Jürgen              Größmann             1 Febbraio  1970\n"},
      {{"--codifica=ISO-8859-2", "polacco.fst", "2"}, "            Łukasz              Żółć                 1 Febbraio  1970\n"},
      {{"unicode.fst", "2"}, "            Λέων                Ne?                  1 Febbraio  1970\n"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(::testing::PrintToString(caso.argomenti));
    const Risposta r = Esegui(caso.argomenti);
    ASSERT_TRUE(r.esito.finito);
    EXPECT_EQ(r.esito.codice, 0);
    EXPECT_NE(r.uscita.find(caso.riga), std::string::npos) << r.uscita;
  }
}

// A dumb terminal (a shell inside an editor, a serial console) gets the
// listing as plain text: no raw mode, no escape sequence, no key wait.
TEST_F(OpzioniNelTerminale, ADumbTerminalGetsThePlainListing) {
  std::ofstream("due.fst", std::ios::binary) << "Anna. Rossi. 00/00/1970.\r\nBruno. Verdi. 00/00/1971.\r\n";
  VtermRig rig(40, 80);
  rig.Avvia(FESTIVA_BINARY, {"due.fst", "0"}, {"TERM=dumb"}, cartella_().string());
  const EsitoProcesso esito = rig.AttendiFine();
  ASSERT_TRUE(esito.finito);
  EXPECT_EQ(esito.codice, 0);
  EXPECT_TRUE(StessiTermios(rig.TermiosIniziali(), rig.TermiosAttuali()));
  ASSERT_TRUE(rig.AttendiTesto("2 Persone in elenco"));
  const Schermata s = rig.Fotografia();
  const std::vector<std::string> atteso = {
      "",
      "                        F  E  S  T  I  V  A  N  T  I   4",
      "",
  };
  for (std::size_t r = 0; r < atteso.size(); ++r) EXPECT_EQ(s.Riga(static_cast<int>(r) + 1), atteso[r]);
  EXPECT_EQ(s.Riga(6), "                Elenco di tutte le persone nel file DUE.FST");
  EXPECT_EQ(s.Riga(10), "            NOME                COGNOME                DATA NASCITA");
  EXPECT_EQ(s.Riga(11), "            Anna                Rossi                    /       1970");
  EXPECT_EQ(s.Riga(12), "            Bruno               Verdi                    /       1971");
  EXPECT_EQ(s.Riga(13), "                    2 Persone in elenco");
  EXPECT_EQ(s.Riga(14), "");
  // Nothing coloured, nothing moved: the terminal's own colours throughout,
  // and the cursor just below the listing.
  for (const CellaTerminale& c : s.celle) ASSERT_TRUE(c.predefiniti);
  EXPECT_EQ(s.cursore_riga, 14);
  EXPECT_EQ(s.cursore_colonna, 1);
}

}  // namespace
