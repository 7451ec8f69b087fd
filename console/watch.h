// The watch that lets long work notice a break: a one-shot timer that
// raises a flag (and breaks a blocked call off), armed again at every look,
// so that it stops ticking by itself once the long work is over.
#pragma once

// The watch's signal, the first real-time one.
int SegnaleSorveglianza();
// Its handler (installed with the others, console/signals.h) and its timer,
// whose ticks go to the calling thread, the one that does the long work.
void SuSorveglianza(int);
void AvviaSorveglianza();
void FermaSorveglianza();

// Long work looks at the keyboard when this says so: at the first call,
// then once every interval. Between two looks a call costs a load, and a
// blocked open or read returns with EINTR at the next tick, so that its
// retry loop can look too.
bool TempoDiSorvegliare();
