// The report through a real terminal emulator: the built program on a
// fixture file must show, page after page, exactly the cells the same
// report gives on the scripted console, and every end must leave the
// terminal as it was found.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/report_run.h"
#include "console/system_date.h"
#include "report/layout.h"
#include "testing/processes.h"
#include "testing/temp_dir.h"
#include "testing/console_fixture.h"
#include "testing/command_line.h"
#include "testing/vterm_rig.h"

namespace {

namespace fs = std::filesystem;

class EsecuzioneNelTerminale : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The model's today is the program's: a birthday today blinks in both.
    device.ImpostaOggi(DataDelSistema());
    cartella_.Entra();
  }

  // The report on the scripted console, a key for each pause.
  void Modello(const std::vector<std::string>& argomenti) {
    riga_di_comando_.Imposta(argomenti);
    device.Tasti("     ");
    ASSERT_EQ(CodiceDiUscita(StampaElencoMese), -1);
  }

  std::string Cartella() const { return cartella_().string(); }

 private:
  CartellaTemporanea cartella_;
  RigaDiComando riga_di_comando_;
};

TEST_F(EsecuzioneNelTerminale, PagesTotalsAndTheClosingScreenAsTheModelShowsThem) {
  std::string file = "; aprile e un maggio\r\n";
  for (int giorno = 14; giorno >= 1; --giorno)
    file += "Persona" + std::to_string(giorno) + ". Cogn\x8a" "me. " + (giorno < 10 ? "0" : "") + std::to_string(giorno) +
            "/04/1980.\r\n";
  file += "Maggio. Uno. 01/05/1990.\r\n";
  std::ofstream("aprile.fst", std::ios::binary) << file;
  Modello({"aprile.fst", "4"});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 2u);
  const Screen prima = device.SchermiAlleLetture()[0];
  const Screen seconda = device.SchermiAlleLetture()[1];
  const Screen chiusura = SchermoConsole();
  ASSERT_EQ(RigaSenzaCoda(seconda, 12), std::string(20, ' ') + "14 Persone su 15 compiono gli anni in Aprile");

  // Also on a terminal that never says where its cursor is: the report
  // clears the screen first and does not need to know.
  for (const bool risponde : {true, false}) {
    SCOPED_TRACE(risponde ? "the terminal answers" : "the terminal does not answer");
    VtermRig rig;
    if (!risponde) rig.SenzaRisposte();
    rig.Prepara("$ festiva4 aprile.fst 4\r\n");
    rig.Avvia(FESTIVA_BINARY, {"aprile.fst", "4"}, {}, Cartella());
    ASSERT_TRUE(rig.AttendiModello(prima));
    rig.Invia(" ");
    ASSERT_TRUE(rig.AttendiModello(seconda));
    rig.Invia("x");
    ASSERT_TRUE(rig.FinitoPulito(0));
    const Schermata s = rig.Fotografia();
    EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(chiusura)));
    EXPECT_EQ(s.Riga(1), "");
    EXPECT_EQ(s.cursore_riga, 1);
    EXPECT_EQ(s.cursore_colonna, 1);
  }
}

