/*
 * Feeds bytes to the key decoder as a terminal would send them and compares the codes that come
 * out. A helper runs each byte string through a fresh decoder, closes what is left unfinished and
 * drains the queue; the table of cases and the random tests rest on it. The tests about timing,
 * breaks and cursor reports drive a decoder step by step instead, since there the result depends
 * on the order of the calls. The last test also calls the stateless decoding function directly, to
 * see that it gets through any noise.
 */
#include "console/keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The codes a run of bytes gives once the wait for the rest is over.
std::vector<int> Codici(std::string_view byte) {
  // No cursor position is asked for here, so a report is decoded like any key: it gives its key's
  // codes or nothing.
  DecodificatoreTasti d;
  d.Aggiungi(byte);
  // Without this call a run that ends in a lone Esc or half a character would stay held and give
  // no codes for it.
  d.ChiudiSequenza();
  std::vector<int> out;
  while (!d.Vuoto()) out.push_back(d.Preleva());
  return out;
}

struct Caso {
  const char* nome;
  // A std::string, since one case holds a zero byte.
  std::string byte;
  std::vector<int> codici;
};

TEST(Tasti, FromTerminalBytesToPcCodes) {
  // A literal has to be split where a hex escape is followed by a hex digit: "\xc3" "a" is two
  // bytes, while "\xc3a" would be read as one escape. The Ctrl-Space case passes its length,
  // because a string built from the bare literal would end at the leading zero.
  const Caso casi[] = {
      {"letters and signs", "aZ9 ~", {'a', 'Z', '9', ' ', '~'}},
      {"Enter as CR", "\r", {13}},
      {"Enter as LF", "\n", {13}},
      {"Backspace as DEL", "\x7f", {8}},
      {"Backspace as BS", "\b", {8}},
      {"Tab", "\t", {9}},
      {"Ctrl-C", "\x03", {3}},
      {"lone Esc", "\x1b", {27}},
      {"Esc Esc", "\x1b\x1b", {27, 27}},
      {"Esc then a letter (Alt-x)", "\x1bx", {27, 'x'}},
      {"UTF-8 a grave", "\xc3\xa0", {133}},
      {"UTF-8 box corner", "\xe2\x94\x98", {217}},
      {"UTF-8 full block", "\xe2\x96\x88", {219}},
      {"UTF-8 no-break space", "\xc2\xa0", {255}},
      {"UTF-8 outside the code page", "\xe2\x82\xac" "a", {'a'}},
      {"UTF-8 heart is not the break", "\xe2\x99\xa5", {}},
      {"UTF-8 broken: lead then ASCII", "\xc3" "a", {'a'}},
      {"UTF-8 overlong", "\xc0\xaf" "b", {'b'}},
      {"lone continuation byte", "\x80" "c", {'c'}},
      {"Ctrl-Space would announce a scan code", std::string("\0d", 2), {'d'}},
      {"Up CSI", "\x1b[A", {0, 72}},
      {"Down SS3", "\x1bOB", {0, 80}},
      {"Right CSI", "\x1b[C", {0, 77}},
      {"Left SS3", "\x1bOD", {0, 75}},
      {"Ctrl-Up with modifiers", "\x1b[1;5A", {0, 72}},
      {"Shift-Left with modifiers", "\x1b[1;2D", {0, 75}},
      {"rxvt Shift-Up", "\x1b[a", {0, 72}},
      {"rxvt Ctrl-Down", "\x1bOb", {0, 80}},
      {"Home CSI H", "\x1b[H", {0, 71}},
      {"Home SS3 H", "\x1bOH", {0, 71}},
      {"Home 1~", "\x1b[1~", {0, 71}},
      {"Home rxvt 7~", "\x1b[7~", {0, 71}},
      {"End CSI F", "\x1b[F", {0, 79}},
      {"End 4~", "\x1b[4~", {0, 79}},
      {"End rxvt 8~", "\x1b[8~", {0, 79}},
      {"Ins", "\x1b[2~", {0, 82}},
      {"Del", "\x1b[3~", {0, 83}},
      {"Ctrl-Del", "\x1b[3;5~", {0, 83}},
      {"rxvt Shift-Del", "\x1b[3$", {0, 83}},
      {"rxvt Ctrl-Del", "\x1b[3^", {0, 83}},
      {"PgUp", "\x1b[5~", {0, 73}},
      {"PgDn", "\x1b[6~", {0, 81}},
      {"F1 SS3", "\x1bOP", {0, 59}},
      {"F2 SS3", "\x1bOQ", {0, 60}},
      {"F3 SS3", "\x1bOR", {0, 61}},
      {"F4 SS3", "\x1bOS", {0, 62}},
      {"Ctrl-F1 CSI", "\x1b[1;5P", {0, 59}},
      {"F1 11~", "\x1b[11~", {0, 59}},
      {"F4 14~", "\x1b[14~", {0, 62}},
      {"F5 15~", "\x1b[15~", {0, 63}},
      {"F6", "\x1b[17~", {0, 64}},
      {"F7", "\x1b[18~", {0, 65}},
      {"F8", "\x1b[19~", {0, 66}},
      {"F9", "\x1b[20~", {0, 67}},
      {"F10", "\x1b[21~", {0, 68}},
      {"Shift-F10", "\x1b[21;2~", {0, 68}},
      {"F11", "\x1b[23~", {0, 133}},
      {"F12", "\x1b[24~", {0, 134}},
      {"Linux console F1", "\x1b[[A", {0, 59}},
      {"Linux console F5", "\x1b[[E", {0, 63}},
      {"Shift-Tab", "\x1b[Z", {0, 15}},
      {"keypad Enter SS3", "\x1bOM", {13}},
      {"unknown ~ number", "\x1b[99~x", {'x'}},
      {"unknown final", "\x1b[1;5Xy", {'y'}},
      {"unknown Linux console key", "\x1b[[Z" "a", {'a'}},
      {"cursor position report is no F3", "\x1b[12;40R" "z", {'z'}},
      {"SGR mouse report", "\x1b[<0;10;5M" "q", {'q'}},
      {"focus in", "\x1b[I", {}},
      {"intermediate byte", "\x1b[2 q" "w", {'w'}},
      {"CSI cut short at the end", "\x1b[1;", {}},
      {"Ctrl-C breaks a sequence off", "\x1b[1\x03", {3}},
      {"Esc breaks a sequence off", "\x1b[1\x1b[B", {0, 80}},
      {"a run of keys", "a\x1b[Ab\x1bOPc\r", {'a', 0, 72, 'b', 0, 59, 'c', 13}},
  };
  for (const Caso& c : casi) EXPECT_EQ(Codici(c.byte), c.codici) << c.nome;
}

