// The reader: turns the lines of the data file into person records.
//
// reader.cpp states the rules, one after the other as a line meets them:
// PrelevaPersona as the steps PrimoCar, PrelevaDaI and SpezzaData over a
// line read character by character (PrelevaPersonaPiana). fast_reader.cpp
// is the reader the program runs (PrelevaPersona): the same records, found
// in place in the read buffer. Tests and the fuzz target hold the two to
// each other; both make a record from its fields by ComponiRecord.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "data/data_file.h"
#include "data/text.h"
#include "data/text_file.h"
#include "data/types.h"

inline constexpr char SeparatoreCampi = '.';
inline constexpr char CarIdentNota = ';';

// Where the reader skips blanks (before a field, before a note's
// semicolon), a tab counts as one; inside a field it is an ordinary
// character.
constexpr bool Blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool Blank(char32_t c) { return c == U' ' || c == U'\t'; }

// The end of the program on a failed read of FileDati (exit code 128).
[[noreturn]] void ErroreLettura(int stato);

// Whether FileDati has no character left before the end of its data: the
// physical end of the file, or its first Ctrl-Z (the file layer's test). A
// read that fails here is reported like any read failure (exit code 128):
// an unreadable file must not look like an empty one. Inline, since both
// readers and their callers make this test before every line.
inline bool FineDati() {
  const bool fine = FileDati.Fine();
  if (const int stato = FileDati.Stato(); stato != 0) ErroreLettura(stato);
  return fine;
}

// A line of the data file as the reader takes it: at most 255 characters,
// each as unicode::LeggiCarattere reads the file's bytes (an ASCII byte
// itself, a valid UTF-8 sequence the character it encodes, any other byte
// its code-page-437 character).
struct RigaLetta {
  static constexpr std::size_t kCapacita = 255;
  RigaLetta() = default;
  // The line of these bytes, as the file would give it.
  explicit RigaLetta(std::string_view byte);
  void Aggiungi(char32_t c) {
    if (lunghezza < kCapacita) car[lunghezza++] = c;
    else tagliata = true;
  }
  std::size_t size() const { return lunghezza; }
  char32_t operator[](std::size_t i) const { return car[i]; }  // 0-based
  std::u32string_view view() const { return {car.data(), lunghezza}; }

  std::array<char32_t, kCapacita> car{};
  std::size_t lunghezza = 0;
  bool tagliata = false;  // characters past the 255th were dropped
};

// The next line of `file`: its first 255 characters; the rest of the line
// and its line end skipped. A failed read leaves its status in `file`.
void LeggiRiga(FileTesto& file, RigaLetta& riga);
// The first non-blank character of the line, or a blank.
char32_t PrimoCar(const RigaLetta& s);
// The 1-based position before which PrelevaDaI scans the fields of `s`:
// its last character, which belongs to no field. A line whose last
// character after its trailing blanks and tabs is not a full stop is read
// as if a full stop followed its last non-blank character: the position of
// that full stop. Not so for a line cut at 255 characters, or where that
// full stop would be the 256th character.
std::int16_t FineCampi(const RigaLetta& s);
// Scans the next field of `s` from the 1-based position `i`, a character
// position. The field is stored as AssegnaLetto stores a text: in UTF-8,
// normalised to NFC, its first 40 columns.
void PrelevaDaI(const RigaLetta& s, std::int16_t& i, TipoFrase& campo);
// Splits a date field (UTF-8) by character position: day 1-2, month 4-5,
// year 7-.
void SpezzaData(std::string_view d, TipoGiorno& giorno, TipoMese& mese, std::uint16_t& anno);

// The next person of FileDati, skipping notes; false when only notes or
// nothing were left, `p` then unchanged. A read failure ends the process
// with code 128.
void PrelevaPersona(TipoPersona& p, bool& trovata);
// The same for a report of month `mese`, which looks at the names of its
// own month's records only: a record of another month gets its date, and
// its names are not copied (`p` keeps the earlier ones). With `mese` 0
// every record gets its names.
void PrelevaPersona(TipoPersona& p, bool& trovata, TipoMese mese);

// PrelevaPersona with `mese`, read by the rules as they are stated, one
// character at a time: what the program's reader must give.
void PrelevaPersonaPiana(TipoPersona& p, bool& trovata, TipoMese mese = 0);

// A record from its line's fields, as both readers make it: `data(TipoData&)`
// reads the date first; `nomi(TipoFrase& nome, TipoFrase& cognome)` gives
// the names only to a record of month `mese`, or of every month when `mese`
// is 0 (a record of another month leaves `p`'s names as they were).
template <class Data, class Nomi>
[[gnu::always_inline]] inline void ComponiRecord(TipoPersona& p, TipoMese mese, Data&& data, Nomi&& nomi) {
  data(p.DataNas);
  if (mese != 0 && p.DataNas.Mese != mese) return;
  nomi(p.Nome, p.Cognome);
}
