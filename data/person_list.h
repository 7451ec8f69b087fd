// The list of persons, always in birthday order: by the key month * 31 +
// day, equal keys in the order of insertion. A list may be kept by another
// key of the caller's (the days to a next birthday); it is then given at
// every insertion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/types.h"

struct Elem;
using ElemPtr = Elem*;

// One person of the list. Its names are stored at their real length, in the
// bytes that follow the element in the list's block, so an element takes
// 16 bytes and its names rounded up to 8; Inf() gives the person back.
struct Elem {
  ElemPtr Pun;
  TipoData DataNas;
  std::uint8_t lunghezza_nome;
  std::uint8_t lunghezza_cognome;
  std::int16_t chiave;  // the place in the list's order, kept in what would be padding

  std::string_view Nome() const { return {Testi(), lunghezza_nome}; }
  std::string_view Cognome() const { return {Testi() + lunghezza_nome, lunghezza_cognome}; }
  TipoPersona Inf() const { return {TipoFrase(Nome()), TipoFrase(Cognome()), DataNas}; }

 private:
  const char* Testi() const { return reinterpret_cast<const char*>(this) + sizeof(Elem); }
};

// Made at the first insertion, out of the handle: the last element of each
// birthday key, so that a sorted insertion never walks the list.
struct IndiceChiavi;
// The memory the elements are cut from; each block links to the one before.
struct BloccoElem;

// The handle: the first element, the index, and the block being filled.
// It owns all of them; RimuoviLista releases them.
struct Lista {
  static constexpr int kChiaveMin = -128 * 31 - 128;  // -4096
  static constexpr int kChiaveMax = 127 * 31 + 127;   // 4064
  static constexpr int kChiavi = kChiaveMax - kChiaveMin + 1;

  Lista() = default;
  Lista(const Lista&) = delete;  // two handles would release the same blocks
  Lista& operator=(const Lista&) = delete;

  ElemPtr primo = nullptr;
  IndiceChiavi* indice = nullptr;
  BloccoElem* blocco = nullptr;
  char* libero = nullptr;  // the unused bytes of the current block
  char* fine = nullptr;
};

int Chiave(const TipoData& d);
void InizializzaLista(Lista& l);
void InsTestaLista(Lista& l, const TipoPersona& p);
bool Maggiore(const TipoData& d1, const TipoData& d2);
void InsOrdinatoLista(Lista& l, const TipoPersona& p);
// The same by a key of the caller's, Lista::kChiaveMin to kChiaveMax: the
// person goes after every element whose key is not greater. A list is kept
// by one kind of key only.
void InsOrdinatoLista(Lista& l, const TipoPersona& p, int chiave);
void RimuoviLista(Lista& l);
std::int32_t NumElemLista(const Lista& l);

// Where the list gets its memory (its blocks and its index): the C
// library's heap unless a test replaces it to make memory run out. A
// replacement returns memory that `std::free` releases, or nullptr. Returns
// the previous one.
using AllocatoreLista = void* (*)(std::size_t byte);
AllocatoreLista ImpostaAllocatoreLista(AllocatoreLista allocatore);
