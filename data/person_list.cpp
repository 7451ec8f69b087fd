#include "data/person_list.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/crt.h"

struct IndiceChiavi {
  ElemPtr ultimo_per_chiave[Lista::kChiavi];  // meaningful only where chiavi_presenti has the bit
  // A bitmap of the keys present finds the nearest smaller key 64 keys at
  // a time.
  std::uint64_t chiavi_presenti[(Lista::kChiavi + 63) / 64];
  // False once InsTestaLista has put a greater key in front of a smaller
  // one: the index then no longer tells where a key goes, and insertions
  // walk the list as their definition says.
  bool ordinata;
  // The elements made so far, so that counting them does not walk a list
  // of millions again, from one scattered element to the next.
  std::int64_t elementi;
};

struct BloccoElem {
  BloccoElem* precedente;
  std::size_t byte;
};

namespace {

// Blocks grow from a few kilobytes for a short month to 2 MiB, so a small
// list stays small, a large one costs one allocation per some sixty
// thousand persons, and the last block, partly filled, is a small part of
// the whole. The unused end of a full block is smaller than one element.
constexpr std::size_t kPrimoBlocco = 4096;
constexpr std::size_t kBloccoMassimo = std::size_t{2} << 20;

// Blocks come from the C library's heap in ordinary 4 KiB pages. Asked for
// as huge pages they were filled faster on a quiet machine, but a huge page
// the kernel must first clear and gather (after another large process let
// its memory go) made a run of millions now and then twice as slow: small
// pages are faster on the median and steady (doc/DEVELOPMENT.md).
void* MemoriaDiSistema(std::size_t byte) { return std::malloc(byte); }

AllocatoreLista allocatore = MemoriaDiSistema;

static_assert(sizeof(Elem) == 16 && alignof(Elem) == 8);
static_assert(sizeof(BloccoElem) % alignof(Elem) == 0);

constexpr std::size_t ByteElem(std::size_t testi) {
  return (sizeof(Elem) + testi + alignof(Elem) - 1) & ~(alignof(Elem) - 1);
}
static_assert(kPrimoBlocco >= sizeof(BloccoElem) + ByteElem(2 * TipoFrase::kCapacita));

// Out of memory is final: the runtime's own message names where it ran
// out, and the list stays as it is.
void* Memoria(std::size_t byte, std::string_view dove) {
  void* m = allocatore(byte);
  if (m == nullptr) ErroreRuntime(203, dove);
  return m;
}

void NuovoBlocco(Lista& l, std::string_view dove) {
  const std::size_t byte = l.blocco == nullptr ? kPrimoBlocco : std::min(l.blocco->byte * 2, kBloccoMassimo);
  char* m = static_cast<char*>(Memoria(byte, dove));
  l.blocco = ::new (m) BloccoElem{l.blocco, byte};
  l.libero = m + sizeof(BloccoElem);
  l.fine = m + byte;
}

ElemPtr NuovoElem(Lista& l, const TipoPersona& p, int chiave, ElemPtr pun, std::string_view dove) {
  const std::size_t nome = p.Nome.size();
  const std::size_t cognome = p.Cognome.size();
  const std::size_t byte = ByteElem(nome + cognome);
  if (static_cast<std::size_t>(l.fine - l.libero) < byte) NuovoBlocco(l, dove);
  char* posto = l.libero;
  l.libero += byte;
  const ElemPtr e = ::new (posto) Elem{pun, p.DataNas, static_cast<std::uint8_t>(nome),
                                       static_cast<std::uint8_t>(cognome), static_cast<std::int16_t>(chiave)};
  ++l.indice->elementi;
  std::memcpy(posto + sizeof(Elem), p.Nome.begin(), nome);
  std::memcpy(posto + sizeof(Elem) + nome, p.Cognome.begin(), cognome);
  return e;
}

constexpr int kNessunaChiave = Lista::kChiaveMin - 1;

std::size_t Indice(int chiave) { return static_cast<std::size_t>(chiave - Lista::kChiaveMin); }

bool Presente(const IndiceChiavi& indice, int chiave) {
  const std::size_t i = Indice(chiave);
  return (indice.chiavi_presenti[i / 64] >> (i % 64)) & 1u;
}

void SegnaUltimo(IndiceChiavi& indice, int chiave, ElemPtr e) {
  const std::size_t i = Indice(chiave);
  indice.chiavi_presenti[i / 64] |= std::uint64_t{1} << (i % 64);
  indice.ultimo_per_chiave[i] = e;
}

// The greatest key present that is not above `chiave`. Never more than the
// 128 words of the bitmap.
int ChiavePrecedente(const IndiceChiavi& indice, int chiave) {
  const std::size_t i = Indice(chiave);
  std::size_t parola = i / 64;
  std::uint64_t bit = indice.chiavi_presenti[parola] & (~std::uint64_t{0} >> (63 - i % 64));
  while (bit == 0) {
    if (parola == 0) return kNessunaChiave;
    bit = indice.chiavi_presenti[--parola];
  }
  const auto posizione = parola * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bit));
  return static_cast<int>(posizione) + Lista::kChiaveMin;
}

