// Where the data file is when the command line names none: DEFAULT.FST in
// the current folder, else the user's own under the XDG data folder, so that
// the program works from anywhere (a cron job, another folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view NomeFileDefault = "DEFAULT.FST";

struct FileDiCasa {
  std::string percorso;  // what is opened
  std::string mostrato;  // how the screen and the messages name it: ~ for the home folder
};

// The user's own data file, $XDG_DATA_HOME/festiva4/DEFAULT.FST, or
// $HOME/.local/share/festiva4/DEFAULT.FST when the variable is unset, empty
// or not an absolute path; empty when there is no home folder either.
// `xdg` and `home` are the variables' values (null when unset).
std::optional<FileDiCasa> PercorsoDiCasa(const char* xdg, const char* home);

// The file to read with no file argument: DEFAULT.FST in the current folder
// when it exists (in any letter case), else the user's own when it exists;
// empty when neither does, and DEFAULT.FST is then what the open fails on.
std::optional<FileDiCasa> FileSenzaArgomento();
