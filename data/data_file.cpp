#include "data/data_file.h"

#include "console/crt.h"

TipoFrase NomeFile;
FileTesto FileDati;

// Written over whatever the screen shows, at the cursor and in the current
// colours; nothing is released.
void ErroreFileDati(int stato, std::string_view durante) {
  InizioErrore();
  Write("Errore #");
  Write(NumeroInTesto(stato));
  Write(durante);
  WriteGlifi(NomeFile);  // a typed name: its control codes show, never act
  WriteLn();
  WriteLn("  Proramma abortito! <==");
  Termina(128);
}