// Esc, q and Q end the report at its pause, at the first page or a later
// one, as its last page does: the closing screen, the usual cursor, exit 0.
// A key of two codes still turns one page.
TEST_F(EsecuzioneNelTerminale, EscAndQEndTheReportAtAnyPause) {
  std::string file;
  for (int giorno = 1; giorno <= 28; ++giorno)
    file += "Persona" + std::to_string(giorno) + ". Cognome. " + (giorno < 10 ? "0" : "") + std::to_string(giorno) +
            "/04/1980.\r\n";
  std::ofstream("tre.fst", std::ios::binary) << file;
  Modello({"tre.fst", "4"});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 3u);
  const Screen prima = device.SchermiAlleLetture()[0];
  const Screen seconda = device.SchermiAlleLetture()[1];
  const Screen chiusura = SchermoConsole();
  // The cursor as a report read to its end leaves it.
  Schermata fine;
  {
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"tre.fst", "4"}, {}, Cartella());
    ASSERT_TRUE(rig.AttendiModello(prima));
    rig.Invia("   ");
    ASSERT_TRUE(rig.FinitoPulito(0));
    fine = rig.Fotografia();
  }

  struct Caso {
    const char* nome;
    std::vector<std::string> tasti;  // the last one ends the report
  };
  const Caso casi[] = {
      {"q at the first page", {"q"}},
      {"Q at the first page", {"Q"}},
      {"Esc at the first page", {"\x1b"}},
      {"Esc at the second page, after an arrow turned the first", {"\x1b[B", "\x1b"}},
      {"q at the second page", {" ", "q"}},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"tre.fst", "4"}, {}, Cartella());
    ASSERT_TRUE(rig.AttendiModello(prima));
    for (std::size_t i = 0; i + 1 < caso.tasti.size(); ++i) {
      rig.Invia(caso.tasti[i]);
      ASSERT_TRUE(rig.AttendiModello(seconda));
    }
    rig.Invia(caso.tasti.back());
    ASSERT_TRUE(rig.FinitoPulito(0));
    const Schermata s = rig.Fotografia();
    EXPECT_TRUE(UgualeAlModello(s, LasciatoAllaShell(chiusura)));
    EXPECT_EQ(s.cursore_riga, 1);
    EXPECT_EQ(s.cursore_colonna, 1);
    EXPECT_EQ(s.forma_cursore, fine.forma_cursore);
    EXPECT_EQ(s.cursore_visibile, fine.cursore_visibile);
  }
}

// A file as a Linux user writes it (UTF-8, LF) under a UTF-8 name: the
// terminal shows the names as written, cell for cell as the model; a bell
// inside a name shows as its glyph and never rings.
TEST_F(EsecuzioneNelTerminale, AnLfFileWithUtf8NamesAsTheModelShowsIt) {
  const std::string nome = "compleanni_citt\xC3\xA0.fst";
  std::ofstream(nome, std::ios::binary) << "; compleanni di aprile\n"
                                           "Andr\xC3\xA9. Mu\xC3\xB1oz. 03/04/1980.\n"
                                           "\xC5\x81ucja. Ne\xC5\xA1i\xC4\x87. 05/04/1991.\n"
                                           "Gi\aorgio.\tSquillo. 06/04/1970.\n"
                                           "Ren\xC3\xA9" "e. \xC3\x98stergaard. 01/05/1975.\n";
  Modello({nome, "4"});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 1u);
  const Screen pagina = device.SchermiAlleLetture()[0];
  ASSERT_EQ(RigaSenzaCoda(pagina, 6).substr(16), "Elenco delle persone nel file COMPLEANNI_CITT\x85.FST");
  ASSERT_EQ(Riga(pagina, 11, 13, 40), "Andr\x82" + std::string(15, ' ') + "Mu\xA4oz   ");
  ASSERT_EQ(RigaUtf8(pagina, 12).substr(12, 28), "Łucja" + std::string(15, ' ') + "Nešić");
  ASSERT_EQ(Riga(pagina, 13, 13, 40), "Gi\aorgio" + std::string(12, ' ') + "Squillo ");
  ASSERT_EQ(RigaSenzaCoda(pagina, 14), std::string(20, ' ') + "3 Persone su 4 compiono gli anni in Aprile");

  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {nome, "4"}, {}, Cartella());
  ASSERT_TRUE(rig.AttendiModello(pagina));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.At(17, 11).glifo, U'é');
  EXPECT_EQ(s.At(35, 11).glifo, U'ñ');
  EXPECT_EQ(s.At(15, 13).glifo, U'•');  // the glyph of code 7
  rig.Invia(" ");
  ASSERT_TRUE(rig.FinitoPulito(0));
  EXPECT_EQ(rig.Fotografia().campanelli, 0);
}

// The row of a page as the user reads it: each text from its column, blanks
// between (a wide character takes two columns).
std::string Colonne(const std::vector<std::pair<int, std::string>>& pezzi) {
  std::string riga;
  int colonna = 1;
  for (const auto& [da, testo] : pezzi) {
    for (; colonna < da; ++colonna) riga += ' ';
    riga += testo;
    colonna += unicode::Colonne(testo);
  }
  return riga;
}

