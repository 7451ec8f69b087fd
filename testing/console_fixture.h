// A test fixture that starts the process-wide console on a scripted device,
// and ways to read the screen as a user sees it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "console/crt.h"
#include "testing/scripted_device.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { AvviaConsole(device); }
  // Later tests of the same process must not find the console on a device
  // that is gone.
  ~ConsoleTest() override { FermaConsole(); }

  // Runs `corpo` and returns the exit code it ended the process with, or -1
  // when it returned.
  static int CodiceDiUscita(const std::function<void()>& corpo) {
    try {
      corpo();
    } catch (const FineProcesso& fine) {
      return fine.codice;
    }
    return -1;
  }

  ScriptedDevice device;
};

// The characters of columns da..a (1-based, inclusive) of a screen row, as
// code-page-437 bytes, one a cell: "?" for a character code page 437 has no
// code for (each half of a wide one).
std::string Riga(const Screen& s, int riga, int da = 1, int a = Screen::kColonne);
// The row as the user reads it, in UTF-8: every cell's character and marks
// (a wide character once), trailing blanks removed.
std::string RigaUtf8(const Screen& s, int riga);
// An 80-column row holding `testo` centred as the help's typewriter centres
// a line: a line of L characters begins at column (80 - L) div 2 + 1.
std::string Centrata(std::string_view testo);
// The same row with trailing blanks removed.
std::string RigaSenzaCoda(const Screen& s, int riga);
// One character per cell of the row: the attribute's hex digit pair, so that
// a test can state a row's colours as text ("70" black on grey ...).
std::string AttributiRiga(const Screen& s, int riga, int da = 1, int a = Screen::kColonne);
// True when every cell of columns da..a of the row has this attribute.
::testing::AssertionResult RigaConAttributo(const Screen& s, int riga, std::uint8_t attr, int da = 1,
                                            int a = Screen::kColonne);
