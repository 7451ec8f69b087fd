// The options on the real binary in a pseudo-terminal: --help, --version and
// a wrong option are answered at once, with no contact with the terminal
// (no mode, no query, nothing drawn); TERM=dumb gets the plain listing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

  CartellaTemporanea cartella_;
};

TEST_F(OpzioniNelTerminale, HelpVersionAndAWrongOptionAnswerAtOnce) {
  struct Caso {
    std::vector<std::string> argomenti;
    int codice;
    std::string uscita, errori;
  };
  const Caso casi[] = {
      {{"--help"}, 0, TestoUso(), ""},
      {{"--help", "a", "b", "c"}, 0, TestoUso(), ""},
      {{"-h"}, 0, TestoUso(), ""},
      {{"--data", "31/02/2027"}, kCodiceUso, "",
       "festiva4: --data 31/02/2027: la data va scritta GG/MM/AAAA e deve esistere\n"},
      {{"--formato", "pdf", "tebro.fst"}, kCodiceUso, "", "festiva4: --formato pdf: i formati sono tsv e ics\n"},
      {{"--version"}, 0, "festiva4 4.0\n", ""},
      {{"--colori"}, kCodiceUso, "", "festiva4: opzione sconosciuta --colori (festiva4 --help elenca le opzioni)\n"},
      {{"--giorni", "0"}, kCodiceUso, "", "festiva4: --giorni 0: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "367"}, kCodiceUso, "", "festiva4: --giorni 367: il numero di giorni va da 1 a 366\n"},
      {{"--giorni=x", "tebro.fst"}, kCodiceUso, "", "festiva4: --giorni x: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "7", "4"}, kCodiceUso, "", "festiva4: con --giorni non si indica il mese, solo il file\n"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(::testing::PrintToString(caso.argomenti));
    const Risposta r = Esegui(caso.argomenti);
    ASSERT_TRUE(r.esito.finito);
    EXPECT_EQ(r.esito.codice, caso.codice);
    EXPECT_EQ(r.uscita, caso.uscita);
    EXPECT_EQ(r.errori, caso.errori);
  }
  // The usage text names what a user needs, in the program's language.
  for (const char* parte : {"Uso: festiva4 [OPZIONI] [FILE] [MESE]", "--giorni N", "--eta", "Codici di uscita",
                            "FESTIVA4.DOC", "man festiva4", "Esc", "-h, --help",
                            "--data GG/MM/AAAA", "--formato tsv", "--formato ics", "XDG_DATA_HOME"})
    EXPECT_NE(TestoUso().find(parte), std::string::npos) << parte;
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