// Every name as written, on a real terminal: Polish, Romanian, Greek,
// Cyrillic and Chinese letters, emoji, accents stored apart (joined to their
// letters), glyphs that look like control codes (themselves), bidirectional
// controls ("?"), and a wide character that would start in column 80 of the
// file line ("?", the rest of the name on the next row).
TEST_F(EsecuzioneNelTerminale, NamesFromEveryScriptAsWrittenCellByCell) {
  const std::string prima = "compleanni_dal_mondo_intero_2024_";  // 33 characters: up to column 79
  ASSERT_EQ(prima.size(), 33u);
  const std::string nome = prima + "中.fst";
  fs::copy_file(fs::path(FESTIVA_SOURCE_DIR) / "examples" / "mondo.fst", nome);
  Modello({nome, "4"});
  ASSERT_EQ(device.SchermiAlleLetture().size(), 1u);
  const Screen pagina = device.SchermiAlleLetture()[0];
  EXPECT_EQ(RigaUtf8(pagina, 6), std::string(16, ' ') + "Elenco delle persone nel file COMPLEANNI_DAL_MONDO_INTERO_2024_?");
  EXPECT_EQ(RigaUtf8(pagina, 7), ".FST");
  const std::vector<std::string> righe = {
      Colonne({{13, "Łukasz"}, {33, "Wiśniewski"}, {53, " 3 Aprile"}, {66, "198O"}}),
      Colonne({{13, "Ștefan"}, {33, "Țurcanu"}, {53, " 4 Aprile"}, {66, "1981"}}),
      Colonne({{13, "Γιώργος"}, {33, "Παπαδόπουλος"}, {53, " 5 Aprile"}, {66, "1982"}}),
      Colonne({{13, "Дмитрий"}, {33, "Иванов"}, {53, " 6 Aprile"}, {66, "1983"}}),
      Colonne({{13, "小明"}, {33, "王"}, {53, " 7 Aprile"}, {66, "1984"}}),
      Colonne({{13, "Sofia 🎂"}, {33, "Festa 🎉"}, {53, " 8 Aprile"}, {66, "1985"}}),
      Colonne({{13, "José"}, {33, "Müller"}, {53, " 9 Aprile"}, {66, "1986"}}),
      Colonne({{13, "☺ Sorriso"}, {33, "♪ Nota ← ⌂"}, {53, "1O Aprile"}, {66, "1987"}}),
      Colonne({{13, "?Anna?"}, {33, "Rossi? x?"}, {53, "11 Aprile"}, {66, "1988"}}),
  };
  for (std::size_t i = 0; i < righe.size(); ++i) EXPECT_EQ(RigaUtf8(pagina, 12 + static_cast<int>(i)), righe[i]) << i;
  EXPECT_EQ(RigaSenzaCoda(pagina, 21), std::string(20, ' ') + "9 Persone su 9 compiono gli anni in Aprile");
  // The accents stored apart are joined: one cell, no mark left over.
  EXPECT_EQ(pagina.At(16, 18).car, U'é');
  EXPECT_EQ(pagina.At(16, 18).segni, 0);

  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {nome, "4"}, {}, Cartella());
  ASSERT_TRUE(rig.AttendiModello(pagina));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.RigaUtf8(16), RigaUtf8(pagina, 16));
  EXPECT_TRUE(s.At(13, 16).larga);
  EXPECT_TRUE(s.At(14, 16).destra);
  EXPECT_EQ(s.At(80, 6).glifo, U'?');
  EXPECT_EQ(s.At(13, 20).glifo, U'?');
  EXPECT_TRUE(s.At(16, 18).segni.empty());
  rig.Invia(" ");
  ASSERT_TRUE(rig.FinitoPulito(0));
}

// A directory opens but cannot be read: the error comes under the frame at
// once, before any key is read, and the terminal's answer to where its
// cursor stood is taken in by the program, even when it comes late, not
// left for the shell to read as typed text.
TEST_F(EsecuzioneNelTerminale, AReadErrorRightAfterTheFrameLeavesNothingTypedForTheShell) {
  fs::create_directory("cartella.fst");
  VtermRig rig;
  rig.RispondeInRitardo(std::chrono::milliseconds(60));
  rig.Avvia(FESTIVA_BINARY, {"cartella.fst", "4"}, {}, Cartella());
  ASSERT_TRUE(rig.FinitoPulito(128));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(10), "Errore #21 durante la lettura dal file CARTELLA.FST");
  EXPECT_EQ(s.Riga(11), "  Proramma abortito! <==");
  // The shell reads its line a byte at a time, as readline does.
  termios shell = rig.TermiosAttuali();
  shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ASSERT_EQ(tcsetattr(rig.Slave(), TCSANOW, &shell), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(rig.NonLetto(), "");
}

