// The console operations the program is written against, over one
// process-wide console: a screen model mirrored by a device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/screen.h"

// Starts the console on a device: a fresh model, the window the whole
// screen. The device must outlive every call below.
void AvviaConsole(Device& device);
// Leaves the console without a device, before the device goes away: long
// work then reads on unwatched, as it does before the console starts.
void FermaConsole();
Screen& SchermoConsole();

void Window(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
void ClrScr();
void ClrEol();
void GotoXY(std::uint8_t x, std::uint8_t y);
std::uint8_t WhereX();
std::uint8_t WhereY();
void TextColor(std::uint8_t c);
void TextBackground(std::uint8_t c);
void HighVideo();
std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);

// Writing: every byte is a code-page-437 code.
void Write(std::string_view testo);
void Write(char c);
void WriteLn(std::string_view testo = {});
// Writes a text read from outside (a name, a file name) as the characters
// it holds: valid UTF-8 as the characters it encodes, any other byte as its
// code-page-437 glyph (control codes show as their symbols and never move
// the cursor, ring or end a line), each mark in the cell of the character
// before it; what must never reach the terminal as it is shows as "?".
void WriteGlifi(std::string_view testo);

void Sound(std::uint16_t hz);
void NoSound();
void Delay(std::uint16_t ms);
std::uint8_t ReadKey();
bool KeyPressed();
void AltezzaCursore(std::uint16_t inizio, std::uint16_t fine);

DataSistema GetDate();

// Whether what the console writes is read as text (a pipe, a file, a dumb
// terminal) rather than seen on a screen: nobody turns a page and nothing
// blinks there.
bool UscitaTesto();
// Where UscitaTesto holds, writes UTF-8 text out as it is, after everything
// written before it; nothing on a screen.
void ScriviTestoSemplice(std::string_view testo);
// Appends row `y` of the screen as one line of text: the UTF-8 of its cells,
// trailing blanks removed, then LF.
void AccodaRigaSchermo(std::uint8_t y, std::string& testo);
// Whether a cell of row `y` blinks.
bool RigaLampeggia(std::uint8_t y);
// Called where a failure's message begins: everything written from here to
// the end reports it (on plain text it goes to standard error, whole).
void InizioErrore();

// Called by long work that neither writes nor reads keys (the reader, once
// per buffer it fills; a blocked open or read at each retry): a break
// pending at the keyboard ends the program as at the next output. Cheap
// enough to call at any rate; the keyboard is looked at every tenth of a
// second or so.
void Sorveglia();

// Every end of the process goes through here.
[[noreturn]] void Termina(int codice);

// The platform's fatal runtime error: "Runtime error N at WHERE." on its
// own line, then the end with code N.
[[noreturn]] void ErroreRuntime(int codice, std::string_view dove);
