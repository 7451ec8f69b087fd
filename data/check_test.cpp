#include "data/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "data/converting_source.h"
#include "data/data_file.h"
#include "data/reader.h"
#include "testing/memory_source.h"
#include "testing/reader_records.h"

namespace {

using namespace std::string_literals;

std::string Ripeti(std::string_view s, int volte) {
  std::string r;
  for (int i = 0; i < volte; ++i) r += s;
  return r;
}

struct Controllo {
  std::string uscita;
  EsitoControllo esito;
};

Controllo Controlla(const std::string& byte, const std::string& codifica = "", std::size_t per_lettura = 1 << 20) {
  FileDati.Apri(SorgenteDati(std::make_unique<SorgenteProva>(byte, per_lettura), codifica));
  Controllo c;
  c.esito = ControllaFile(FileDati, "f.fst", codifica, [&](std::string_view riga) { c.uscita += riga; });
  return c;
}

const std::string kLunga(300, 'x');

// One line of every kind the check warns about, between lines it must
// leave alone: a note, a good person, 29 February, a note after blanks.
const std::string kOgniTipo =
    "; nota\r\n"
    "Tebro. Morvalesi.   01/04/1972.\r\n"
    "# commento\r\n"
    "  // altro commento\r\n"
    "Paolo. Verdi. 1/4/1972.\r\n"
    "Anna. Neri. 15.01.1982.\r\n"
    "Anna. Neri. 01/04/72.\r\n"
    "Anna. Neri. 32/01/1982.\r\n"
    "Anna. Neri. 30/02/1982.\r\n"
    "Gina. Lodi. 29/02/1981.\r\n"
    "Luca. Bianchi. 15/13/1982.\r\n"
    "Luca. Bianchi. 15/00/1982.\r\n"
    "Sara. Gialli. 15/01/19x2.\r\n"
    "Mario. Rossi.\r\n"
    "Dott. Mario. Rossi. 15/01/1982.\r\n"
    "   \r\n"
    "AbcdefghijAbcdefghijAbcdefghijAbcdefghijK. Rossi. 01/01/2000.\r\n"
    "Anna. AbcdefghijAbcdefghijAbcdefghijAbcdefghijK. 01/01/2000.\r\n"
    "Anna. Neri. 01/01/2000. " + kLunga + "\r\n"
    "   ; nota rientrata\r\n"
    "Gi\xC3\xB2. Ros. 01/02/1980.\r\n"
    "J\xFCrgen. Neri. 01/02/1990.\r\n";

const std::string kAvvisiOgniTipo =
    "f.fst:3: sembra un commento, ma le note iniziano con ;\n"
    "f.fst:4: sembra un commento, ma le note iniziano con ;\n"
    "f.fst:5: data \"1/4/1972\" non nella forma GG/MM/AAAA\n"
    "f.fst:6: data \"15\" non nella forma GG/MM/AAAA\n"
    "f.fst:7: data \"01/04/72\" non nella forma GG/MM/AAAA\n"
    "f.fst:8: giorno inesistente nella data \"32/01/1982\"\n"
    "f.fst:9: giorno inesistente nella data \"30/02/1982\"\n"
    "f.fst:11: mese fuori da 1-12 nella data \"15/13/1982\"\n"
    "f.fst:12: mese fuori da 1-12 nella data \"15/00/1982\"\n"
    "f.fst:13: l'anno della data \"15/01/19x2\" non è un numero\n"
    "f.fst:14: meno di tre campi (Nome. Cognome. GG/MM/AAAA.)\n"
    "f.fst:15: data \"Rossi\" non nella forma GG/MM/AAAA\n"
    "f.fst:16: riga senza dati, contata come una persona senza nome né data\n"
    "f.fst:17: nome più lungo di 40 colonne, tagliato\n"
    "f.fst:18: cognome più lungo di 40 colonne, tagliato\n"
    "f.fst:19: riga più lunga di 255 caratteri, tagliata\n"
    "f.fst:22: byte non UTF-8, mostrati come caratteri del code page 437 (vedi --codifica)\n";

TEST(Controllo, EveryKindOfLineGetsItsWarning) {
  for (const std::size_t per_lettura : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    SCOPED_TRACE(per_lettura);
    const Controllo c = Controlla(kOgniTipo, "", per_lettura);
    EXPECT_EQ(c.uscita, kAvvisiOgniTipo);
    EXPECT_EQ(c.esito.righe, 22u);
    EXPECT_EQ(c.esito.persone, 20u);
    EXPECT_EQ(c.esito.avvisi, 17u);
    EXPECT_EQ(c.esito.stato, 0);
    EXPECT_EQ(Riepilogo(c.esito), "22 righe, 20 persone, 17 avvisi\n");
  }
}

TEST(Controllo, AGoodFileGivesOnlyItsCount) {
  const Controllo c = Controlla("; nota\r\nTebro. Morvalesi.   01/04/1972.\r\nGi\xC3\xB2. Ros. 29/02/1980. e altro\n");
  EXPECT_EQ(c.uscita, "");
  EXPECT_EQ(Riepilogo(c.esito), "3 righe, 2 persone, 0 avvisi\n");
  EXPECT_EQ(Riepilogo({}), "0 righe, 0 persone, 0 avvisi\n");
  EXPECT_EQ(Riepilogo({1, 1, 1, 0}), "1 riga, 1 persona, 1 avviso\n");
}

// A day 00 and a year 0000 or none at all are how a file says "not known":
// the report leaves them blank, as meant. A month 00, a year of two digits
// or of a few, are no such thing.
TEST(Controllo, ADayOrYearNotKnownIsNoFault) {
  struct Caso {
    const char* data;
    std::string avviso;  // after "f.fst:1: ", empty for none
  };
  const Caso casi[] = {
      {"00/07/1995", ""},
      {"12/09/0000", ""},
      {"00/09/0000", ""},
      {"29/02/0000", ""},
      {"12/09", ""},
      {"12/09/", ""},
      {"31/09/0000", "giorno inesistente nella data \"31/09/0000\""},
      {"00/00/1960", "mese fuori da 1-12 nella data \"00/00/1960\""},
      {"00/13", "mese fuori da 1-12 nella data \"00/13\""},
      {"12/09/00", "data \"12/09/00\" non nella forma GG/MM/AAAA"},
      {"12/09/84", "data \"12/09/84\" non nella forma GG/MM/AAAA"},
      {"12/09/000", "data \"12/09/000\" non nella forma GG/MM/AAAA"},
      {"12/09/0", "data \"12/09/0\" non nella forma GG/MM/AAAA"},
      {"12/09/0972", "data \"12/09/0972\" non nella forma GG/MM/AAAA"},
      {"12/09/00000", "data \"12/09/00000\" non nella forma GG/MM/AAAA"},
      {"12/9", "data \"12/9\" non nella forma GG/MM/AAAA"},
      {"0/09/1990", "data \"0/09/1990\" non nella forma GG/MM/AAAA"},
      {"12/09/00x0", "l'anno della data \"12/09/00x0\" non è un numero"},
  };
  for (const bool scorciatoia : {true, false}) {
    dettaglio::controllo_senza_scorciatoia = !scorciatoia;
    for (const Caso& caso : casi) {
      SCOPED_TRACE(std::string(caso.data) + (scorciatoia ? "" : ", every line by the reader's rules"));
      const Controllo c = Controlla("Anna. Neri. "s + caso.data + ".\r\n");
      EXPECT_EQ(c.uscita, caso.avviso.empty() ? "" : "f.fst:1: " + caso.avviso + "\n");
    }
  }
  dettaglio::controllo_senza_scorciatoia = false;
}

// Bytes that are not UTF-8 are code page 437, as a file of the old days
// holds them: a warning only in a file that is UTF-8 elsewhere, wherever
// its first UTF-8 comes, and in the order of the lines.
TEST(Controllo, BytesThatAreNotUtf8AreWarnedAboutOnlyInAUtf8File) {
  const std::string cp437 = "J\x81rgen. Neri. 01/02/1990.\r\nAnna. Neri. 32/01/1982.\r\nS\x94. Neri. 01/02/1990.\r\n";
  const std::string avviso = "byte non UTF-8, mostrati come caratteri del code page 437 (vedi --codifica)\n";
  EXPECT_EQ(Controlla(cp437).uscita, "f.fst:2: giorno inesistente nella data \"32/01/1982\"\n");
  EXPECT_EQ(Controlla(cp437 + "Gi\xC3\xB2. Ros. 01/02/1980.\r\n").uscita,
            "f.fst:1: " + avviso + "f.fst:2: giorno inesistente nella data \"32/01/1982\"\nf.fst:3: " + avviso);
  EXPECT_EQ(Controlla("Gi\xC3\xB2. R\xFF. 01/02/1980.\r\n").uscita, "f.fst:1: " + avviso);
  EXPECT_EQ(Controlla("Gi\xC3\xB2. R\xFF. 32/02/1980.\r\n").esito.avvisi, 1u);
  EXPECT_EQ(Controlla("Gi\xC3\xB2. R\xFF. 32/02/1980.\r\n").uscita,
            "f.fst:1: giorno inesistente nella data \"32/02/1980\"; " + avviso);
}

TEST(Controllo, WhatTheConversionCouldNotReadIsWarnedAtItsLine) {
  std::string file;
  for (int i = 0; i < 30000; ++i) file += "Anna. Neri. 01/02/1990.\r\n";
  file += "J\x81rgen. Neri. 01/02/1990.\r\n\r\n";
  const Controllo c = Controlla(file, "CP1252", 5000);
  EXPECT_EQ(c.uscita,
            "f.fst:30001: byte non validi in CP1252, mostrati come ?\n"
            "f.fst:30002: riga senza dati, contata come una persona senza nome né data\n");
  const std::string utf16 = "\xFE\xFF\0A\0.\0 \0B\xDC\0\0.\0 \0" "0\0" "1\0/\0" "0\0" "1\0/\0" "2\0" "0\0" "0\0" "0\0."s;
  EXPECT_EQ(Controlla(utf16).uscita, "f.fst:1: byte non validi in UTF-16, mostrati come ?\n");
}

// A line without its final full stop is worth a warning exactly when the
// reader makes of it something else than of the same line with one, or
// when that line is worth one.
TEST(Controllo, ALineWithoutItsFinalFullStopIsJudgedAsTheReaderReadsIt) {
  for (const std::string riga : {"Paolo. Verdi. 03/01/1990", "Paolo. Verdi. 03/01/1990  ", "Mario. Rossi"}) {
    SCOPED_TRACE(riga);
    const auto record = [](const std::string& byte) {
      FileDati.Apri(std::make_unique<SorgenteProva>(byte));
      return RecordDelMese(0, true).at(0);
    };
    // The full stop the reader supplies stands after the last character
    // that is not a blank.
    const std::string con_punto = riga.substr(0, riga.find_last_not_of(' ') + 1) + ".";
    const TipoPersona senza = record(riga), con = record(con_punto);
    const bool uguali = senza.Nome == con.Nome && senza.Cognome == con.Cognome &&
                        senza.DataNas.Giorno == con.DataNas.Giorno && senza.DataNas.Mese == con.DataNas.Mese &&
                        senza.DataNas.Anno == con.DataNas.Anno;
    const bool avviso_con = Controlla(con_punto).esito.avvisi > 0;
    EXPECT_EQ(Controlla(riga).esito.avvisi > 0, !uguali || avviso_con);
  }
}

// The check passes over lines of the regular form without splitting them:
// over lines near that form, made at random, it must say what the
// reader's rules say of each.
TEST(Controllo, TheShortcutForRegularLinesAgreesWithTheReadersRules) {
  const char* const pezzi[] = {"Anna", "Rossi", ".", ". ", " ", "  ", "\t", "01", "/", "-", "04", "1972", "29/02/",
                               "31/04/", "15/13/", "00", "9", "x", "#", "/", ";", "Abcdefghij", "Abcdefghi", "\xC3\xB2",
                               "01/04/1972.", "15/01/1982", "\x7F"};
  std::uint32_t stato = 12345;
  const auto caso = [&](std::uint32_t n) {
    stato = stato * 1103515245u + 12345u;
    return (stato >> 16) % n;
  };
  std::string file;
  for (int riga = 0; riga < 4000; ++riga) {
    // Most lines begin in the regular form, so that the shortcut has its say.
    if (caso(4) != 0) {
      const char* const giorni[] = {"01", "28", "29", "30", "31", "00", "32", "1", "0x"};
      const char* const mesi[] = {"01", "02", "04", "12", "13", "00", "1/"};
      const char* const anni[] = {"1972", "0972", "10000", "19x2", "", "1972 ", "0000"};
      const char* const separatori[] = {"/", "-", ".", " ", "\t"};
      const char* const separatore = caso(2) ? "/" : separatori[caso(std::size(separatori))];
      const bool giusta = caso(2);
      const std::string nomi[] = {"Anna", "Nicc\xC3\xB2", "A\xFF", std::string(38, 'x'), std::string(39, 'x'),
                                  "\xC3\xA9" + std::string(37, 'x'), Ripeti("\xE6\x9D\x8E", 20),
                                  Ripeti("\xE6\x9D\x8E", 13), "e\xCC\x81", "A\tB", " "};
      file += nomi[caso(std::size(nomi))] + (caso(2) ? ". " : " .\t") + nomi[caso(std::size(nomi))] + ". " + (giusta ? "28" : giorni[caso(std::size(giorni))]) +
              separatore + (giusta ? "02" : mesi[caso(std::size(mesi))]) + separatore +
              (giusta ? "1972" : anni[caso(std::size(anni))]) + (caso(4) ? "." : "");
    }
    const std::uint32_t n = caso(2) ? 0 : caso(8);
    for (std::uint32_t k = 0; k < n; ++k) file += pezzi[caso(std::size(pezzi))];
    file += "\r\n";
  }
  dettaglio::controllo_senza_scorciatoia = true;
  const Controllo regole = Controlla(file);
  dettaglio::controllo_senza_scorciatoia = false;
  const Controllo scorciatoia = Controlla(file);
  // The first line where they differ, rather than the whole output.
  const auto diverge = std::mismatch(scorciatoia.uscita.begin(), scorciatoia.uscita.end(), regole.uscita.begin(),
                                     regole.uscita.end());
  EXPECT_TRUE(diverge.first == scorciatoia.uscita.end() && diverge.second == regole.uscita.end())
      << std::string(diverge.second, std::find(diverge.second, regole.uscita.end(), '\n'));
  EXPECT_EQ(scorciatoia.esito.persone, regole.esito.persone);
  EXPECT_EQ(scorciatoia.esito.avvisi, regole.esito.avvisi);
  // Both kinds of line are there.
  EXPECT_GT(regole.esito.avvisi, 500u);
  EXPECT_LT(regole.esito.avvisi, regole.esito.persone - 500);
  // And the fixture of every kind reads the same either way.
  dettaglio::controllo_senza_scorciatoia = true;
  EXPECT_EQ(Controlla(kOgniTipo).uscita, kAvvisiOgniTipo);
  dettaglio::controllo_senza_scorciatoia = false;
}

// What the check quotes from the file, and the file's name, come out as
// the listing shows them: no byte of them can act on the terminal that
// reads the warnings.
TEST(Controllo, TheFilesTextAndNameComeOutAsTheListingShowsThem) {
  struct Caso {
    std::string riga, codifica, data;
  };
  const Caso casi[] = {
      // Escape sequences that would set the title and the colours: their
      // codes as code page 437 glyphs.
      {"A. B. \x1B]2;PWNED\x07\x1B[41mX.\n", "", "\u2190]2;PWNED\u2022\u2190[41mX"},
      {"A. B. 1\x7F/0\x01/1\t90.\n", "", "1\u2302/0\u263A/1\u25CB90"},
      // A NUL converted from another character set: its blank glyph.
      {"A. B. 1\0/02/1990.\n"s, "CP1252", "1 /02/1990"},
      {"A. B. 1\0/02/1990.\n"s, "", "1 /02/1990"},
      // The C1 controls and a bidirectional control: "?"; UTF-8 otherwise,
      // itself; a byte that is no UTF-8, its code page 437 character.
      {"A. B. \xC2\x9B" "2J\xC2\x85/\xE2\x80\xAE/\xC3\xB2.\n", "", "?2J?/?/\u00F2"},
      {"A. B. 1\x81/02/1990.\n", "", "1\u00FC/02/1990"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.riga);
    EXPECT_EQ(Controlla(caso.riga, caso.codifica).uscita, "f.fst:1: data \"" + caso.data + "\" non nella forma GG/MM/AAAA\n");
  }
  FileDati.Apri(std::make_unique<SorgenteProva>("# nota\n"));
  std::string uscita;
  ControllaFile(FileDati, "a\x1B[2J\x9B\xC2\x9B" "b.fst", "", [&](std::string_view r) { uscita += r; });
  EXPECT_EQ(uscita, "a\u2190[2J\u00A2?b.fst:1: sembra un commento, ma le note iniziano con ;\n");
}

TEST(Controllo, AReadFailureStopsTheCheckWithItsStatus) {
  FileDati.Apri(SorgenteCheFallisce("Anna. Neri. 32/01/1982.\r\nAnna. Neri. 01/02/1990.\r\n", 30, EIO));
  std::string uscita;
  const EsitoControllo e = ControllaFile(FileDati, "f.fst", "", [&](std::string_view r) { uscita += r; });
  EXPECT_EQ(e.stato, EIO);
  EXPECT_EQ(uscita, "f.fst:1: giorno inesistente nella data \"32/01/1982\"\n");
  // A read that fails at once (a directory opened as the file), or where a
  // line ends: a failure still, not an empty file or its last line.
  for (const std::size_t da : {std::size_t{0}, std::size_t{25}}) {
    SCOPED_TRACE(da);
    FileDati.Apri(SorgenteCheFallisce("Anna. Neri. 01/02/1990.\r\nAnna. Neri. 01/02/1990.\r\n", da, EISDIR));
    EXPECT_EQ(ControllaFile(FileDati, "f.fst", "", [](std::string_view) {}).stato, EISDIR);
  }
}

}  // namespace