// A file behind a path longer than PATH_MAX (2,600 folders) is found, as
// any other, whatever the letter case of its name.
TEST(EsecuzioneNelTerminaleLunga, AFileBehindAPathLongerThanPathMaxIsReported) {
  CartellaTemporanea cartella;
  std::string percorso = cartella.FileProfondo(2'600, "d", "LUNGO.FST", "Tebro. Morvalesi. 01/04/1972.\r\n");
  percorso.replace(percorso.size() - 9, 9, "lungo.fst");
  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, {percorso, "4"}, {}, cartella().string());
  EXPECT_TRUE(rig.AttendiTesto("Morvalesi"));
  EXPECT_TRUE(rig.AttendiTesto("nel file D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D")) << "the name as typed, upper-cased";
  rig.Invia(" ");
  EXPECT_TRUE(rig.FinitoPulito(0));
}

TEST_F(EsecuzioneNelTerminale, MissingDefaultFileMessageUnderThePromptAndCode128) {
  VtermRig rig;
  rig.Prepara("$ festiva4\r\n");
  rig.Avvia(FESTIVA_BINARY, {}, {}, Cartella());
  ASSERT_TRUE(rig.FinitoPulito(128));
  const Schermata s = rig.Fotografia();
  EXPECT_EQ(s.Riga(1), "$ festiva4");
  EXPECT_EQ(s.Riga(2), "Errore #2 durante l'apertura del file DEFAULT.FST");
  // The blanks between the words are the program's too, in its colours.
  for (int x = 1; x <= 49; ++x) {
    EXPECT_FALSE(s.At(x, 2).predefiniti) << x;
    EXPECT_EQ(s.At(x, 2).sfondo, 0) << x;
  }
  EXPECT_EQ(s.Riga(3), "  Proramma abortito! <==");
  EXPECT_EQ(s.Riga(4), "");
  EXPECT_EQ(s.cursore_riga, 4);
  EXPECT_EQ(s.cursore_colonna, 1);
}

}  // namespace

namespace {

// Persons of a month that is not today's, one a day from the 1st: no row
// blinks and no tone sounds whatever the day the test runs.
std::string MeseSenzaOggi() { return std::to_string(DataDelSistema().mese % 12 + 1); }

std::string PersoneDelMese(const std::string& mese, int quante) {
  std::string file;
  for (int giorno = 1; giorno <= quante; ++giorno)
    file += "Persona" + std::to_string(giorno) + ". Cognome. " + (giorno < 10 ? "0" : "") + std::to_string(giorno) +
            "/" + (mese.size() < 2 ? "0" : "") + mese + "/1980.\r\n";
  return file;
}

}  // namespace

// Keys that reach the program as two codes (0, then a scan code) turn one
// page each, never two: every page is seen.
TEST_F(EsecuzioneNelTerminale, EveryKeyOfTwoCodesTurnsOnePage) {
  const std::string mese = MeseSenzaOggi();
  std::ofstream("mese.fst", std::ios::binary) << PersoneDelMese(mese, 31);
  struct Tasto {
    const char* nome;
    const char* sequenza;
  };
  const Tasto tasti[] = {
      {"down arrow", "\x1b[B"}, {"page down", "\x1b[6~"}, {"home", "\x1b[H"}, {"delete", "\x1b[3~"},
      {"F1", "\x1bOP"},         {"F12", "\x1b[24~"},
  };
  for (const Tasto& tasto : tasti) {
    SCOPED_TRACE(tasto.nome);
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, {"mese.fst", mese}, {}, Cartella());
    // Three pages: persons 1-13, 14-26, 27-31 with the totals.
    ASSERT_TRUE(rig.AttendiTesto("Persona1 "));
    rig.Invia(tasto.sequenza);
    ASSERT_TRUE(rig.AttendiTesto("Persona14 "));
    rig.Invia(tasto.sequenza);
    ASSERT_TRUE(rig.AttendiTesto("Persona27 "));
    EXPECT_FALSE(rig.AttendiFine(std::chrono::milliseconds(100)).finito) << "the last page was skipped";
    rig.Invia(tasto.sequenza);
    ASSERT_TRUE(rig.FinitoPulito(0));
  }
}

