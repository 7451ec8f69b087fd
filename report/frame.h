// The report's frame, column headings and page pause.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/types.h"
#include "report/layout.h"

// The credit line of the frame's row 4, written from column 3 (at most 77
// characters, so that it never reaches the next row).
inline constexpr std::string_view RigaCrediti = "Versione C++20 per terminale di testo 80x25, a colori e con suoni";
static_assert(RigaCrediti.size() <= 77);

// The frame's colours, white on black, for the frame and for every screen
// drawn over it in the same colours (the help's key line, the abort screen,
// the clear screen at the end of a report).
inline constexpr std::uint8_t AttrCornice = 15;

// Draws the whole frame for the month (0: every person), or with `giorni`
// for the persons whose birthday is in the next days, and leaves the cursor
// at column 1 of row 10 (11 with a very long file name) in page colours.
void Schermo(TipoMese mese, int giorni = 0);
// The column headings on the current row; the cursor goes to the next row.
void DescriviCampi();
// Shows the prompt on row 25, waits for a key, empties the page area (rows 9
// to 24) and leaves the cursor at column 1 of row 10 in page colours. A key
// that comes as two codes (0 and a scan code) is one key. Esc, q and Q ask
// to end the report instead, as a pager's quit key does: then the screen is
// left as it is and the result is false.
bool Pausa();
// Empties the page area and leaves the cursor at column 1 of row 10 in page
// colours, as a pause does after its key.
void SvuotaPagina();

// The report's paging, on a screen and in a listing (plain text) alike.
// PaginaPiena, when a person row has reached row 24: on a screen the pause
// and the headings again; in a listing the page's rows are written out and
// the page emptied, and the rows go on without headings. FineElenco, after
// the totals line: on a screen the last pause; in a listing the rows not
// yet written out. In a listing each row of the frame, of the headings and
// of the list is thus written once, in order, with no prompt. PaginaPiena
// is false when the user ended the report at its pause.
bool PaginaPiena();
void FineElenco();
