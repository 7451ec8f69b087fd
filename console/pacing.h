// The pace of the console's waits and empty keyboard polls, on any clock
// that counts nanoseconds: the terminal's, or a test's virtual one. The
// device does the waiting; this says until when.
//
// Waits and empty polls run against one deadline, so that the time spent
// drawing, and the slack of each sleep, do not add up over thousands of
// them: 2000 waits of 1 ms take 2 s. One that starts much later than the
// deadline (after a long read) starts afresh instead of catching up.
//
// An empty poll waits a moment, but only at the next poll: a wait that
// comes first takes the moment in. So 2000 polls in a row take half a
// second, and one between two waits (a character typed, a look at the
// keyboard, the next character) takes no time of its own.
#pragma once

#include <cstdint>

class Cadenza {
 public:
  // The moment an empty poll takes.
  static constexpr std::int64_t kPollVuotoNs = 250'000;
  // A wait that starts this late after the deadline starts afresh.
  static constexpr std::int64_t kRitardoMassimoNs = 50'000'000;

  // A wait of `ns` asked for at `adesso`: when it ends.
  std::int64_t Attesa(std::int64_t adesso, std::int64_t ns);
  // A look at the keyboard at `adesso`: until when it waits for a key (the
  // moment of the empty poll before it; no later than `adesso` otherwise).
  std::int64_t Poll(std::int64_t adesso);
  // That look found no key: its moment comes at the next poll, or inside
  // the next wait.
  void PollVuoto();
  // The time from here on is no wait's business (a key read, a stop): the
  // next wait starts afresh.
  void Riparti();

 private:
  std::int64_t Scadenza(std::int64_t adesso, std::int64_t ns);

  bool in_corso_ = false;
  std::int64_t scadenza_ = 0;
  std::int64_t debito_ = 0;  // the last empty poll's moment, not waited yet
};