// A terminal that never answers where its cursor is: the wait for the
// answer ends 0.2 s after the question, so an end later than that waits
// for nothing.
TEST_F(EsecuzioneNelTerminale, AnUnansweredCursorQueryCostsNothingAtALaterEnd) {
  const std::string mese = MeseSenzaOggi();
  std::ofstream("mese.fst", std::ios::binary) << PersoneDelMese(mese, 3);
  VtermRig rig;
  rig.SenzaRisposte();
  rig.Avvia(FESTIVA_BINARY, {"mese.fst", mese}, {}, Cartella());
  ASSERT_TRUE(rig.AttendiTesto("<premi un tasto>"));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const auto inizio = std::chrono::steady_clock::now();
  rig.Invia("x");
  ASSERT_TRUE(rig.FinitoPulito(0));
  const std::chrono::duration<double> durata = std::chrono::steady_clock::now() - inizio;
  EXPECT_LT(durata.count(), 0.15);

  // An end before then (a read error right after the frame) waits until
  // 0.2 s after the question, not 0.2 s from the end.
  fs::create_directory("cartella.fst");
  VtermRig presto;
  presto.SenzaRisposte();
  const auto avvio = std::chrono::steady_clock::now();
  presto.Avvia(FESTIVA_BINARY, {"cartella.fst", mese}, {}, Cartella());
  ASSERT_TRUE(presto.FinitoPulito(128));
  const std::chrono::duration<double> tutto = std::chrono::steady_clock::now() - avvio;
  EXPECT_GE(tutto.count(), 0.2);
  EXPECT_LT(tutto.count(), 0.35);
}

// Each option on the real binary in a terminal: every page as the model
// shows it with the same option and the same today.
TEST_F(EsecuzioneNelTerminale, TheDaysAheadAndTheAgeColumnAsTheModelShowsThem) {
  // Persons on each of the next 20 days and the last 10, so that the window
  // of 15 days holds some and a month report others.
  const DataSistema oggi = DataDelSistema();
  std::string file;
  for (int i = -10; i < 20; ++i) {
    const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(i) * 86400;
    std::tm d{};
    localtime_r(&t, &d);
    char riga[80];
    std::snprintf(riga, sizeof riga, "Persona%d. Cognome. %02d/%02d/%d.\r\n", i + 10, d.tm_mday, d.tm_mon + 1,
                  1950 + i + 10);
    file += riga;
  }
  std::ofstream("giorni.fst", std::ios::binary) << file;
  struct Caso {
    std::vector<std::string> opzioni, argomenti;
    int giorni;
    bool eta;
  };
  const Caso casi[] = {
      {{"--giorni", "15"}, {"giorni.fst"}, 15, false},
      {{"--eta"}, {"giorni.fst", std::to_string(oggi.mese)}, 0, true},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.opzioni.front());
    AvviaConsole(device);
    Opzioni modello;
    modello.giorni = caso.giorni;
    modello.eta = caso.eta;
    ImpostaOpzioni(modello);
    const std::size_t prima = device.SchermiAlleLetture().size();
    Modello(caso.argomenti);
    ImpostaOpzioni({});
    ASSERT_GT(device.SchermiAlleLetture().size(), prima);
    const Screen& prima_pagina = device.SchermiAlleLetture()[prima];
    if (caso.giorni > 0)
      EXPECT_EQ(RigaSenzaCoda(prima_pagina, 7), "                che compiono gli anni nei prossimi 15 giorni");
    else
      EXPECT_EQ(Riga(prima_pagina, 11, 75, 78), "anni");
    std::vector<std::string> argomenti = caso.opzioni;
    argomenti.insert(argomenti.end(), caso.argomenti.begin(), caso.argomenti.end());
    VtermRig rig;
    rig.Avvia(FESTIVA_BINARY, argomenti, {}, Cartella());
    for (std::size_t n = prima; n < device.SchermiAlleLetture().size(); ++n) {
      ASSERT_TRUE(rig.AttendiModello(device.SchermiAlleLetture()[n])) << "page " << n - prima + 1;
      rig.Invia(" ");
    }
    ASSERT_TRUE(rig.FinitoPulito(0));
  }
}

