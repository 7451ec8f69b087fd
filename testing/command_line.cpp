/*
 * Holds the argument texts and the pointers into them as members, so both outlive the call that
 * hands them to ImpostaArgomenti; the destructor passes none.
 */
#include "testing/command_line.h"

#include <utility>

#include "app/arguments.h"

RigaDiComando::~RigaDiComando() { ImpostaArgomenti(0, nullptr); }

void RigaDiComando::Imposta(std::vector<std::string> argomenti) {
  argomenti.insert(argomenti.begin(), "festiva4");
  ImpostaIntera(std::move(argomenti));
}

void RigaDiComando::ImpostaIntera(std::vector<std::string> riga) {
  argomenti_ = std::move(riga);
  puntatori_.clear();
  for (const auto& a : argomenti_) puntatori_.push_back(a.c_str());
  ImpostaArgomenti(static_cast<int>(puntatori_.size()), puntatori_.data());
}
