// Filling the list: every insertion finds its place through the index, so
// a million persons cost a million insertions, whatever their dates.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "data/person_list.h"

namespace {

std::vector<TipoPersona> Persone(std::int64_t n, bool stesso_giorno) {
  std::mt19937 caso(42);
  std::uniform_int_distribution<int> giorno(1, 31), mese(1, 12);
  std::vector<TipoPersona> persone(static_cast<std::size_t>(n));
  for (auto& p : persone) {
    p.Nome.Assegna("Tebro");
    p.Cognome.Assegna("Morvalesi");
    p.DataNas = stesso_giorno ? TipoData{1, 4, 1972}
                              : TipoData{static_cast<TipoGiorno>(giorno(caso)), static_cast<TipoMese>(mese(caso)), 1972};
  }
  return persone;
}

// The heap in use, as the C library counts it: small blocks and the large
// ones it maps on their own, with its own headers and the list's index.
std::size_t MemoriaInUso() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void Riempi(benchmark::State& state, bool stesso_giorno) {
  const auto persone = Persone(state.range(0), stesso_giorno);
  auto lista = std::make_unique<Lista>();
  std::size_t occupati = 0;
  for (auto _ : state) {
    InizializzaLista(*lista);
    const std::size_t prima = MemoriaInUso();
    for (const TipoPersona& p : persone) InsOrdinatoLista(*lista, p);
    benchmark::DoNotOptimize(lista->primo);
    state.PauseTiming();
    occupati = MemoriaInUso() - prima;
    RimuoviLista(*lista);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Bytes of heap each person kept costs, everything the list allocated
  // divided by the persons in it.
  state.counters["byte_per_persona"] = static_cast<double>(occupati) / static_cast<double>(state.range(0));
  state.counters["byte_maniglia"] = sizeof(Lista);
  state.SetComplexityN(state.range(0));
}

// Dates spread over the year, as in a report of every month.
void BM_InsOrdinatoLista(benchmark::State& state) { Riempi(state, false); }
// Everybody on one day: the walk from the head would pass every element.
void BM_InsOrdinatoListaStessoGiorno(benchmark::State& state) { Riempi(state, true); }

BENCHMARK(BM_InsOrdinatoLista)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_InsOrdinatoListaStessoGiorno)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// For comparison, the insertion that walks from the head every time, one
// allocation per person.
struct Nodo {
  TipoPersona p;
  Nodo* pun;
};

void BM_InserimentoPercorrendo(benchmark::State& state) {
  const auto persone = Persone(state.range(0), false);
  for (auto _ : state) {
    Nodo* primo = nullptr;
    for (const TipoPersona& p : persone) {
      if (primo == nullptr || Maggiore(primo->p.DataNas, p.DataNas)) {
        primo = new Nodo{p, primo};
        continue;
      }
      Nodo* r = primo;
      while (r->pun != nullptr && !Maggiore(r->pun->p.DataNas, p.DataNas)) r = r->pun;
      r->pun = new Nodo{p, r->pun};
    }
    benchmark::DoNotOptimize(primo);
    state.PauseTiming();
    while (primo != nullptr) delete std::exchange(primo, primo->pun);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InserimentoPercorrendo)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);

}  // namespace
