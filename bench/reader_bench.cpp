// Reading a birthday file of a million person lines, record by record as
// the report does, against reading the same file line by line with the
// standard library. Three files: code page 437 with CR LF line ends, as the
// program's files always were, and two in UTF-8 with LF line ends, as Linux
// editors write them: Latin names with accents, and names in four scripts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/data_file.h"
#include "data/reader.h"

namespace {

constexpr int kPersone = 1'000'000;

enum class Testo { kCp437, kUtf8, kAlfabeti };

class FileDiProva {
 public:
  explicit FileDiProva(Testo testo) {
    char modello[] = "/tmp/festiva-bench-XXXXXX";
    if (mkdtemp(modello) == nullptr) std::abort();
    cartella_ = modello;
    percorso_ = (cartella_ / "TUTTI.FST").string();
    std::ofstream out(percorso_, std::ios::binary);
    char riga[128];
    if (testo == Testo::kCp437) {
      out << "; un milione di compleanni\r\n";
      for (int i = 0; i < kPersone; ++i) {
        const int n = std::snprintf(riga, sizeof riga, "Nome%d. Cognome%d.   %02d/%02d/%04d.\r\n", i, i * 7,
                                    i % 31 + 1, i % 12 + 1, 1900 + i % 125);
        out.write(riga, n);
      }
    } else if (testo == Testo::kAlfabeti) {
      // Names in Greek, Cyrillic, Chinese and Polish, one script each in turn.
      static const char* const kNomi[] = {"Γιώργος", "Дмитрий", "小明", "Łukasz"};
      static const char* const kCognomi[] = {"Παπαδόπουλος", "Иванов", "王", "Wiśniewski"};
      out << "; un milione di compleanni, in quattro alfabeti\n";
      for (int i = 0; i < kPersone; ++i) {
        const int n = std::snprintf(riga, sizeof riga, "%s%d. %s%d.\t%02d/%02d/%04d.\n", kNomi[i % 4], i,
                                    kCognomi[(i / 4) % 4], i * 7, i % 31 + 1, i % 12 + 1, 1900 + i % 125);
        out.write(riga, n);
      }
    } else {
      // Accented names, one in four with a letter outside code page 437.
      static const char* const kNomi[] = {"André", "Zoë", "Łukasz", "Niccolò"};
      static const char* const kCognomi[] = {"Müller", "Ñúñez", "Wiśniewski", "Sorbà"};
      out << "; un milione di compleanni, in UTF-8\n";
      for (int i = 0; i < kPersone; ++i) {
        const int n = std::snprintf(riga, sizeof riga, "%s%d. %s%d.\t%02d/%02d/%04d.\n", kNomi[i % 4], i,
                                    kCognomi[(i / 4) % 4], i * 7, i % 31 + 1, i % 12 + 1, 1900 + i % 125);
        out.write(riga, n);
      }
    }
    out.close();
    byte_ = static_cast<std::int64_t>(std::filesystem::file_size(percorso_));
  }
  ~FileDiProva() { std::filesystem::remove_all(cartella_); }
  const std::string& percorso() const { return percorso_; }
  std::int64_t byte() const { return byte_; }

