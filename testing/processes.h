// What /proc tells of a process the tests started: the processes it has
// started in turn, a process's name and its state; and what a shell
// command printed.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The processes `pid` has started that are still there.
inline std::vector<pid_t> Figli(pid_t pid) {
  std::ifstream figli("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> pid_figli;
  for (pid_t f; figli >> f;) pid_figli.push_back(f);
  return pid_figli;
}

inline std::string Nome(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string nome;
  std::getline(comm, nome);
  return nome;
}

// The state letter of a process (R, S, T...); '?' for one that is gone.
inline char Stato(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string riga;
  std::getline(stat, riga);
  const auto chiusa = riga.rfind(')');
  return chiusa != std::string::npos && chiusa + 2 < riga.size() ? riga[chiusa + 2] : '?';
}

// What a shell command printed on its standard output.
inline std::string UscitaComando(const std::string& comando) {
  std::string testo;
  if (FILE* p = popen(comando.c_str(), "r")) {
    char blocco[4096];
    for (std::size_t n; (n = std::fread(blocco, 1, sizeof blocco, p)) > 0;) testo.append(blocco, n);
    pclose(p);
  }
  return testo;
}
