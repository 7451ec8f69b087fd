// The key decoder over arbitrary byte streams, fed in random chunks with
// random ends of the wait for a sequence's rest (ChiudiSequenza), random
// reads of the codes and random breaks. The input is a script: each step a
// control byte, then up to 15 bytes as the keyboard sent them.
//
// What must hold, whatever the bytes:
// - progress: with `completo`, DecodificaTasto takes at least one byte and
//   never more than it was given; after the end of a wait nothing is held;
// - a chunk boundary changes nothing: bytes that arrive in pieces decode as
//   the same bytes arriving at once, as long as the wait did not end between;
// - the codes are whole keys: a 0 is always followed by a scan code, and a
//   break (code 3) comes out exactly once for every byte 3 sent, so a Ctrl-C
//   is never lost or made up;
// - the queue is a queue: the codes read and what a break takes away are
//   those of a plain model of it;
// - in a script of odd length the terminal has been asked where its cursor
//   is: the answer found is the same however the bytes came.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "fuzz/check.h"
#include "fuzz/script.h"

namespace {

void Svuota(DecodificatoreTasti& d, std::vector<std::uint8_t>& dove) {
  while (!d.Vuoto()) dove.push_back(d.Preleva());
}

void Progresso(std::string_view byte) {
  for (const bool completo : {false, true}) {
    const TastoDecodificato t = DecodificaTasto(byte, completo);
    FUZZ_CHECK(t.consumati <= byte.size(), "took %zu of %zu bytes", t.consumati, byte.size());
    FUZZ_CHECK(t.quanti >= 0 && t.quanti <= 2, "%d codes", t.quanti);
    FUZZ_CHECK(!completo || byte.empty() || t.consumati > 0, "no progress with the wait over");
    FUZZ_CHECK(t.consumati > 0 || t.quanti == 0, "codes from no byte");
    if (t.quanti == 2) FUZZ_CHECK(t.codici[0] == 0 && t.codici[1] != 0, "pair %d %d", t.codici[0], t.codici[1]);
    if (t.quanti == 1) FUZZ_CHECK(t.codici[0] != 0, "a lone 0 announces a scan code that never comes");
  }
}

void TastiInteri(const std::vector<std::uint8_t>& codici) {
  for (std::size_t i = 0; i < codici.size(); ++i) {
    if (codici[i] != 0) continue;
    FUZZ_CHECK(i + 1 < codici.size() && codici[i + 1] != 0, "a 0 without its scan code at %zu", i);
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  Copione script(dati, n);

  DecodificatoreTasti a;  // reads codes and takes breaks as the program does
  DecodificatoreTasti b;  // the same chunks, drained at once: the model of a's queue
  DecodificatoreTasti r;  // each stretch between two ends of the wait in one piece
  std::deque<std::uint8_t> coda_a;  // what a holds, as the model says
  std::vector<std::uint8_t> tutti_b, tutti_r;
  std::string tratto, inviati;
  if (n % 2 == 1) {
    a.AttendiPosizione();
    b.AttendiPosizione();
    r.AttendiPosizione();
  }

  while (!script.Finito()) {
    const std::uint8_t controllo = script.Byte();
    const std::string pezzo(script.Testo(controllo & 15));
    inviati += pezzo;
    tratto += pezzo;
    Progresso(pezzo);

    a.Aggiungi(pezzo);
    b.Aggiungi(pezzo);
    if (controllo & 16) {  // the wait for a sequence's rest is over
      a.ChiudiSequenza();
      b.ChiudiSequenza();
      r.Aggiungi(tratto);
      r.ChiudiSequenza();
      tratto.clear();
      FUZZ_CHECK(!a.InSospeso() && !b.InSospeso() && !r.InSospeso(), "bytes held after the wait");
    }
    const std::size_t prima = tutti_b.size();
    Svuota(b, tutti_b);
    coda_a.insert(coda_a.end(), tutti_b.begin() + static_cast<std::ptrdiff_t>(prima), tutti_b.end());

    if (controllo & 32) {  // a break request is looked for
      const auto tre = std::find(coda_a.begin(), coda_a.end(), 3);
      const bool atteso = tre != coda_a.end();
      if (atteso) coda_a.erase(coda_a.begin(), tre + 1);
      FUZZ_CHECK(a.TogliFinoAInterruzione() == atteso, "break %s", atteso ? "missed" : "made up");
    }
    // Up to three codes read.
    for (int k = (controllo >> 6) & 3; k > 0 && !coda_a.empty(); --k) {
      FUZZ_CHECK(!a.Vuoto(), "queue empty, %zu codes expected", coda_a.size());
      const std::uint8_t c = a.Preleva();
      FUZZ_CHECK(c == coda_a.front(), "read %d, expected %d", c, coda_a.front());
      coda_a.pop_front();
    }
    FUZZ_CHECK(a.Vuoto() == coda_a.empty(), "queue %s, the model holds %zu codes", a.Vuoto() ? "empty" : "not empty", coda_a.size());
  }

  a.ChiudiSequenza();
  b.ChiudiSequenza();
  r.Aggiungi(tratto);
  r.ChiudiSequenza();
  FUZZ_CHECK(!a.InSospeso() && !b.InSospeso() && !r.InSospeso(), "bytes held at the end");
  Svuota(b, tutti_b);
  Svuota(r, tutti_r);
  FUZZ_CHECK(tutti_b == tutti_r, "chunks decode to %zu codes, at once %zu", tutti_b.size(), tutti_r.size());
  FUZZ_CHECK(a.Posizione() == r.Posizione() && b.Posizione() == r.Posizione(), "the answer depends on the chunks");
  TastiInteri(tutti_r);
  const auto interruzioni = std::count(tutti_r.begin(), tutti_r.end(), 3);
  const auto byte3 = std::count(inviati.begin(), inviati.end(), '\x03');
  FUZZ_CHECK(interruzioni == byte3, "%td breaks from %td bytes 3", interruzioni, byte3);
  Progresso(inviati);
  return 0;
}