 private:
  std::filesystem::path cartella_;
  std::string percorso_;
  std::int64_t byte_ = 0;
};

const FileDiProva& File(Testo testo) {
  static const FileDiProva cp437(Testo::kCp437);
  static const FileDiProva utf8(Testo::kUtf8);
  if (testo == Testo::kAlfabeti) {
    static const FileDiProva alfabeti(Testo::kAlfabeti);
    return alfabeti;
  }
  return testo == Testo::kCp437 ? cp437 : utf8;
}

// Every record of the file, as the report reads them: the count of persons.
std::int64_t LeggiPersone(const FileDiProva& file) {
  FileDati.Apri(file.percorso());
  if (FileDati.Stato() != 0) std::abort();
  TipoPersona p;
  bool trovata = false;
  std::int64_t persone = 0;
  while (!FineDati()) {
    PrelevaPersona(p, trovata);
    persone += trovata;
    benchmark::DoNotOptimize(p);
  }
  return persone;
}

// Every line of the file through fgets: the count of lines.
std::int64_t LeggiConFgets(const FileDiProva& file) {
  FILE* in = std::fopen(file.percorso().c_str(), "rb");
  if (in == nullptr) std::abort();
  char riga[256];
  std::int64_t righe = 0;
  while (std::fgets(riga, sizeof riga, in) != nullptr) {
    ++righe;
    benchmark::DoNotOptimize(riga);
  }
  std::fclose(in);
  return righe;
}

void BM_PrelevaPersona(benchmark::State& state, Testo testo) {
  const FileDiProva& file = File(testo);
  std::int64_t persone = 0;
  for (auto _ : state) persone = LeggiPersone(file);
  if (persone != kPersone) state.SkipWithError("wrong count of persons");
  state.SetBytesProcessed(state.iterations() * file.byte());
  state.counters["persone"] = static_cast<double>(persone);
}

void BM_GetlineIfstream(benchmark::State& state, Testo testo) {
  const FileDiProva& file = File(testo);
  std::int64_t righe = 0;
  for (auto _ : state) {
    std::ifstream in(file.percorso(), std::ios::binary);
    std::string riga;
    righe = 0;
    while (std::getline(in, riga)) {
      ++righe;
      benchmark::DoNotOptimize(riga.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * file.byte());
  state.counters["righe"] = static_cast<double>(righe);
}

void BM_Fgets(benchmark::State& state, Testo testo) {
  const FileDiProva& file = File(testo);
  std::int64_t righe = 0;
  for (auto _ : state) righe = LeggiConFgets(file);
  state.SetBytesProcessed(state.iterations() * file.byte());
  state.counters["righe"] = static_cast<double>(righe);
}

// The reader's speed as a share of the fgets loop's, the two readings timed
// one right after the other in each iteration (in turn first), so that a
// busy spell of the machine weighs on both alike: `quota` is the fgets
// loop's total time over the reader's.
void BM_QuotaDiFgets(benchmark::State& state, Testo testo) {
  const FileDiProva& file = File(testo);
  using Orologio = std::chrono::steady_clock;
  Orologio::duration lettore{}, fgets{};
  bool primo_il_lettore = true;
  for (auto _ : state) {
    const auto t0 = Orologio::now();
    if (primo_il_lettore) benchmark::DoNotOptimize(LeggiPersone(file));
    else benchmark::DoNotOptimize(LeggiConFgets(file));
    const auto t1 = Orologio::now();
    if (primo_il_lettore) benchmark::DoNotOptimize(LeggiConFgets(file));
    else benchmark::DoNotOptimize(LeggiPersone(file));
    const auto t2 = Orologio::now();
    lettore += primo_il_lettore ? t1 - t0 : t2 - t1;
    fgets += primo_il_lettore ? t2 - t1 : t1 - t0;
    primo_il_lettore = !primo_il_lettore;
  }
  state.counters["quota"] = std::chrono::duration<double>(fgets) / std::chrono::duration<double>(lettore);
}

// The file layer alone: each line found and handed out in place, without
// its fields, to show what splitting and decoding add.
void BM_SoloRighe(benchmark::State& state, Testo testo) {
  const FileDiProva& file = File(testo);
  for (auto _ : state) {
    FileDati.Apri(file.percorso());
    while (!FileDati.Fine()) benchmark::DoNotOptimize(FileDati.LeggiRigaInPosto());
  }
  state.SetBytesProcessed(state.iterations() * file.byte());
}

// Side by side for each file, so that the reader's speed is read against
// the limit measured in the same run (`--benchmark_enable_random_interleaving`
// with repetitions interleaves them on a busy machine).
BENCHMARK_CAPTURE(BM_PrelevaPersona, cp437, Testo::kCp437)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fgets, cp437, Testo::kCp437)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetlineIfstream, cp437, Testo::kCp437)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrelevaPersona, utf8, Testo::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fgets, utf8, Testo::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetlineIfstream, utf8, Testo::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrelevaPersona, alfabeti, Testo::kAlfabeti)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fgets, alfabeti, Testo::kAlfabeti)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuotaDiFgets, cp437, Testo::kCp437)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuotaDiFgets, utf8, Testo::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuotaDiFgets, alfabeti, Testo::kAlfabeti)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoloRighe, cp437, Testo::kCp437)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoloRighe, utf8, Testo::kUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
