#include "data/person_list.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"
#include "testing/console_fixture.h"

namespace {

TipoPersona Persona(std::string_view nome, int giorno, int mese, int anno = 1970) {
  return {TipoFrase(nome), TipoFrase(), {static_cast<TipoGiorno>(giorno), static_cast<TipoMese>(mese), static_cast<std::uint16_t>(anno)}};
}

std::vector<std::string> Nomi(const Lista& l) {
  std::vector<std::string> nomi;
  for (ElemPtr e = l.primo; e != nullptr; e = e->Pun) nomi.emplace_back(e->Nome());
  return nomi;
}

// A list released when the test ends.
struct ListaDiProva {
  ListaDiProva() { InizializzaLista(l); }
  ~ListaDiProva() { RimuoviLista(l); }
  Lista l;
  Lista& operator*() { return l; }
};

TEST(Chiave, SignedMonthTimes31PlusSignedDay) {
  EXPECT_EQ(Chiave({1, 1, 0}), 32);
  EXPECT_EQ(Chiave({0, 2, 0}), 62);
  EXPECT_EQ(Chiave({31, 1, 0}), 62);
  EXPECT_EQ(Chiave({40, 1, 0}), Chiave({9, 2, 0}));
  EXPECT_EQ(Chiave({255, 255, 0}), -32);
  EXPECT_EQ(Chiave({128, 128, 0}), Lista::kChiaveMin);
  EXPECT_EQ(Chiave({127, 127, 0}), Lista::kChiaveMax);
  EXPECT_FALSE(Maggiore({3, 4, 1972}, {3, 4, 1972}));
  EXPECT_FALSE(Maggiore({3, 4, 1972}, {3, 4, 2000}));  // the year plays no part
  EXPECT_TRUE(Maggiore({1, 5, 0}, {31, 4, 0}));
  EXPECT_FALSE(Maggiore({0, 2, 0}, {31, 1, 0}));
  EXPECT_TRUE(Maggiore({0, 0, 0}, {255, 255, 0}));
}

TEST(Lista, EmptyAndOneElement) {
  ListaDiProva l;
  EXPECT_EQ(NumElemLista(*l), 0);
  RimuoviLista(*l);
  EXPECT_EQ((*l).primo, nullptr);
  InsOrdinatoLista(*l, Persona("Tebro", 1, 4, 1972));
  ASSERT_NE((*l).primo, nullptr);
  EXPECT_EQ((*l).primo->Pun, nullptr);
  EXPECT_EQ((*l).primo->Inf(), Persona("Tebro", 1, 4, 1972));
  EXPECT_EQ(NumElemLista(*l), 1);
  RimuoviLista(*l);
  EXPECT_EQ((*l).primo, nullptr);
  EXPECT_EQ(NumElemLista(*l), 0);
  // The handle serves a new list.
  InsOrdinatoLista(*l, Persona("B", 2, 2));
  InsOrdinatoLista(*l, Persona("A", 1, 2));
  EXPECT_EQ(Nomi(*l), (std::vector<std::string>{"A", "B"}));
}

struct CasoOrdine {
  const char* nome;
  std::vector<TipoPersona> inseriti;
  std::vector<std::string> ordine;
};
void PrintTo(const CasoOrdine& c, std::ostream* os) { *os << c.nome; }

class Ordine : public ::testing::TestWithParam<CasoOrdine> {};

TEST_P(Ordine, ByKeyEqualKeysInInsertionOrder) {
  ListaDiProva l;
  for (const TipoPersona& p : GetParam().inseriti) InsOrdinatoLista(*l, p);
  EXPECT_EQ(Nomi(*l), GetParam().ordine);
  EXPECT_EQ(NumElemLista(*l), static_cast<std::int32_t>(GetParam().ordine.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Ordine,
    ::testing::Values(
        CasoOrdine{"AprilAndMarch",
                   {Persona("15apr", 15, 4), Persona("3apr", 3, 4), Persona("20mar", 20, 3), Persona("3apr-bis", 3, 4)},
                   {"20mar", "3apr", "3apr-bis", "15apr"}},
        CasoOrdine{"SameDayDifferentYears",
                   {Persona("A", 7, 7, 1990), Persona("B", 7, 7, 1950), Persona("C", 7, 7, 2010)},
                   {"A", "B", "C"}},
        CasoOrdine{"EqualToTheFirstDoesNotBecomeFirst",
                   {Persona("primo", 5, 5), Persona("dopo", 9, 5), Persona("uguale", 5, 5)},
                   {"primo", "uguale", "dopo"}},
        CasoOrdine{"SmallerBecomesFirstGreaterLast",
                   {Persona("mezzo", 5, 5), Persona("ultimo", 6, 5), Persona("primo", 4, 5)},
                   {"primo", "mezzo", "ultimo"}},
        CasoOrdine{"Day0OfFebruaryEqualsDay31OfJanuary",
                   {Persona("1feb", 1, 2), Persona("0feb", 0, 2), Persona("31gen", 31, 1), Persona("30gen", 30, 1)},
                   {"30gen", "0feb", "31gen", "1feb"}},
        CasoOrdine{"Day40OfJanuaryEqualsDay9OfFebruary",
                   {Persona("9feb", 9, 2), Persona("40gen", 40, 1), Persona("10feb", 10, 2)},
                   {"9feb", "40gen", "10feb"}},
        CasoOrdine{"NegativeKeysAndKeyZeroFirst",
                   {Persona("1gen", 1, 1), Persona("vuota", 0, 0), Persona("meno1", 255, 255), Persona("vuota2", 0, 0),
                    Persona("giorno-1", 255, 0)},
                   {"meno1", "giorno-1", "vuota", "vuota2", "1gen"}},
        CasoOrdine{"ExtremesOfTheKey",
                   {Persona("max", 127, 127), Persona("zero", 0, 0), Persona("min", 128, 128), Persona("max2", 127, 127),
                    Persona("min2", 128, 128)},
                   {"min", "min2", "zero", "max", "max2"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// InsTestaLista alone does not keep the order; sorted insertions that follow
// still place each person before the first greater key, as the walk does.
TEST(Lista, HeadInsertionsOutOfOrder) {
  ListaDiProva l;
  InsOrdinatoLista(*l, Persona("1mag", 1, 5));
  InsTestaLista(*l, Persona("1gen", 1, 1));  // in order
  InsTestaLista(*l, Persona("1dic", 1, 12));  // out of order
  InsOrdinatoLista(*l, Persona("1mar", 1, 3));
  InsOrdinatoLista(*l, Persona("1dic-bis", 1, 12));
  // 1 December heads the list and is greater than 1 March, which therefore
  // goes first; nothing is greater than 1 December, which goes last.
  EXPECT_EQ(Nomi(*l), (std::vector<std::string>{"1mar", "1dic", "1gen", "1mag", "1dic-bis"}));
}

// Once a head insertion has broken the order, a sorted insertion goes
// before the first greater key met walking from the head (last when it
// meets none, first when the head is greater): an equal key goes where the
// walk stops, which need not be beside its equal.
TEST(Lista, AfterAnOutOfOrderHeadInsertionsGoBeforeTheFirstGreaterKeyFromTheHead) {
  ListaDiProva l;
  InsOrdinatoLista(*l, Persona("1gen", 1, 1));
  InsOrdinatoLista(*l, Persona("1mag", 1, 5));
  InsTestaLista(*l, Persona("1mar", 1, 3));  // greater than 1 January behind it
  InsTestaLista(*l, Persona("1feb", 1, 2));
  InsOrdinatoLista(*l, Persona("1feb-bis", 1, 2));  // stops at 1 March
  InsOrdinatoLista(*l, Persona("1mar-bis", 1, 3));  // passes 1 March, stops at 1 May
  InsOrdinatoLista(*l, Persona("1apr", 1, 4));      // stops at 1 May
  InsOrdinatoLista(*l, Persona("1giu", 1, 6));      // meets no greater key
  InsOrdinatoLista(*l, Persona("1giu-bis", 1, 6));
  InsOrdinatoLista(*l, Persona("15gen", 15, 1));    // the head is greater
  EXPECT_EQ(Nomi(*l), (std::vector<std::string>{"15gen", "1feb", "1feb-bis", "1mar", "1gen", "1mar-bis", "1apr",
                                                 "1mag", "1giu", "1giu-bis"}));
}

// The list as its definition builds it: every insertion walks from the head.
class ListaDiRiferimento {
 public:
  ~ListaDiRiferimento() { Svuota(); }
  void InsTesta(const TipoPersona& p) { primo_ = new Nodo{p, primo_}; }
  void InsOrdinato(const TipoPersona& p) {
    if (primo_ == nullptr || Chiave(primo_->p.DataNas) > Chiave(p.DataNas)) return InsTesta(p);
    Nodo* r = primo_;
    while (r->pun != nullptr && Chiave(r->pun->p.DataNas) <= Chiave(p.DataNas)) r = r->pun;
    r->pun = new Nodo{p, r->pun};
  }
  void Svuota() {
    while (primo_ != nullptr) delete std::exchange(primo_, primo_->pun);
  }
  std::vector<std::string> Nomi() const {
    std::vector<std::string> nomi;
    for (const Nodo* n = primo_; n != nullptr; n = n->pun) nomi.emplace_back(n->p.Nome.view());
    return nomi;
  }
  std::vector<TipoPersona> Persone() const {
    std::vector<TipoPersona> persone;
    for (const Nodo* n = primo_; n != nullptr; n = n->pun) persone.push_back(n->p);
    return persone;
  }

 private:
  struct Nodo {
    TipoPersona p;
    Nodo* pun;
  };
  Nodo* primo_ = nullptr;
};

TEST(Lista, SameOrderAsTheWalkForRandomInput) {
  for (const unsigned seme : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 caso(seme);
    std::uniform_int_distribution<int> byte(0, 255), giorno(0, 32), mese(0, 13), tipo(0, 99);
    ListaDiProva l;
    ListaDiRiferimento riferimento;
    // Some seeds crowd a few keys (many equal keys), others spread over all.
    const bool pochi = seme % 2 == 0;
    for (int i = 0; i < 3000; ++i) {
      const int t = tipo(caso);
      TipoPersona p = pochi ? Persona("", giorno(caso) % 4, mese(caso) % 3)
                            : (t < 20 ? Persona("", byte(caso), byte(caso)) : Persona("", giorno(caso), mese(caso)));
      // Names of every length the file can give, any bytes in them, so
      // that elements of every size fill the blocks and cross into new ones.
      p.Nome = NumeroInTesto(i);
      for (int n = byte(caso) % 36; n > 0; --n) p.Nome += static_cast<char>(byte(caso));
      for (int n = byte(caso) % 45; n > 0; --n) p.Cognome += static_cast<char>(byte(caso));
      if (t == 0 && seme > 4) {  // the later seeds also put some at the head, breaking the order
        InsTestaLista(*l, p);
        riferimento.InsTesta(p);
      } else if (i == 1000 && seme % 2 == 1) {
        RimuoviLista(*l);
        riferimento.Svuota();
      } else {
        InsOrdinatoLista(*l, p);
        riferimento.InsOrdinato(p);
      }
    }
    const auto attesi = riferimento.Persone();
    std::vector<TipoPersona> persone;
    for (ElemPtr e = (*l).primo; e != nullptr; e = e->Pun) persone.push_back(e->Inf());
    ASSERT_EQ(persone, attesi) << "seed " << seme;
    EXPECT_EQ(NumElemLista(*l), static_cast<std::int32_t>(attesi.size()));
    EXPECT_GT(attesi.size(), 100u);
  }
}

// Names are kept at their real length in UTF-8: a whole list of persons
// with ASCII names, as a report of every month keeps it, asks for at most
// 40 bytes a person, index and blocks included; wide and accented names
// take the bytes they are written in, no more.
std::size_t byte_chiesti = 0;
void* AllocatoreCheSomma(std::size_t byte) {
  byte_chiesti += byte;
  return std::malloc(byte);
}

TEST(Lista, APersonWithAsciiNamesTakesAtMostFortyBytes) {
  const AllocatoreLista precedente = ImpostaAllocatoreLista(AllocatoreCheSomma);
  struct Caso {
    TipoPersona persona;
    std::size_t massimo;  // bytes a person
  };
  const Caso casi[] = {
      {{TipoFrase("Tebro"), TipoFrase("Morvalesi"), {1, 4, 1972}}, 40},
      {{TipoFrase("Łukasz"), TipoFrase("Wiśniewski"), {1, 4, 1972}}, 48},  // 18 bytes of names
      {{TipoFrase("王小明"), TipoFrase("张伟"), {1, 4, 1972}}, 40},           // 15 bytes of names
  };
  constexpr int kPersone = 1'000'000;
  for (const Caso& caso : casi) {
    byte_chiesti = 0;
    {
      ListaDiProva l;
      for (int i = 0; i < kPersone; ++i) {
        TipoPersona p = caso.persona;
        p.DataNas.Giorno = static_cast<TipoGiorno>(i % 28 + 1);
        p.DataNas.Mese = static_cast<TipoMese>(i % 12 + 1);
        InsOrdinatoLista(*l, p);
      }
      EXPECT_EQ(NumElemLista(*l), kPersone);
    }
    EXPECT_LE(byte_chiesti, caso.massimo * kPersone) << caso.persona.Nome.view();
  }
  ImpostaAllocatoreLista(precedente);
}

// Memory running out while the list grows.
int allocazioni_consentite = 0;
void* AllocatoreLimitato(std::size_t byte) { return allocazioni_consentite-- > 0 ? std::malloc(byte) : nullptr; }

class MemoriaEsaurita : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    precedente_ = ImpostaAllocatoreLista(AllocatoreLimitato);
  }
  void TearDown() override { ImpostaAllocatoreLista(precedente_); }
  AllocatoreLista precedente_ = nullptr;
};

TEST_F(MemoriaEsaurita, Exit203WithTheRuntimeLineAndTheListKept) {
  ListaDiProva l;
  GotoXY(1, 17);
  SetTextAttr(0x70);
  allocazioni_consentite = 0;  // not even the index of the first insertion
  EXPECT_EQ(CodiceDiUscita([&] { InsOrdinatoLista(*l, Persona("a", 1, 4)); }), 203);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 17), "Runtime error 203 at InsTestaLista.");
  EXPECT_EQ(NumElemLista(*l), 0);

  // The index and one block: persons go in until the block is full.
  allocazioni_consentite = 2;
  ListaDiRiferimento riferimento;
  const int codice = CodiceDiUscita([&] {
    for (int i = 0;; ++i) {
      const TipoPersona p = Persona(std::to_string(1000 + i), 2 + i % 20, 4);  // names of one length
      InsOrdinatoLista(*l, p);
      riferimento.InsOrdinato(p);
    }
  });
  EXPECT_EQ(codice, 203);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 18), "Runtime error 203 at InsDopo.");
  EXPECT_EQ(SchermoConsole().CursoreRiga(), 19);
  EXPECT_EQ(SchermoConsole().CursoreColonna(), 1);
  const auto attesi = riferimento.Nomi();
  EXPECT_GT(attesi.size(), 20u);
  EXPECT_EQ(Nomi(*l), attesi) << "nothing released or relinked";

  EXPECT_EQ(CodiceDiUscita([&] { InsOrdinatoLista(*l, Persona("9999", 1, 1)); }), 203);
  EXPECT_EQ(RigaSenzaCoda(SchermoConsole(), 19), "Runtime error 203 at InsTestaLista.");
  EXPECT_EQ(Nomi(*l), attesi);
}

// The list's blocks grow: a million persons take a few dozen allocations,
// not one per person or per small block. Each block doubles the one before
// from 4 KiB up to 2 MiB, then stays 2 MiB.
std::vector<std::size_t> blocchi_chiesti;
void* AllocatoreCheConta(std::size_t byte) {
  blocchi_chiesti.push_back(byte);
  return std::malloc(byte);
}

TEST(Lista, AMillionPersonsTakeFewBlocksThatGrow) {
  const AllocatoreLista precedente = ImpostaAllocatoreLista(AllocatoreCheConta);
  blocchi_chiesti.clear();
  {
    ListaDiProva l;
    for (int i = 0; i < 1'000'000; ++i) InsOrdinatoLista(*l, Persona("Tebro", 1 + i % 28, 1 + i % 12));
    EXPECT_EQ(NumElemLista(*l), 1'000'000);
  }
  ImpostaAllocatoreLista(precedente);
  // The index, then the blocks: 16 + 8 bytes a person (the element and its
  // name rounded up), 24 MB in 20 blocks, 10 growing to 2 MiB and 10 of it.
  ASSERT_GE(blocchi_chiesti.size(), 2u);
  const std::vector<std::size_t> blocchi(blocchi_chiesti.begin() + 1, blocchi_chiesti.end());
  EXPECT_EQ(blocchi.front(), 4096u);
  for (std::size_t i = 1; i < blocchi.size(); ++i)
    ASSERT_EQ(blocchi[i], std::min<std::size_t>(blocchi[i - 1] * 2, std::size_t{2} << 20)) << "block " << i;
  EXPECT_EQ(blocchi_chiesti.size(), 21u) << "allocations";
}

// The same with the system's own allocator, in a child process whose
// address space is limited: `new (std::nothrow)` really returns nothing and
// the process ends with 203.
using MemoriaDiSistema = ConsoleTest;

TEST_F(MemoriaDiSistema, MemoryExhaustedForRealEndsWith203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space; a limit on it cannot be set";
#else
  const EsitoFiglio esito = InUnFiglio([](int fd) {
    static Lista lista;
    InizializzaLista(lista);
    long pagine = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pagine) != 1) pagine = 0;
      std::fclose(statm);
    }
    const rlim_t limite = static_cast<rlim_t>(pagine) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    const rlimit r{limite, limite};
    setrlimit(RLIMIT_AS, &r);
    int codice = 0;
    try {
      for (std::uint32_t i = 0;; ++i) InsOrdinatoLista(lista, Persona("x", static_cast<int>(i % 31), 4));
    } catch (const FineProcesso& fine) {
      codice = fine.codice;
    }
    // Memory is still exhausted: the row is copied without allocating.
    char riga[Screen::kColonne];
    for (int x = 1; x <= Screen::kColonne; ++x) riga[x - 1] = static_cast<char>(SchermoConsole().At(x, WhereY() - 1).car);
    std::size_t lunghezza = Screen::kColonne;
    while (lunghezza > 0 && riga[lunghezza - 1] == ' ') --lunghezza;
    if (write(fd, riga, lunghezza) < 0) _exit(1);
    _exit(codice);
  });
  ASSERT_TRUE(esito.uscito);
  EXPECT_EQ(esito.codice, 203);
  EXPECT_EQ(esito.testo, "Runtime error 203 at InsDopo.");
#endif
}

}  // namespace
