// Daily use of the built program from scripts and cron: its output to a
// file, the day it takes as today, where it finds the file when none is
// named, and the data formats (TSV, iCalendar) byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

namespace {

struct Corsa {
  int codice = -1;  // -1: it did not end by itself within the limit
  std::string uscita, errori;
};

std::string Contenuto(const std::string& nome) {
  std::ifstream f(nome, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the program in `cartella` with exactly the environment `ambiente`,
// its input the null device and its output and errors to files, as cron
// does; stops it after 20 s.
Corsa Esegui(const std::string& cartella, const std::vector<std::string>& argomenti,
             const std::vector<std::string>& ambiente) {
  const std::string uscita = cartella + "/.uscita", errori = cartella + "/.errori";
  std::vector<std::string> argv_s{"festiva4"};
  argv_s.insert(argv_s.end(), argomenti.begin(), argomenti.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = ambiente;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int nulla = open("/dev/null", O_RDONLY);
    const int u = open(uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nulla < 0 || u < 0 || e < 0 || chdir(cartella.c_str()) != 0) _exit(250);
    dup2(nulla, 0);
    dup2(u, 1);
    dup2(e, 2);
    execve(FESTIVA_BINARY, argv.data(), envp.data());
    _exit(251);
  }
  Corsa corsa;
  int stato = 0;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &stato, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      kill(pid, SIGKILL);
      waitpid(pid, &stato, 0);
      return corsa;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  corsa.codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
  corsa.uscita = Contenuto(uscita);
  corsa.errori = Contenuto(errori);
  return corsa;
}

std::vector<std::string> Righe(const std::string& testo) {
  std::vector<std::string> righe;
  std::size_t da = 0;
  for (std::size_t a; (a = testo.find('\n', da)) != std::string::npos; da = a + 1) righe.push_back(testo.substr(da, a - da));
  return righe;
}

// The listing's rows after the headings: the persons, then the totals line.
std::vector<std::string> RigheDopoIntestazioni(const std::string& testo) {
  const std::vector<std::string> tutte = Righe(testo);
  for (std::size_t i = 0; i < tutte.size(); ++i)
    if (tutte[i].find("NOME                COGNOME") != std::string::npos)
      return std::vector<std::string>(tutte.begin() + static_cast<long>(i) + 1, tutte.end());
  return {};
}

// The file line of the frame, joined again where it wrapped at column 80.
std::string NomeNellaCornice(const std::string& testo) {
  const std::vector<std::string> righe = Righe(testo);
  for (std::size_t i = 0; i < righe.size(); ++i) {
    const std::size_t dove = righe[i].find("nel file ");
    if (dove == std::string::npos) continue;
    std::string nome = righe[i].substr(dove + 9);
    if (righe[i].size() == 80 && i + 1 < righe.size()) nome += righe[i + 1];
    return nome;
  }
  return {};
}

// A person row of the listing: name from column 13, surname from 33, the
// day in 53-54, the month from 56, the year from 66, the age from 72.
std::string Riga(const std::string& nome, const std::string& cognome, const std::string& giorno,
                 const std::string& mese, const std::string& anno, const std::string& eta = "", bool oggi = false) {
  char riga[200];
  std::snprintf(riga, sizeof riga, "%12s%-20s%-20s%2s %-10s%-6s%s", "", nome.c_str(), cognome.c_str(), giorno.c_str(),
                mese.c_str(), anno.c_str(), eta.c_str());
  std::string r = riga;
  r.erase(r.find_last_not_of(' ') + 1);
  return r + (oggi ? "  (oggi)" : "");
}

class UsoQuotidiano : public ::testing::Test {
 protected:
  std::string Cartella() const { return cartella_().string(); }
  CartellaTemporanea cartella_;
};

// --data is today for the default month, the mark of today, the days ahead
// and the age: across the year's end, and on 29 February in a leap and in a
// common year.
TEST_F(UsoQuotidiano, DataIsTodayForEveryUseOfTheDate) {
  cartella_.File("f.fst",
                 "Capo. Danno. 01/01/1990.\r\nUltimo. Giorno. 31/12/2000.\r\nOggi. Primo. 30/12/1980.\r\n"
                 "Due. Gennaio. 02/01/1970.\r\nBis. Sesto. 29/02/2000.\r\nFine. Febbraio. 28/02/1999.\r\n");
  struct Caso {
    const char* nome;
    std::vector<std::string> argomenti;
    std::vector<std::string> righe;
  };
  const Caso casi[] = {
      {"the days ahead across the year's end",
       {"--data", "30/12/2026", "--giorni", "3", "--eta", "f.fst"},
       {Riga("Oggi", "Primo", "30", "Dicembre", "1980", "46 anni", true),
        Riga("Ultimo", "Giorno", "31", "Dicembre", "2000", "26 anni"),
        Riga("Capo", "Danno", "1", "Gennaio", "1990", "37 anni"),
        "                    3 Persone su 6 compiono gli anni nei prossimi 3 giorni"}},
      {"29 February of a leap year: the default month, and today",
       {"--data", "29/02/2028", "--eta", "f.fst"},
       {Riga("Fine", "Febbraio", "28", "Febbraio", "1999", "29 anni"),
        Riga("Bis", "Sesto", "29", "Febbraio", "2000", "28 anni", true),
        "                    2 Persone su 6 compiono gli anni in Febbraio"}},
      {"28 February of a common year: a 29 February comes on 1 March",
       {"--data", "28/02/2027", "--giorni", "2", "f.fst"},
       {Riga("Fine", "Febbraio", "28", "Febbraio", "1999", "", true), Riga("Bis", "Sesto", "29", "Febbraio", "2000"),
        "                    2 Persone su 6 compiono gli anni nei prossimi 2 giorni"}},
      {"1 March of a common year is the birthday of 29 February",
       {"--data", "01/03/2027", "--giorni", "1", "f.fst"},
       {Riga("Bis", "Sesto", "29", "Febbraio", "2000", "", true),
        "                    1 Persona su 6 compie gli anni oggi"}},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Corsa c = Esegui(Cartella(), caso.argomenti, {"HOME=" + Cartella()});
    EXPECT_EQ(c.codice, 0) << c.errori;
    EXPECT_EQ(RigheDopoIntestazioni(c.uscita), caso.righe);
    EXPECT_EQ(c.errori, "");
  }
}

// With no file argument: DEFAULT.FST in the current folder first, else the
// user's own under $XDG_DATA_HOME (~/.local/share when it is unset, empty
// or relative), named so on the frame; with neither, today's message.
TEST_F(UsoQuotidiano, WithoutAFileArgumentTheHomeFileIsRead) {
  const std::string casa = Cartella() + "/casa", lavoro = Cartella() + "/lavoro";
  cartella_.File("casa/.local/share/festiva4/DEFAULT.FST", "Di. Casa. 01/04/1980.\r\n");
  cartella_.File("casa/dati/festiva4/DEFAULT.FST", "Di. Xdg. 01/04/1980.\n");
  cartella_.File("lavoro/.vuota", "");
  cartella_.File("qui/DEFAULT.FST", "Della. Cartella. 01/04/1980.\r\n");
  struct Caso {
    const char* nome;
    std::string cartella;
    std::vector<std::string> ambiente;
    std::string file, cognome;
  };
  const Caso casi[] = {
      {"no XDG_DATA_HOME", lavoro, {"HOME=" + casa}, "~/.local/share/festiva4/DEFAULT.FST", "Casa"},
      {"an empty XDG_DATA_HOME", lavoro, {"HOME=" + casa, "XDG_DATA_HOME="}, "~/.local/share/festiva4/DEFAULT.FST",
       "Casa"},
      {"a relative XDG_DATA_HOME", lavoro, {"HOME=" + casa, "XDG_DATA_HOME=dati"},
       "~/.local/share/festiva4/DEFAULT.FST", "Casa"},
      {"XDG_DATA_HOME", lavoro, {"HOME=" + casa, "XDG_DATA_HOME=" + casa + "/dati/"}, "~/dati/festiva4/DEFAULT.FST",
       "Xdg"},
      {"DEFAULT.FST in the current folder wins", Cartella() + "/qui", {"HOME=" + casa}, "DEFAULT.FST", "Cartella"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Corsa c = Esegui(caso.cartella, {"4"}, caso.ambiente);
    EXPECT_EQ(c.codice, 0) << c.errori;
    EXPECT_EQ(NomeNellaCornice(c.uscita), caso.file);
    const std::vector<std::string> righe = RigheDopoIntestazioni(c.uscita);
    ASSERT_FALSE(righe.empty());
    EXPECT_EQ(righe[0].substr(32, 20), caso.cognome + std::string(20 - caso.cognome.size(), ' '));
  }
  const Corsa c = Esegui(lavoro, {"4"}, {"HOME=" + Cartella() + "/nessuna"});
  EXPECT_EQ(c.codice, 128);
  EXPECT_EQ(c.uscita, "");
  EXPECT_EQ(c.errori, "Errore #2 durante l'apertura del file DEFAULT.FST\n  Proramma abortito! <==\n");
}

// With --giorni the one argument can only be the file: a missing one gets
// the file's reason, not the month's.
TEST_F(UsoQuotidiano, AMissingFileWithGiorniGetsTheFilesReason) {
  const Corsa c = Esegui(Cartella(), {"--giorni", "7", "manca.fst"}, {"HOME=" + Cartella()});
  EXPECT_EQ(c.codice, 1);
  EXPECT_NE(c.errori.find("Motivo: Nome File errato o inesistente."), std::string::npos) << c.errori;
  EXPECT_EQ(c.errori.find("Valore del mese"), std::string::npos) << c.errori;
}

// A small file: a person without a year, a 29 February, names in Latin,
// Greek and Chinese letters, a name with a comma and one with a semicolon.
const char kPiccolo[] =
    "Anna. Rossi. 05/04/1980.\n"
    "Senza. Anno. 10/04/0.\n"
    "Bis. Sesto. 29/02/2000.\n"
    "Αλέξανδρος. Παπαδόπουλος. 12/04/1975.\n"
    "小明. 王. 15/04/1990.\n"
    "Rossi, Maria. De; Santis. 20/04/1985.\n";

// One line per person in the report's order, the fields as they are, a line
// of field names first; nothing at all when nobody is listed.
TEST_F(UsoQuotidiano, TsvHasALinePerPersonListedAndNothingForNobody) {
  cartella_.File("p.fst", kPiccolo);
  const std::string ambiente = "HOME=" + Cartella();
  struct Caso {
    const char* nome;
    std::vector<std::string> argomenti;
    std::string uscita;
  };
  const Caso casi[] = {
      {"month 0: this year's birthdays, 29 February on 1 March in a common year",
       {"--data", "03/04/2027", "--formato", "tsv", "p.fst", "0"},
       "data\tgiorni\tnome\tcognome\tanno\teta\n"
       "2027-03-01\t-33\tBis\tSesto\t2000\t27\n"
       "2027-04-05\t2\tAnna\tRossi\t1980\t47\n"
       "2027-04-10\t7\tSenza\tAnno\t\t\n"
       "2027-04-12\t9\tΑλέξανδρος\tΠαπαδόπουλος\t1975\t52\n"
       "2027-04-15\t12\t小明\t王\t1990\t37\n"
       "2027-04-20\t17\tRossi, Maria\tDe; Santis\t1985\t42\n"},
      {"the days ahead: the next birthday, across the year's end",
       {"--data", "28/12/2026", "--giorni", "100", "--formato=tsv", "p.fst"},
       "data\tgiorni\tnome\tcognome\tanno\teta\n"
       "2027-03-01\t63\tBis\tSesto\t2000\t27\n"
       "2027-04-05\t98\tAnna\tRossi\t1980\t47\n"},
      {"a month with nobody", {"--data", "03/04/2027", "--formato", "tsv", "p.fst", "7"}, ""},
      {"nobody in the days ahead", {"--data", "01/05/2027", "--giorni", "7", "--formato", "tsv", "p.fst"}, ""},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Corsa c = Esegui(Cartella(), caso.argomenti, {ambiente});
    EXPECT_EQ(c.codice, 0) << c.errori;
    EXPECT_EQ(c.uscita, caso.uscita);
    EXPECT_EQ(c.errori, "");
  }
}

TEST_F(UsoQuotidiano, IcsIsACalendarOfYearlyAllDayEvents) {
  cartella_.File("p.fst", kPiccolo);
  auto evento = [](const char* uid, const char* inizio, const char* fine, const char* regola, const char* titolo) {
    return std::string("BEGIN:VEVENT\r\nUID:") + uid + "-compleanno@festiva4\r\nDTSTAMP:20270403T000000Z\r\n" +
           "DTSTART;VALUE=DATE:" + inizio + "\r\nDTEND;VALUE=DATE:" + fine + "\r\nRRULE:" + regola +
           "\r\nSUMMARY:" + titolo + "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
  };
  const std::string atteso =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//festiva4//festiva4 4.0//IT\r\nCALSCALE:GREGORIAN\r\n" +
      evento("589f3bf2c924cc02", "20000229", "20000301", "FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2",
             "Compleanno di Bis Sesto") +
      evento("0201f62d0b73a02a", "19800405", "19800406", "FREQ=YEARLY", "Compleanno di Anna Rossi") +
      evento("a86f5a6472db96ad", "20270410", "20270411", "FREQ=YEARLY", "Compleanno di Senza Anno") +
      evento("5278a9bb3239e5fe", "19750412", "19750413", "FREQ=YEARLY",
             "Compleanno di Αλέξανδρος Παπαδόπουλος") +
      evento("b9027bf5ab688b30", "19900415", "19900416", "FREQ=YEARLY", "Compleanno di 小明 王") +
      evento("5cebc75c0e44bd30", "19850420", "19850421", "FREQ=YEARLY", "Compleanno di Rossi\\, Maria De\\; Santis") +
      "END:VCALENDAR\r\n";
  const Corsa c = Esegui(Cartella(), {"--data", "03/04/2027", "--formato", "ics", "p.fst", "0"}, {"HOME=" + Cartella()});
  EXPECT_EQ(c.codice, 0) << c.errori;
  EXPECT_EQ(c.uscita, atteso);
  EXPECT_EQ(c.errori, "");

  // A calendar must hold an event: for nobody, nothing at all.
  const Corsa nessuno = Esegui(Cartella(), {"--formato", "ics", "p.fst", "7"}, {"HOME=" + Cartella()});
  EXPECT_EQ(nessuno.codice, 0) << nessuno.errori;
  EXPECT_EQ(nessuno.uscita, "");
}

// The calendar's library is loaded only for a calendar: where it cannot be
// (here a file of its name that is no library, found first), a calendar is
// refused in one line and with its own exit code, and every other form runs
// as before.
TEST_F(UsoQuotidiano, IcsWithoutItsLibraryIsRefusedAndTheOtherFormsRun) {
  cartella_.File("p.fst", kPiccolo);
  cartella_.File("libical.so.3", "");
  const std::vector<std::string> ambiente{"HOME=" + Cartella(), "LD_LIBRARY_PATH=" + Cartella()};
  const Corsa ics = Esegui(Cartella(), {"--data", "03/04/2027", "--formato", "ics", "p.fst", "0"}, ambiente);
  EXPECT_EQ(ics.codice, 69);
  EXPECT_EQ(ics.uscita, "");
  EXPECT_EQ(ics.errori, "festiva4: --formato ics: non si può caricare libical.so.3; va installato il pacchetto libical3\n");

  for (const std::vector<std::string>& argomenti : std::vector<std::vector<std::string>>{
           {"--data", "03/04/2027", "--formato", "tsv", "p.fst", "0"}, {"--data", "03/04/2027", "p.fst", "4"}}) {
    const Corsa c = Esegui(Cartella(), argomenti, ambiente);
    EXPECT_EQ(c.codice, 0) << argomenti[3] << c.errori;
    EXPECT_NE(c.uscita, "") << argomenti[3];
    EXPECT_EQ(c.errori, "") << argomenti[3];
  }
}

}  // namespace
