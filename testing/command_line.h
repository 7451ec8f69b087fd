// The command line a test gives the program. The texts live as long as the
// object, which leaves the program without arguments when it goes.
#pragma once

#include <string>
#include <vector>

class RigaDiComando {
 public:
  ~RigaDiComando();
  // Argument 0 is "festiva4"; `argomenti` are arguments 1...
  void Imposta(std::vector<std::string> argomenti);
  // The whole command line, argument 0 first.
  void ImpostaIntera(std::vector<std::string> riga);

 private:
  std::vector<std::string> argomenti_;
  std::vector<const char*> puntatori_;
};