// No call closes the sequence here: each key must come out by itself as soon as its last byte is
// in, and not before.
TEST(Tasti, AKeyCutShortWaitsForItsRest) {
  DecodificatoreTasti d;
  d.Aggiungi("\x1b");
  EXPECT_TRUE(d.Vuoto());
  EXPECT_TRUE(d.InSospeso());
  d.Aggiungi("[");
  d.Aggiungi("1;5");
  EXPECT_TRUE(d.Vuoto());
  // The B completes Esc [ 1 ; 5 B, which gives 0 and 80; x is a key of its own, and the byte after
  // it stays held as the start of a character.
  d.Aggiungi("Bx\xc3");
  // An assertion that stops the test, because taking a code from an empty queue is undefined.
  ASSERT_FALSE(d.Vuoto());
  EXPECT_EQ(d.Preleva(), 0);
  EXPECT_EQ(d.Preleva(), 80);
  EXPECT_EQ(d.Preleva(), 'x');
  EXPECT_TRUE(d.Vuoto());
  EXPECT_TRUE(d.InSospeso());  // half a UTF-8 character
  d.Aggiungi("\xa0");
  EXPECT_EQ(d.Preleva(), 133);
  EXPECT_FALSE(d.InSospeso());
}

// Closing uses up the held Esc, so nothing remains for a later "[A" to complete and it comes out
// as two characters, not as the Up key.
TEST(Tasti, TheWaitOverALoneEscIsTheEscKey) {
  DecodificatoreTasti d;
  d.Aggiungi("\x1b");
  d.ChiudiSequenza();
  ASSERT_FALSE(d.Vuoto());
  EXPECT_EQ(d.Preleva(), 27);
  EXPECT_FALSE(d.InSospeso());
  // ...and bytes arriving later are keys of their own.
  d.Aggiungi("[A");
  EXPECT_EQ(d.Preleva(), '[');
  EXPECT_EQ(d.Preleva(), 'A');
}

