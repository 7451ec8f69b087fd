#include "report/row.h"

#include "console/crt.h"
#include "report/birthday.h"

namespace {

void SuonaCompleanno() {
  Sound(5000);
  Delay(7);
  Sound(3000);
  Delay(13);
  Sound(1000);
  Delay(20);
  NoSound();
}

TipoFrase TestoGiorno(TipoGiorno giorno) {
  if (ConSegno(giorno) <= 0) return TipoFrase("  ");
  return NumeroCodificato(ConSegno(giorno), 2);
}

// A year below 1000 was written with fewer digits and is read in the 1900s:
// its first two places become "19" whatever they held (5 gives "19 5").
TipoFrase TestoAnno(std::uint16_t anno) {
  if (anno == 0) return TipoFrase("    ");
  TipoFrase testo = NumeroInTesto(anno, 4);
  if (testo[0] == ' ') {
    testo[0] = '1';
    testo[1] = '9';
  }
  ZeriDelReport(testo);
  return testo;
}

// A person's name as it stands in the file: every code, a control code
// included, shows as its glyph, so that no byte of the data can move the
// cursor, ring the bell or push the rows past the page pause.
void PrintGlifiX(std::uint8_t colonna, std::string_view testo) {
  GotoXY(colonna, WhereY());
  WriteGlifi(testo);
}

}  // namespace

bool NatoOggi(const TipoData& nascita, const DataSistema& oggi) {
  return nascita.Mese == oggi.mese && nascita.Giorno == oggi.giorno;
}

void StampaPersona(const TipoPersona& persona) { StampaPersona(persona, NatoOggi(persona.DataNas, GetDate()), 0); }

void StampaPersona(const TipoPersona& persona, bool oggi, int anno_eta) {
  StampaPersona(persona.Nome, persona.Cognome, persona.DataNas, oggi, anno_eta);
}

void StampaPersona(std::string_view nome, std::string_view cognome, const TipoData& data, bool oggi, int anno_eta) {
  TextColor(0);
  if (oggi) {
    TextColor(128);
    // The tones come first: the row appears once the announcement is over.
    SuonaCompleanno();
  }
  // Each field starts at its own column over whatever an earlier, longer
  // field left there; a long name therefore shows through after a short
  // surname, and a long surname between and after the date's parts.
  PrintGlifiX(ColonnaBase, nome);
  PrintGlifiX(ColonnaBase + 20, cognome);
  PrintX(ColonnaBase + 40, TestoGiorno(data.Giorno));
  Write(' ');
  Write(NomeMese(data.Mese));
  PrintX(ColonnaBase + 53, TestoAnno(data.Anno));
  if (anno_eta != 0) {
    if (const std::optional<int> eta = EtaNellAnno(data, anno_eta)) {
      TipoFrase testo = NumeroCodificato(*eta);
      testo += *eta == 1 ? " anno" : " anni";
      PrintX(ColonnaEta, testo);
    }
  }
  WriteLn();
  TextColor(0);
}

namespace {

// "3 Persone" or "1 Persona", from column 21.
void ScriviPersone(std::int32_t persone) {
  TipoFrase inizio = NumeroCodificato(persone);
  inizio += " Person";
  PrintX(21, inizio);
  Write(persone == 1 ? "a" : "e");
}

// "3 Persone su 12O compiono gli anni " and when.
void TotaleDiChiCompie(std::int32_t persone, std::int64_t record, std::string_view quando) {
  ScriviPersone(persone);
  Write(" su ");
  Write(NumeroCodificato(record));
  Write(" compi");
  Write(persone == 1 ? "e" : "ono");
  Write(" gli anni ");
  WriteLn(quando);
}

}  // namespace

void TotPersone(std::int32_t persone, std::int64_t record, TipoMese mese) {
  if (mese >= 1 && mese <= 12) {
    TipoFrase quando("in ");
    quando += StrMese[mese];
    TotaleDiChiCompie(persone, record, quando);
  } else {
    ScriviPersone(persone);
    WriteLn(" in elenco");
  }
}

void TotPersoneNeiGiorni(std::int32_t persone, std::int64_t record, int giorni) {
  TotaleDiChiCompie(persone, record, TestoGiorni(giorni));
}
