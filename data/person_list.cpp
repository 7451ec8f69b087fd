#include "data/person_list.h"

#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#include "console/crt.h"

namespace {

ElemPtr NuovoElemDiSistema() { return new (std::nothrow) Elem; }

AllocatoreElem allocatore = NuovoElemDiSistema;

// Out of memory is final: the runtime's own message names where it ran
// out, and the list stays as it is.
ElemPtr NuovoElem(const TipoPersona& p, ElemPtr pun, std::string_view dove) {
  const ElemPtr e = allocatore();
  if (e == nullptr) ErroreRuntime(203, dove);
  e->Inf = p;
  e->Pun = pun;
  return e;
}

constexpr int kNessunaChiave = Lista::kChiaveMin - 1;

std::size_t Indice(int chiave) { return static_cast<std::size_t>(chiave - Lista::kChiaveMin); }

bool Presente(const Lista& l, int chiave) {
  const std::size_t i = Indice(chiave);
  return (l.chiavi_presenti[i / 64] >> (i % 64)) & 1u;
}

void SegnaUltimo(Lista& l, int chiave, ElemPtr e) {
  const std::size_t i = Indice(chiave);
  l.chiavi_presenti[i / 64] |= std::uint64_t{1} << (i % 64);
  l.ultimo_per_chiave[i] = e;
}

// The greatest key present that is not above `chiave`. At most one scan
// per new key, never more than the 128 words of the bitmap.
int ChiavePrecedente(const Lista& l, int chiave) {
  const std::size_t i = Indice(chiave);
  std::size_t parola = i / 64;
  std::uint64_t bit = l.chiavi_presenti[parola] & (~std::uint64_t{0} >> (63 - i % 64));
  while (bit == 0) {
    if (parola == 0) return kNessunaChiave;
    bit = l.chiavi_presenti[--parola];
  }
  const auto posizione = parola * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bit));
  return static_cast<int>(posizione) + Lista::kChiaveMin;
}

void AzzeraIndice(Lista& l) {
  std::memset(l.chiavi_presenti, 0, sizeof l.chiavi_presenti);
  l.ordinata = true;
}

ElemPtr InsDopo(ElemPtr n, const TipoPersona& p) {
  const ElemPtr e = NuovoElem(p, n->Pun, "InsDopo");
  n->Pun = e;
  return e;
}

// The insertion as it is defined: before the first element whose key is
// greater, walking from the head. Used once the list is out of order.
void InsPercorrendo(Lista& l, const TipoPersona& p) {
  ElemPtr q = l.primo;
  ElemPtr r = l.primo;
  while (!Maggiore(q->Inf.DataNas, p.DataNas) && q->Pun != nullptr) {
    r = q;
    q = q->Pun;
  }
  InsDopo(Maggiore(q->Inf.DataNas, p.DataNas) ? r : q, p);
}

}  // namespace

int Chiave(const TipoData& d) { return ConSegno(d.Mese) * 31 + ConSegno(d.Giorno); }

bool Maggiore(const TipoData& d1, const TipoData& d2) { return Chiave(d1) > Chiave(d2); }

void InizializzaLista(Lista& l) {
  l.primo = nullptr;
  AzzeraIndice(l);
}

void InsTestaLista(Lista& l, const TipoPersona& p) {
  const int chiave = Chiave(p.DataNas);
  const ElemPtr vecchio = l.primo;
  l.primo = NuovoElem(p, vecchio, "InsTestaLista");
  if (vecchio != nullptr && chiave > Chiave(vecchio->Inf.DataNas)) l.ordinata = false;
  // In front of equal keys the last one of them stays where it was.
  if (l.ordinata && !Presente(l, chiave)) SegnaUltimo(l, chiave, l.primo);
}

void InsOrdinatoLista(Lista& l, const TipoPersona& p) {
  if (l.primo == nullptr || Maggiore(l.primo->Inf.DataNas, p.DataNas)) {
    InsTestaLista(l, p);
    return;
  }
  if (!l.ordinata) {
    InsPercorrendo(l, p);
    return;
  }
  // The first element's key is not greater, so a key at or below this one
  // is present: the new element follows the last element that has it.
  const int chiave = Chiave(p.DataNas);
  const ElemPtr dopo = l.ultimo_per_chiave[Indice(ChiavePrecedente(l, chiave))];
  SegnaUltimo(l, chiave, InsDopo(dopo, p));
}

void RimuoviLista(Lista& l) {
  ElemPtr e = l.primo;
  while (e != nullptr) {
    const ElemPtr prossimo = e->Pun;
    delete e;
    e = prossimo;
  }
  l.primo = nullptr;
  AzzeraIndice(l);
}

std::int32_t NumElemLista(const Lista& l) {
  std::int32_t n = 0;
  for (ElemPtr e = l.primo; e != nullptr; e = e->Pun) ++n;
  return n;
}

AllocatoreElem ImpostaAllocatoreElem(AllocatoreElem nuovo) {
  const AllocatoreElem precedente = allocatore;
  allocatore = nuovo != nullptr ? nuovo : NuovoElemDiSistema;
  return precedente;
}
