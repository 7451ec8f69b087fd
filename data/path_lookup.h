// The file a typed name means on a file system that tells letter case
// apart. The start-up check and the report's open both go through here, so
// that they always agree on which file is meant.
#pragma once

#include <string>
#include <string_view>

// The upper-cased name when it exists, else the name as typed, else a
// case-insensitive match of each component of the path; empty when none
// exists.
std::string TrovaFile(std::string_view upper, std::string_view come_scritto);
// open(2) of a path of any length: one longer than the system takes whole
// (PATH_MAX) is opened folder by folder. -1 and errno on failure.
int ApriPercorso(const std::string& percorso, int flag);
// The typed name with a-z upper-cased: the name the program shows.
std::string NomeMaiuscolo(std::string_view nome);
// The path to open for a typed name: the file TrovaFile finds, or the
// upper-cased name when there is none.
std::string FileDaAprire(std::string_view come_scritto);
// Whether the typed name names a file (or a folder), opened or not: true
// also where the system cannot look it up (a folder without search
// permission), so that opening it then tells why. Nothing is opened, so a
// named pipe is left to the one open that reads it.
bool NominaFile(std::string_view come_scritto);
