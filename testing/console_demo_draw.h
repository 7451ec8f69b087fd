// What the console demonstration draws, kept apart from its terminal so that
// a test can draw the same on a scripted device and compare cell by cell.
#pragma once

// Every colour on every background, blink, every glyph that can be written
// (all of code page 437 but the four codes that act: 7, 8, 10, 13), box
// lines, a narrow window and a full-width window that scroll, ClrEol in a
// window, one bell; the cursor left at the end of the prompt on row 25, a
// thin underline.
// Deterministic: the same cells every time.
void DisegnaDimostrazione();

// "Riga 1" .. "Riga n", each ended, from where the cursor stands, without
// clearing anything: text written before the program has a screen.
void ScriviRighe(int n);

// Shows the code of every key read (a key without a character shows 0 and
// then its scan code), until "q".
void MostraTasti();
