// Memory that has run out stays run out: once the list's memory fails, every
// later allocation of this test program fails too (operator new is replaced
// here, for this program alone). A report in plain text must still write
// the runtime error, and end with 203.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/report_run.h"
#include "console/crt.h"
#include "console/plain_device.h"
#include "data/person_list.h"
#include "testing/child_process.h"
#include "testing/command_line.h"
#include "testing/temp_dir.h"

namespace {

bool esaurita = false;
int blocchi_consentiti = 0;

void* Allocazione(std::size_t byte) {
  if (esaurita) return nullptr;
  return std::malloc(byte == 0 ? 1 : byte);
}

// The list's memory: a few blocks, then none, and none for anybody after.
void* MemoriaDellaLista(std::size_t byte) {
  if (blocchi_consentiti-- <= 0) esaurita = true;
  return Allocazione(byte);
}

}  // namespace

void* operator new(std::size_t byte) {
  if (void* m = Allocazione(byte)) return m;
  throw std::bad_alloc();
}
void* operator new[](std::size_t byte) { return operator new(byte); }
void* operator new(std::size_t byte, const std::nothrow_t&) noexcept { return Allocazione(byte); }
void* operator new[](std::size_t byte, const std::nothrow_t&) noexcept { return Allocazione(byte); }
void operator delete(void* m) noexcept { std::free(m); }
void operator delete[](void* m) noexcept { std::free(m); }
void operator delete(void* m, std::size_t) noexcept { std::free(m); }
void operator delete[](void* m, std::size_t) noexcept { std::free(m); }

namespace {

TEST(MemoriaFinita, ThePlainReportsLastTextAllocatesNothing) {
  CartellaTemporanea cartella;
  std::string file;
  for (int i = 0; i < 2000; ++i) file += "Anna. Bassi. 00/00/1970.\r\n";
  cartella.File("tanti.fst", file);
  cartella.Entra();

  const EsitoFiglio esito = InUnFiglio([](int fd) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the list is never released, by design
#endif
    static PlainDevice testo(fd, fd);  // standard output and error in one pipe, in order
    AvviaConsole(testo);
    static RigaDiComando riga;
    riga.Imposta({"tanti.fst", "0"});
    ImpostaAllocatoreLista(MemoriaDellaLista);
    blocchi_consentiti = 3;  // the index and two blocks
    StampaElencoMese();      // ends the process
  });
  const std::string& uscita = esito.testo;
  ASSERT_TRUE(esito.uscito) << "ended by signal " << esito.segnale << "\n" << uscita;
  EXPECT_EQ(esito.codice, 203) << uscita;
  // The frame, not yet written, stays unwritten; the failure's row goes to
  // standard error.
  EXPECT_EQ(uscita, "Runtime error 203 at InsDopo.\n");
}

}  // namespace
