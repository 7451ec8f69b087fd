#include "testing/command_line.h"

#include "app/arguments.h"

RigaDiComando::~RigaDiComando() { ImpostaArgomenti(0, nullptr); }

void RigaDiComando::Imposta(std::vector<std::string> argomenti) {
  argomenti_ = std::move(argomenti);
  argomenti_.insert(argomenti_.begin(), "festiva4");
  puntatori_.clear();
  for (const auto& a : argomenti_) puntatori_.push_back(a.c_str());
  ImpostaArgomenti(static_cast<int>(puntatori_.size()), puntatori_.data());
}