namespace {

// A name with emoji sequences as a phone exports it, and as every terminal
// then shows it.
struct NomeEmoji {
  std::string scritto, mostrato;
};

// A month's persons over three pages: the first of long plain names, the
// others with emoji sequences on the rows where the long names stood, so
// that a field that lands in another column, or a character left from the
// page before, shows.
struct FileEmoji {
  struct Persona {
    NomeEmoji nome, cognome;
    int giorno = 0, anno = 0;
  };
  std::vector<Persona> persone;
  int mese = 0;

  explicit FileEmoji(int mese_scelto) : mese(mese_scelto) {
    const NomeEmoji emoji[][2] = {
        {{"Famiglia 👨‍👩‍👧", "Famiglia 👨👩👧"}, {"Verdi", "Verdi"}},
        {{"Pollice 👍🏽", "Pollice 👍"}, {"Bianchi ❤️", "Bianchi ❤"}},
        {{"Tasto 1️⃣", "Tasto 1"}, {"Rossi 🇮🇹", "Rossi ??"}},
        {{"Lavoro 👩🏽‍💻", "Lavoro 👩💻"}, {"Fuoco ❤️‍🔥", "Fuoco ❤🔥"}},
        {{"Arcobaleno 🏳️‍🌈", "Arcobaleno 🏳🌈"}, {"Neri ✌︎", "Neri ✌"}},
        {{"👨‍👩‍👧‍👦 Famiglia", "👨👩👧👦 Famiglia"}, {"Kowalczyk 👍🏿", "Kowalczyk 👍"}},
        {{"🇮🇹🇮🇹 Italia", "???? Italia"}, {"Gialli #️⃣", "Gialli #"}},
    };
    for (int giorno = 1; giorno <= 28; ++giorno) {
      Persona p;
      p.giorno = giorno;
      p.anno = 1950 + giorno;
      if (giorno <= 13) {
        p.nome = {"Massimiliano Giusti", "Massimiliano Giusti"};
        p.cognome = {"Kowalczyk-Verdiani", "Kowalczyk-Verdiani"};
      } else if ((giorno - 14) % 2 == 0 && (giorno - 14) / 2 < static_cast<int>(std::size(emoji))) {
        p.nome = emoji[(giorno - 14) / 2][0];
        p.cognome = emoji[(giorno - 14) / 2][1];
      } else {
        p.nome = {"Anna", "Anna"};
        p.cognome = {"Re", "Re"};
      }
      persone.push_back(p);
    }
  }