TEST(Tasti, BreakTakesAwayItselfAndWhatCameBefore) {
  DecodificatoreTasti d;
  // The queue holds a, b, 0, 80, 3, c, d. The break removes everything up to and including the 3,
  // so both codes of the Down key go together.
  d.Aggiungi("ab\x1b[B\x03" "cd");
  EXPECT_TRUE(d.TogliFinoAInterruzione());
  EXPECT_EQ(d.Preleva(), 'c');
  EXPECT_EQ(d.Preleva(), 'd');
  EXPECT_FALSE(d.TogliFinoAInterruzione());
  d.Aggiungi("\x1b[24~");  // F12's scan code 134, and no scan code is 3
  EXPECT_FALSE(d.TogliFinoAInterruzione());
  // A call that finds no break must leave the queue alone: the 0 of F12 is still at its front.
  EXPECT_EQ(d.Preleva(), 0);
}

// The terminal's answer to where its cursor is has the form of a key's
// sequence; on row 1 it is even a key (Ctrl-F3 is "Esc [ 1 ; 5 R"). Once
// the question is asked, the next such answer is the answer, wherever it
// falls among the keys and however it is cut; the one after it is a key
// again.
TEST(Tasti, TheCursorPositionReportIsTheAnswerOnceAskedAndOnlyOnce) {
  struct CasoPosizione {
    const char* nome;
    // Each piece is added by a call of its own, like a separate read.
    std::vector<std::string> pezzi;
    std::vector<int> codici;
    std::optional<PosizioneCursore> posizione;
  };
  // In the row with two reports, the first is taken as the answer and the second, no longer
  // expected, gives F3. With three numbers the text is not "row;column", but the key lookup reads
  // just the first parameter, 1, and finds F3.
  const CasoPosizione casi[] = {
      {"alone", {"\x1b[12;40R"}, {}, PosizioneCursore{12, 40}},
      {"on row 1, where it is also Ctrl-F3", {"\x1b[1;5R"}, {}, PosizioneCursore{1, 5}},
      {"among keys", {"a\x1b[1;80Rb"}, {'a', 'b'}, PosizioneCursore{1, 80}},
      {"cut in three reads", {"\x1b[", "3;", "7R"}, {}, PosizioneCursore{3, 7}},
      {"after a key's sequence", {"\x1b[A\x1b[25;1R"}, {0, 72}, PosizioneCursore{25, 1}},
      {"only the first answer", {"\x1b[2;2R\x1b[1;5R"}, {0, 61}, PosizioneCursore{2, 2}},
      {"one number is no answer", {"\x1b[5R"}, {}, std::nullopt},
      {"three numbers are no answer, but F3", {"\x1b[1;2;3R"}, {0, 61}, std::nullopt},
      {"a private marker is no answer", {"\x1b[?1;2R"}, {}, std::nullopt},
  };
  for (const CasoPosizione& c : casi) {
    SCOPED_TRACE(c.nome);
    DecodificatoreTasti d;
    d.AttendiPosizione();
    for (const std::string& pezzo : c.pezzi) d.Aggiungi(pezzo);
    d.ChiudiSequenza();
    std::vector<int> codici;
    while (!d.Vuoto()) codici.push_back(d.Preleva());
    EXPECT_EQ(codici, c.codici);
    EXPECT_EQ(d.Posizione(), c.posizione);
    // The decoder goes on expecting an answer until a report of the right form has come; other
    // sequences ending in R do not end the wait.
    EXPECT_EQ(d.PosizioneInArrivo(), !c.posizione.has_value());
  }
  // Not asked: the same bytes are keys, or nothing.
  EXPECT_EQ(Codici("\x1b[1;5R"), (std::vector<int>{0, 61}));
  // Here the first parameter is 12, and a letter final stands for a key only with no first
  // parameter or one of at most 1.
  EXPECT_EQ(Codici("\x1b[12;40R"), std::vector<int>{});
}