ElemPtr InsDopo(Lista& l, ElemPtr n, const TipoPersona& p, int chiave) {
  const ElemPtr e = NuovoElem(l, p, chiave, n->Pun, "InsDopo");
  n->Pun = e;
  return e;
}

// The insertion as it is defined: before the first element whose key is
// greater, walking from the head. Used once the list is out of order.
void InsPercorrendo(Lista& l, const TipoPersona& p, int chiave) {
  ElemPtr q = l.primo;
  ElemPtr r = l.primo;
  while (!(q->chiave > chiave) && q->Pun != nullptr) {
    r = q;
    q = q->Pun;
  }
  InsDopo(l, q->chiave > chiave ? r : q, p, chiave);
}

void InsTesta(Lista& l, const TipoPersona& p, int chiave) {
  if (l.indice == nullptr) {
    l.indice = ::new (Memoria(sizeof(IndiceChiavi), "InsTestaLista")) IndiceChiavi;
    std::memset(l.indice->chiavi_presenti, 0, sizeof l.indice->chiavi_presenti);
    l.indice->ordinata = true;
    l.indice->elementi = 0;
  }
  IndiceChiavi& indice = *l.indice;
  const ElemPtr vecchio = l.primo;
  l.primo = NuovoElem(l, p, chiave, vecchio, "InsTestaLista");
  if (vecchio != nullptr && chiave > vecchio->chiave) indice.ordinata = false;
  // In front of equal keys the last one of them stays where it was.
  if (indice.ordinata && !Presente(indice, chiave)) SegnaUltimo(indice, chiave, l.primo);
}

}  // namespace

int Chiave(const TipoData& d) { return ConSegno(d.Mese) * 31 + ConSegno(d.Giorno); }

bool Maggiore(const TipoData& d1, const TipoData& d2) { return Chiave(d1) > Chiave(d2); }

void InizializzaLista(Lista& l) {
  l.primo = nullptr;
  l.indice = nullptr;
  l.blocco = nullptr;
  l.libero = nullptr;
  l.fine = nullptr;
}

void InsTestaLista(Lista& l, const TipoPersona& p) { InsTesta(l, p, Chiave(p.DataNas)); }

void InsOrdinatoLista(Lista& l, const TipoPersona& p) { InsOrdinatoLista(l, p, Chiave(p.DataNas)); }

void InsOrdinatoLista(Lista& l, const TipoPersona& p, int chiave) {
  if (l.primo == nullptr || l.primo->chiave > chiave) {
    InsTesta(l, p, chiave);
    return;
  }
  IndiceChiavi& indice = *l.indice;
  if (!indice.ordinata) {
    InsPercorrendo(l, p, chiave);
    return;
  }
  // The first element's key is not greater, so a key at or below this one
  // is present: the new element follows the last element that has it.
  const ElemPtr dopo = indice.ultimo_per_chiave[Indice(ChiavePrecedente(indice, chiave))];
  SegnaUltimo(indice, chiave, InsDopo(l, dopo, p, chiave));
}

void RimuoviLista(Lista& l) {
  // Elements live in the blocks and own nothing themselves, so releasing
  // the blocks releases every element.
  BloccoElem* b = l.blocco;
  while (b != nullptr) {
    BloccoElem* const precedente = b->precedente;
    std::free(b);
    b = precedente;
  }
  std::free(l.indice);
  InizializzaLista(l);
}

std::int32_t NumElemLista(const Lista& l) {
  // Every element reachable from the head is one the list made, and none
  // ever leaves it alone. A count past the 32 bits wraps as a 32-bit
  // counter would.
  return l.indice == nullptr ? 0 : static_cast<std::int32_t>(l.indice->elementi);
}

AllocatoreLista ImpostaAllocatoreLista(AllocatoreLista nuovo) {
  const AllocatoreLista precedente = allocatore;
  allocatore = nuovo != nullptr ? nuovo : MemoriaDiSistema;
  return precedente;
}
