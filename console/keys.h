// What the terminal sends for a key, turned into PC key codes: characters
// as their code-page-437 codes, keys without a character (cursor keys,
// function keys, Ins, Del, ...) as 0 followed by their PC scan code. Beside
// the keys, the terminal's answer to the question where its cursor is. Pure:
// bytes in, codes out, no terminal and no clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Where the terminal says its cursor is, 1-based: "Esc [ row ; column R".
struct PosizioneCursore {
  int riga = 0;
  int colonna = 0;
  friend bool operator==(const PosizioneCursore&, const PosizioneCursore&) = default;
};

// The key at the start of a run of bytes.
struct TastoDecodificato {
  std::size_t consumati = 0;  // bytes taken; 0 when the key is not complete yet
  std::array<std::uint8_t, 2> codici{};
  int quanti = 0;  // 0 when the bytes were swallowed (unknown sequence, unmappable character)
  // The bytes have the form of a cursor position report. On row 1 the same
  // bytes are also a modified F3 ("Esc [ 1 ; 5 R" is Ctrl-F3), given in
  // `codici`: which of the two they are, only the one who asked can tell.
  std::optional<PosizioneCursore> posizione;
};

// Decodes the key that `byte` starts with. `completo` says that no further
// byte is coming soon: a sequence or character cut short is then decided on
// what is there (a lone Esc is the Esc key, the rest is swallowed). With
// non-empty input and `completo`, at least one byte is always consumed.
TastoDecodificato DecodificaTasto(std::string_view byte, bool completo);

// The keyboard's queue: bytes go in as they are read, key codes come out.
class DecodificatoreTasti {
 public:
  // Adds bytes as read and decodes every key they complete.
  void Aggiungi(std::string_view byte);
  // Whether the bytes end in a key cut short (an Esc, say) that later bytes
  // may still complete.
  bool InSospeso() const { return !sospesi_.empty(); }
  // The wait for the rest is over: decides what is held.
  void ChiudiSequenza();

  bool Vuoto() const { return codici_.empty(); }
  std::uint8_t Preleva();
  // If a break (code 3) is waiting, drops it and every code before it.
  bool TogliFinoAInterruzione();
  // Whether a break is waiting; nothing is taken.
  bool ConInterruzione() const;

  // The terminal has been asked where its cursor is: the next cursor
  // position report is its answer, whenever it comes, and never a key.
  void AttendiPosizione() { posizione_in_arrivo_ = true; }
  bool PosizioneInArrivo() const { return posizione_in_arrivo_; }
  // The answer, once it has come.
  const std::optional<PosizioneCursore>& Posizione() const { return posizione_; }

 private:
  void Decodifica(bool completo);

  std::string sospesi_;
  std::deque<std::uint8_t> codici_;
  bool posizione_in_arrivo_ = false;
  std::optional<PosizioneCursore> posizione_;
};
