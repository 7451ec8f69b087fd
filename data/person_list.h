// The list of persons, always in birthday order: by the key month * 31 +
// day, equal keys in the order of insertion.
#pragma once

#include <cstdint>

#include "data/types.h"

struct Elem;
using ElemPtr = Elem*;

struct Elem {
  TipoPersona Inf;
  ElemPtr Pun = nullptr;
};

// The handle: the first element, and for each birthday key the last element
// with that key, so that a sorted insertion never walks the list. A bitmap
// of the keys present finds the nearest smaller key 64 keys at a time.
struct Lista {
  static constexpr int kChiaveMin = -128 * 31 - 128;  // -4096
  static constexpr int kChiaveMax = 127 * 31 + 127;   // 4064
  static constexpr int kChiavi = kChiaveMax - kChiaveMin + 1;
  ElemPtr primo = nullptr;
  ElemPtr ultimo_per_chiave[kChiavi];  // meaningful only where chiavi_presenti has the bit
  std::uint64_t chiavi_presenti[(kChiavi + 63) / 64] = {};
  // False once InsTestaLista has put a greater key in front of a smaller
  // one: the index then no longer tells where a key goes, and insertions
  // walk the list as their definition says.
  bool ordinata = true;
};

int Chiave(const TipoData& d);
void InizializzaLista(Lista& l);
void InsTestaLista(Lista& l, const TipoPersona& p);
bool Maggiore(const TipoData& d1, const TipoData& d2);
void InsOrdinatoLista(Lista& l, const TipoPersona& p);
void RimuoviLista(Lista& l);
std::int32_t NumElemLista(const Lista& l);

// Where elements get their memory: `new (std::nothrow) Elem` unless a test
// replaces it to make memory run out. A replacement returns an element from
// `new` (RimuoviLista deletes it) or nullptr. Returns the previous one.
using AllocatoreElem = ElemPtr (*)();
AllocatoreElem ImpostaAllocatoreElem(AllocatoreElem allocatore);
