// The start-up check: the program's own name and its arguments.
#pragma once

// Returns only when the program was started rightly; otherwise the help
// screen and the abort screen end the process with exit code 1.
void ControlloAmbiente();
