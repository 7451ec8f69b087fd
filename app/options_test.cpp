/*
 * Checks how a command line is split into options and plain arguments, and which single line an
 * unacceptable one produces. Most tests hand a list of arguments to one helper, which builds the
 * argc and argv that LeggiOpzioni expects, and then look at the kind of result, the option values
 * and the index of the first plain argument. The date parser is also called directly. The tests
 * share no state and start no process, so they can run in any order.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the arguments without the program name and puts that name in front, so an index in the
// result counts as it does in main: the first argument is 1. The list is taken by value because it
// is changed here. The pointers refer to strings that die on return, while the result holds its
// texts as std::string.
EsitoOpzioni Leggi(std::vector<std::string> argomenti) {
  // This must come before the pointers are collected: inserting moves the strings and may
  // reallocate the vector, which would leave earlier c_str() pointers dangling.
  argomenti.insert(argomenti.begin(), "festiva4");
  std::vector<const char*> argv;
  for (const auto& a : argomenti) argv.push_back(a.c_str());
  // As in main, argv[argc] is null. The size passed below is that of the strings, so this entry is
  // not counted.
  argv.push_back(nullptr);
  return LeggiOpzioni(static_cast<int>(argomenti.size()), argv.data());
}

// The expected index shows how many arguments the options took: a value after a space takes its
// own place, one after "=" does not. "--giorni 7" gives 3, which equals argc and so means no plain
// argument is left; "--giorni=366 --eta tebro.fst" gives 3 as well, and there it is the file.
TEST(Opzioni, OnlyTheLeadingArgumentsThatBeginWithTwoDashesAreOptions) {
  struct Caso {
    std::vector<std::string> argomenti;
    int primo;  // the first plain argument
    // 0 stands for an absent --giorni; it cannot be mistaken for a given value, since 0 itself is
    // refused.
    int giorni;
    bool eta;
  };
  const Caso casi[] = {
      {{}, 1, 0, false},
      {{"tebro.fst", "4"}, 1, 0, false},
      {{"-1"}, 1, 0, false},  // a month argument, as it always was
      {{"--eta", "tebro.fst", "0"}, 2, 0, true},
      {{"--giorni", "7"}, 3, 7, false},
      {{"--giorni=366", "--eta", "tebro.fst"}, 3, 366, true},
      // Any beginning of a name that no other option shares, as getopt_long
      // takes it, with its value after it or after "=".
      {{"--gio", "1"}, 3, 1, false},
      {{"--g", "5"}, 3, 5, false},
      {{"--g=5", "tebro.fst"}, 2, 5, false},
      {{"--e"}, 2, 0, true},
      {{"--et", "--g", "2", "tebro.fst"}, 4, 2, true},
      {{"--", "--eta"}, 2, 0, false},  // after a lone "--", a plain argument
      {{"tebro.fst", "--eta"}, 1, 0, false},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(::testing::PrintToString(caso.argomenti));
    const EsitoOpzioni e = Leggi(caso.argomenti);
    // A fatal check: an unexpected error ends the whole test here, with the message that explains
    // it, and the remaining cases are not run.
    ASSERT_EQ(e.tipo, EsitoOpzioni::kProsegui) << e.messaggio;
    EXPECT_EQ(e.primo, caso.primo);
    EXPECT_EQ(e.opzioni.giorni, caso.giorni);
    EXPECT_EQ(e.opzioni.eta, caso.eta);
  }
}

TEST(Opzioni, HelpAndVersionAreAnsweredWhereTheyStand) {
  EXPECT_EQ(Leggi({"--help"}).tipo, EsitoOpzioni::kAiuto);
  EXPECT_EQ(Leggi({"--version", "a", "b", "c"}).tipo, EsitoOpzioni::kVersione);
  EXPECT_EQ(Leggi({"--eta", "--help"}).tipo, EsitoOpzioni::kAiuto);
  // The unknown option comes first, so the error wins over the help that follows it.
  EXPECT_EQ(Leggi({"--bogus", "--help"}).tipo, EsitoOpzioni::kErrore);
  // In the order written: what follows the answered option is not looked at.
  EXPECT_EQ(Leggi({"--help", "--bogus"}).tipo, EsitoOpzioni::kAiuto);
  EXPECT_EQ(Leggi({"--help", "--version"}).tipo, EsitoOpzioni::kAiuto);
  EXPECT_EQ(Leggi({"--version", "--help"}).tipo, EsitoOpzioni::kVersione);
  EXPECT_EQ(Leggi({"--help", "--giorni", "0"}).tipo, EsitoOpzioni::kAiuto);
  // One letter is enough here, as no other option begins with "h", nor with "v" below.
  EXPECT_EQ(Leggi({"--h"}).tipo, EsitoOpzioni::kAiuto);
  EXPECT_EQ(Leggi({"--v"}).tipo, EsitoOpzioni::kVersione);
  // The file name has already ended the options, so this --help is a plain argument.
  EXPECT_EQ(Leggi({"tebro.fst", "--help"}).tipo, EsitoOpzioni::kProsegui);
  // "-h" is the help only alone: beside anything else it stays a month or
  // file argument for the start-up check to judge.
  EXPECT_EQ(Leggi({"-h"}).tipo, EsitoOpzioni::kAiuto);
  EXPECT_EQ(Leggi({"-h", "4"}).tipo, EsitoOpzioni::kProsegui);
  EXPECT_EQ(Leggi({"--eta", "-h"}).tipo, EsitoOpzioni::kProsegui);
}

TEST(Opzioni, DataAndFormatoTakeTheirValues) {
  const EsitoOpzioni e = Leggi({"--data", "29/02/2028", "--formato=ics", "tebro.fst"});
  ASSERT_EQ(e.tipo, EsitoOpzioni::kProsegui) << e.messaggio;
  // Fatal, because reading through an empty optional below would be undefined.
  ASSERT_TRUE(e.opzioni.data.has_value());
  EXPECT_EQ(e.opzioni.data->anno, 2028);
  EXPECT_EQ(e.opzioni.data->mese, 2);
  EXPECT_EQ(e.opzioni.data->giorno, 29);
  EXPECT_EQ(e.opzioni.formato, Formato::kIcs);
  // The program is 0, --data and its value are 1 and 2, --formato=ics is 3, so the file is 4.
  EXPECT_EQ(e.primo, 4);
  EXPECT_EQ(Leggi({"--formato", "tsv", "--giorni", "7"}).opzioni.formato, Formato::kTsv);
  EXPECT_EQ(Leggi({}).opzioni.formato, Formato::kSchermo);
  EXPECT_FALSE(Leggi({}).opzioni.data.has_value());
}

// Leap years follow the Gregorian rule: 2000 divides by 400 and has a 29 February, 1900 divides by
// 100 only and has none. "+1/01/2027" and "01-01-2027" have the right length of ten, so counting
// characters is not enough: digits and slashes must stand in their places.
TEST(Opzioni, ADateMustBeWrittenInFullAndExist) {
  struct Caso {
    const char* testo;
    bool valida;
  };
  const Caso casi[] = {
      {"29/02/2028", true},  {"29/02/2000", true},  {"31/12/9999", true},  {"01/01/0001", true},
      {"29/02/2027", false}, {"29/02/1900", false}, {"31/04/2027", false}, {"00/01/2027", false},
      {"01/13/2027", false}, {"01/00/2027", false}, {"01/01/0000", false}, {"1/1/2027", false},
      {"01-01-2027", false}, {"01/01/27", false},   {"+1/01/2027", false}, {"01/01/2027 ", false},
      {"", false},
  };
  for (const Caso& caso : casi) EXPECT_EQ(DataDaTesto(caso.testo).has_value(), caso.valida) << caso.testo;
}

// The whole text is compared, final newline included, so changing a message means changing it here
// too. An ambiguous beginning is quoted as typed but without its value ("--co=CP1252" gives --co),
// whereas an abbreviated --giorni is reported by its full name. "--=x" has an empty name, which
// begins every option, yet it is unknown and not ambiguous.
TEST(Opzioni, EachWrongOptionIsOneLineNamingIt) {
  struct Caso {
    std::vector<std::string> argomenti;
    std::string messaggio;
  };
  const Caso casi[] = {
      {{"--bogus"}, "festiva4: opzione sconosciuta --bogus (festiva4 --help elenca le opzioni)\n"},
      // A beginning that several names share.
      {{"--c"}, "festiva4: l'opzione --c è ambigua: può essere --codifica o --controlla (festiva4 --help elenca le opzioni)\n"},
      {{"--co=CP1252", "tebro.fst"},
       "festiva4: l'opzione --co è ambigua: può essere --codifica o --controlla (festiva4 --help elenca le opzioni)\n"},
      {{"--eta", "--c", "tebro.fst"},
       "festiva4: l'opzione --c è ambigua: può essere --codifica o --controlla (festiva4 --help elenca le opzioni)\n"},
      {{"--=x"}, "festiva4: opzione sconosciuta --=x (festiva4 --help elenca le opzioni)\n"},
      {{"--eta=3"}, "festiva4: l'opzione --eta non vuole un valore (festiva4 --help elenca le opzioni)\n"},
      {{"--giorni"}, "festiva4: l'opzione --giorni vuole un numero di giorni, da 1 a 366\n"},
      {{"--giorni", "0"}, "festiva4: --giorni 0: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "367"}, "festiva4: --giorni 367: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "x"}, "festiva4: --giorni x: il numero di giorni va da 1 a 366\n"},
      {{"--giorni=+7"}, "festiva4: --giorni +7: il numero di giorni va da 1 a 366\n"},
      {{"--giorni", "7 "}, "festiva4: --giorni 7 : il numero di giorni va da 1 a 366\n"},
      {{"--data"}, "festiva4: l'opzione --data vuole una data, GG/MM/AAAA\n"},
      {{"--data", "29/02/2027"}, "festiva4: --data 29/02/2027: la data va scritta GG/MM/AAAA e deve esistere\n"},
      {{"--data=2027-02-28"}, "festiva4: --data 2027-02-28: la data va scritta GG/MM/AAAA e deve esistere\n"},
      {{"--formato"}, "festiva4: l'opzione --formato vuole un formato, tsv o ics\n"},
      {{"--formato", "csv"}, "festiva4: --formato csv: i formati sono tsv e ics\n"},
      {{"--formato=TSV"}, "festiva4: --formato TSV: i formati sono tsv e ics\n"},
      // A month argument: two plain arguments, or one of one or two characters.
      {{"--giorni", "7", "4"}, "festiva4: con --giorni non si indica il mese, solo il file\n"},
      {{"--giorni", "7", "12"}, "festiva4: con --giorni non si indica il mese, solo il file\n"},
      {{"--g", "7", "$C"}, "festiva4: con --giorni non si indica il mese, solo il file\n"},
      {{"--giorni", "7", "xx"}, "festiva4: con --giorni non si indica il mese, solo il file\n"},
      {{"--giorni", "7", "tebro.fst", "4"}, "festiva4: con --giorni non si indica il mese, solo il file\n"},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(::testing::PrintToString(caso.argomenti));
    const EsitoOpzioni e = Leggi(caso.argomenti);
    EXPECT_EQ(e.tipo, EsitoOpzioni::kErrore);
    EXPECT_EQ(e.messaggio, caso.messaggio);
  }
  // The counterpart of the month cases: a single plain argument longer than two characters is
  // taken as the file, which --giorni allows.
  EXPECT_EQ(Leggi({"--giorni", "7", "tebro.fst"}).tipo, EsitoOpzioni::kProsegui);
}

}  // namespace
