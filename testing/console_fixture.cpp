#include "testing/console_fixture.h"

#include <cstdio>

std::string Riga(const Screen& s, int riga, int da, int a) {
  std::string out;
  for (int x = da; x <= a; ++x) out += static_cast<char>(s.At(x, riga).car);
  return out;
}

std::string Centrata(std::string_view testo) {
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
  for (int x = da; x <= a; ++x)
    if (s.At(x, riga).attr != attr)
      return ::testing::AssertionFailure() << "row " << riga << " column " << x << " has attribute "
                                           << int(s.At(x, riga).attr) << ", expected " << int(attr);
  return ::testing::AssertionSuccess();
}