// Random input: the decoder never stops making progress, and pieces decode
// the same whatever precedes them. Sequences, known or not, never yield a
// character: a known key gives exactly 0 and its scan code (or, for the
// keypad's Enter, 13), anything else nothing.
TEST(Tasti, RandomBytesNeverLeakOutOfASequence) {
  // The fixed seed makes every run draw the same input, so a failure can be repeated.
  std::mt19937 caso(4711);
  // The order matters: the Esc O pieces leave out the last three. After Esc O a '$' is no final
  // byte, so it would break the sequence off and come out as a character.
  const std::string finali = "ABCDHFPQRSZabcdEGIMOXYz~$^@";  // $ ^ @ last
  // Makes one piece that is complete in itself, and tells whether it is a sequence, which must not
  // yield a character.
  auto pezzo = [&](std::string& byte, bool& sequenza) {
    sequenza = true;
    switch (caso() % 6) {
      case 0: {  // CSI with random parameters and final
        byte = "\x1b[";
        for (int n = static_cast<int>(caso() % 4); n > 0; --n) byte += "0123456789;<?"[caso() % 13];
        byte += finali[caso() % finali.size()];
        return;
      }
      case 1:
        byte = std::string("\x1bO") + finali[caso() % (finali.size() - 3)];  // not $ ^ @
        return;
      case 2:
        byte = std::string("\x1b[[") + static_cast<char>('A' + caso() % 26);
        return;
      case 3:
        sequenza = false;
        byte = std::string(1, static_cast<char>(' ' + caso() % 95));
        return;
      case 4:
        sequenza = false;
        byte = "\xc3\xa8";  // è
        return;
      default:
        sequenza = false;
        byte = std::string(1, static_cast<char>(caso() % 256));
        // An Esc or a byte from 0x80 up could join with the piece after it, as Esc followed by "["
        // would, and the pieces would no longer decode the same alone and together.
        if (byte[0] == '\x1b' || static_cast<unsigned char>(byte[0]) >= 0x80) byte = "\x07";
    }
  };
  for (int giro = 0; giro < 2000; ++giro) {
    std::string tutto;
    std::vector<int> attesi;
    for (int n = static_cast<int>(caso() % 12); n > 0; --n) {
      std::string byte;
      bool sequenza;
      pezzo(byte, sequenza);
      const std::vector<int> da_solo = Codici(byte);
      if (sequenza) {
        const bool invio = da_solo == std::vector<int>{13};  // the keypad's Enter, Esc O M
        EXPECT_TRUE(da_solo.empty() || invio || (da_solo.size() == 2 && da_solo[0] == 0))
            << testing::PrintToString(byte);
      }
      tutto += byte;
      attesi.insert(attesi.end(), da_solo.begin(), da_solo.end());
    }
    // No state may pass from one piece to the next: the joined bytes must give exactly the codes
    // of the pieces, in order.
    ASSERT_EQ(Codici(tutto), attesi) << testing::PrintToString(tutto);
  }
  // Plain noise: whatever it holds, every byte is used up.
  for (int giro = 0; giro < 2000; ++giro) {
    std::string rumore;
    for (int n = static_cast<int>(caso() % 40); n > 0; --n) rumore += static_cast<char>(caso() % 256);
    std::size_t usati = 0;
    while (usati < rumore.size()) {
      // Passing true says no more bytes are coming, so even a sequence cut short at the end must
      // be decided.
      const TastoDecodificato t = DecodificaTasto(std::string_view(rumore).substr(usati), true);
      // It has to stop the test: with 0 bytes consumed the loop would never end.
      ASSERT_GT(t.consumati, 0u) << testing::PrintToString(rumore);
      ASSERT_LE(t.quanti, 2);
      if (t.quanti == 2) {
        EXPECT_EQ(t.codici[0], 0);
      }
      usati += t.consumati;
    }
    // Fails if the last key claims more bytes than were left.
    ASSERT_EQ(usati, rumore.size());
  }
}

}  // namespace