  static std::string DueCifre(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

  std::string Testo() const {
    std::string testo = "; un mese di nomi da un telefono\n";
    for (const Persona& p : persone)
      testo += p.nome.scritto + ". " + p.cognome.scritto + ". " + DueCifre(p.giorno) + "/" + DueCifre(mese) + "/" +
               std::to_string(p.anno) + ".\n";
    return testo;
  }

  // A person's row, each field from its column: the zeros as the screen
  // writes them, or as the listing does.
  std::string Riga(const Persona& p, bool schermo) const {
    std::string giorno = (p.giorno < 10 ? " " : "") + std::to_string(p.giorno);
    std::string anno = std::to_string(p.anno);
    if (schermo) {
      std::replace(giorno.begin(), giorno.end(), '0', 'O');
      std::replace(anno.begin(), anno.end(), '0', 'O');
    }
    return Colonne({{13, p.nome.mostrato},
                    {33, p.cognome.mostrato},
                    {53, giorno + " " + std::string(StrMese[static_cast<std::size_t>(mese)].view())},
                    {66, anno}});
  }
};

// Runs tmux, on a server of the test's own, and gives what it printed.
class Tmux {
 public:
  explicit Tmux(const fs::path& cartella) : socket_((cartella / "tmux.sock").string()) {}
  ~Tmux() { Esegui("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Esegui(const std::string& comando) const {
    const std::string riga =
        "LC_ALL=C.UTF-8 timeout 10 tmux -u -f /dev/null -S '" + socket_ + "' " + comando + " 2>/dev/null";
    return UscitaComando(riga);
  }

  // The pane's rows, trailing blanks removed.
  std::vector<std::string> Righe() const {
    std::vector<std::string> righe;
    std::string testo = Esegui("capture-pane -p -t prova");
    for (std::size_t i = 0; i < testo.size();) {
      std::size_t fine = testo.find('\n', i);
      if (fine == std::string::npos) fine = testo.size();
      std::string riga = testo.substr(i, fine - i);
      riga.erase(riga.find_last_not_of(' ') + 1);
      righe.push_back(riga);
      i = fine + 1;
    }
    return righe;
  }

  // Waits until the pane shows the model's rows; on failure, the rows that
  // differ.
  ::testing::AssertionResult AttendiModello(const Screen& modello) const {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> righe;
    for (;;) {
      righe = Righe();
      bool uguale = righe.size() == Screen::kRighe;
      for (int y = 1; uguale && y <= Screen::kRighe; ++y)
        uguale = righe[static_cast<std::size_t>(y - 1)] == RigaUtf8(modello, y);
      if (uguale) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > limite) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto fallimento = ::testing::AssertionFailure();
    fallimento << righe.size() << " rows\n";
    for (int y = 1; y <= Screen::kRighe; ++y) {
      const std::string vista = static_cast<std::size_t>(y) <= righe.size() ? righe[static_cast<std::size_t>(y - 1)] : "";
      if (vista != RigaUtf8(modello, y))
        fallimento << "  row " << y << " model |" << RigaUtf8(modello, y) << "|\n         tmux  |" << vista << "|\n";
    }
    return fallimento;
  }

 private:
  std::string socket_;
};

}  // namespace

// Names with emoji sequences, page after page, on libvterm and on tmux: each
// emoji of a joined sequence in its own two cells, no skin tone, selector or
// keycap mark, flags as "?"; every field of every row from its column, and
// nothing of an earlier page left on a later one. The listing shows the
// same characters.
TEST_F(EsecuzioneNelTerminale, NamesWithEmojiSequencesStayInTheirColumnsOnEveryTerminal) {
  const int mese = DataDelSistema().mese % 12 + 1;  // no birthday today: nothing blinks
  const FileEmoji file(mese);
  std::ofstream("telefono.fst", std::ios::binary) << file.Testo();
  const std::vector<std::string> argomenti = {"telefono.fst", std::to_string(mese)};
  Modello(argomenti);
  const std::vector<Screen> pagine = device.SchermiAlleLetture();
  ASSERT_EQ(pagine.size(), 3u);
  for (std::size_t i = 0; i < file.persone.size(); ++i) {
    const Screen& pagina = pagine[i / 13];
    EXPECT_EQ(RigaUtf8(pagina, 11 + static_cast<int>(i % 13)), file.Riga(file.persone[i], true)) << i;
  }

  VtermRig rig;
  rig.Avvia(FESTIVA_BINARY, argomenti, {}, Cartella());
  for (std::size_t n = 0; n < pagine.size(); ++n) {
    ASSERT_TRUE(rig.AttendiModello(pagine[n])) << "page " << n + 1;
    rig.Invia(" ");
  }
  ASSERT_TRUE(rig.FinitoPulito(0));

  const Tmux tmux(Cartella());
  tmux.Esegui("new-session -d -s prova -x 80 -y 25 -c '" + Cartella() + "' '" + FESTIVA_BINARY +
              " telefono.fst " + std::to_string(mese) + "'");
  tmux.Esegui("set-option -t prova remain-on-exit on");
  for (std::size_t n = 0; n < pagine.size(); ++n) {
    ASSERT_TRUE(tmux.AttendiModello(pagine[n])) << "page " << n + 1;
    tmux.Esegui("send-keys -t prova ' '");
  }

  // The listing: every row once, as the screen shows it (zeros as digits).
  const std::string uscita = (fs::path(Cartella()) / "elenco.txt").string();
  const int fd = open(uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  VtermRig piano;
  piano.Redirigi(-1, fd);
  piano.Avvia(FESTIVA_BINARY, argomenti, {}, Cartella());
  close(fd);
  ASSERT_TRUE(piano.AttendiFine().finito);
  std::ifstream letto(uscita, std::ios::binary);
  const std::string elenco((std::istreambuf_iterator<char>(letto)), {});
  for (const FileEmoji::Persona& p : file.persone)
    EXPECT_NE(elenco.find(file.Riga(p, false) + "\n"), std::string::npos) << file.Riga(p, false) << "\n" << elenco;
  for (const char* mai : {"\u200D", "\uFE0F", "\uFE0E", "\u20E3", "\U0001F3FD", "\U0001F3FF", "\U0001F1EE"})
    EXPECT_EQ(elenco.find(mai), std::string::npos) << mai;
}
