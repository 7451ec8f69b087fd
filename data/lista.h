// The list of persons, always in birthday order: by the key month * 31 +
// day, equal keys in the order of insertion.
#pragma once

#include <cstdint>

#include "data/tipi.h"

struct Elem;
using ElemPtr = Elem*;

struct Elem {
  TipoPersona Inf;
  ElemPtr Pun = nullptr;
};

// The handle: the first element, and for each birthday key the last element
// with that key, so that a sorted insertion never walks the list.
struct Lista {
  static constexpr int kChiaveMin = -128 * 31 - 128;  // -4096
  static constexpr int kChiaveMax = 127 * 31 + 127;   // 4064
  ElemPtr primo = nullptr;
  ElemPtr ultimo_per_chiave[kChiaveMax - kChiaveMin + 1];
};

int Chiave(const TipoData& d);
void InizializzaLista(Lista& l);
void InsTestaLista(Lista& l, const TipoPersona& p);
bool Maggiore(const TipoData& d1, const TipoData& d2);
void InsOrdinatoLista(Lista& l, const TipoPersona& p);
void RimuoviLista(Lista& l);
std::int32_t NumElemLista(const Lista& l);
