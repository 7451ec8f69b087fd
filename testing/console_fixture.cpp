/*
 * Turns cells of a Screen into strings or a test result, so that tests can compare text and
 * colours by row. Nothing here changes the screen.
 */
#include "testing/console_fixture.h"

#include <cstdio>

#include "text/cp437.h"

std::string Riga(const Screen& s, int riga, int da, int a) {
  std::string out;
  for (int x = da; x <= a; ++x) {
    const Cella& c = s.At(x, riga);
    // A cell with added marks, or half of a wide character, becomes "?" too, so string index and
    // column stay in step.
    const int codice = c.segni == 0 && c.parte == Cella::kIntera ? cp437::Codice(c.car) : -1;
    out += codice < 0 ? '?' : static_cast<char>(codice);
  }
  return out;
}

std::string RigaUtf8(const Screen& s, int riga) {
  std::string out;
  for (int x = 1; x <= Screen::kColonne; ++x) AccodaGlifo(s.At(x, riga), out);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, which erases everything.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string Centrata(std::string_view testo) {
  // Needs at most 80 bytes, as the subtraction is unsigned. Five bytes get 37 blanks and start at
  // column 38.
  std::string riga((80 - testo.size()) / 2, ' ');
  riga += testo;
  riga.resize(80, ' ');
  return riga;
}

std::string RigaSenzaCoda(const Screen& s, int riga) {
  std::string r = Riga(s, riga);
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

std::string AttributiRiga(const Screen& s, int riga, int da, int a) {
  std::string out;
  for (int x = da; x <= a; ++x) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", s.At(x, riga).attr);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

::testing::AssertionResult RigaConAttributo(const Screen& s, int riga, std::uint8_t attr, int da, int a) {
  // Stops at the first cell that differs and names its column.
  for (int x = da; x <= a; ++x)
    if (s.At(x, riga).attr != attr)
      return ::testing::AssertionFailure() << "row " << riga << " column " << x << " has attribute "
                                           << int(s.At(x, riga).attr) << ", expected " << int(attr);
  return ::testing::AssertionSuccess();
}
