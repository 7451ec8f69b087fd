// The command line a test gives the program: argument 0 is "festiva4", the
// arguments follow. The texts live as long as the object.
#pragma once

#include <string>
#include <vector>

class RigaDiComando {
 public:
  ~RigaDiComando();
  void Imposta(std::vector<std::string> argomenti);

 private:
  std::vector<std::string> argomenti_;
  std::vector<const char*> puntatori_;
};
