// File: bench/bench_text.cpp
//
// Speed of the text routines on big texts. Each workload runs on texts of 1, 4 and 16 MiB (or the
// sizes given as `--kib N...`); after Google Benchmark's own report a table gives the time per
// byte for each size and the ratio of the largest size's time per byte to the smallest one's. A
// routine that costs time linear in its text keeps that ratio near 1; the goal is at most 1.5.
//
//   bench_text [--kib N...] [Google Benchmark flags, e.g. --benchmark_filter=TextFind]

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "text/text.h"
#include "web/cookie_merge.h"
#include "web/header_block.h"
#include "web/item_list.h"
#include "web/url_parts.h"

namespace {

constexpr std::size_t kKiB = 1024;
// Each workload and size runs this many times, the runs of all of them shuffled together, so that
// a spell of other load on the machine slows a few runs of every size rather than all runs of one.
constexpr int kRepetitions = 5;

// A text of about `size` bytes: ASCII words and GBK characters, separated by "; ".
Text MixedText(std::size_t size) {
  static const char* const kPieces[] = {
      "alpha", "\xD6\xD0\xCE\xC4", "beta=2", "GAMMA", "\xB0\xA1\xB0\xA2",
      "x-y",   "\xA1\xA1pad",      "id42"};
  std::mt19937 random(7);
  Text text;
  text.reserve(size + 16);
  while (text.size() < size) {
    text += kPieces[random() % 8];
    text += kPieces[random() % 8];
    text += "; ";
  }
  text.resize(size);
  return text;
}

// Items "item<i>" joined by "; ", each name twice: half of the items are repeats.
Text RepeatedItems(std::size_t size) {
  Text text;
  text.reserve(size + 32);
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += "item" + std::to_string(i / 2 + (i % 2) * 7) + "; ";
  }
  return text;
}

Text HeaderBlock(std::size_t size) {
  Text text;
  text.reserve(size + 64);
  for (std::size_t i = 0; text.size() < size; ++i) {
    text +=
        "x-custom-header-" + std::to_string(i) + ": value \xD6\xD0 " + std::to_string(i) + "\r\n";
    if (i % 7 == 0) text += "bad line\r\n";
  }
  return text;
}

// Cookie texts of about `size` bytes each; the received one shares every other name with the
// previous one and deletes every tenth.
Text Cookies(std::size_t size, bool received) {
  Text text;
  text.reserve(size + 32);
  for (std::size_t i = 0; text.size() < size; ++i) {
    const std::size_t name = received ? i * 2 : i;
    text += "c" + std::to_string(name) + "=";
    text += (received && i % 10 == 0) ? "deleted" : (received ? "new" : "old") + std::to_string(i);
    text += "; ";
  }
  return text;
}

// One benchmark: `run(size)` prepares its input and returns the work to time.
struct Workload {
  const char* name;
  std::function<std::function<void()>(std::size_t)> prepare;
};

std::vector<Workload> Workloads() {
  return {
      {"TextFind, absent sub-text",
       [](std::size_t n) {
         return [text = MixedText(n)] { benchmark::DoNotOptimize(TextFind(text, "zz-absent")); };
       }},
      {"memchr, absent byte (reference)",
       [](std::size_t n) {
         // Not a routine of ours: one plain read of the text, for the row above to be read
         // against. A search for an absent sub-text reads the text twice (for its end, then for
         // the sub-text's first byte), so its time per byte grows as the reading speed falls
         // from the cache's to the memory's.
         return [text = MixedText(n)] {
           benchmark::DoNotOptimize(std::memchr(text.data(), 'z', text.size()));
         };
       }},
      {"TextFind, absent, ignore case",
       [](std::size_t n) {
         return [text = MixedText(n)] {
           benchmark::DoNotOptimize(TextFind(text, "ZZ-absent", 0, true));
         };
       }},
      {"TextFind, crafted (a...a in a...ab)",
       [](std::size_t n) {
         // The sub-text is 1/1024 of the text and fails at its last byte everywhere.
         return [text = Text(n, 'a'), sub = Text(n / 1024, 'a') + "b"] {
           benchmark::DoNotOptimize(TextFind(text, sub));
         };
       }},
      {"TextFind, crafted GBK",
       [](std::size_t n) {
         // Lead bytes with ASCII second bytes: the sub-text stands at every second byte, always
         // on a second byte, never where a character begins.
         Text text = "\xB0";
         while (text.size() < n) text += "x\xB0";
         Text sub;
         while (sub.size() < n / 1024) sub += "x\xB0";
         sub += "x";
         return [text, sub] { benchmark::DoNotOptimize(TextFind(text, sub)); };
       }},
      {"TextReplace, every \"; \"",
       [](std::size_t n) {
         return
             [text = MixedText(n)] { benchmark::DoNotOptimize(TextReplace(text, "; ", "\r\n")); };
       }},
      {"TextSplit at \"; \"",
       [](std::size_t n) {
         return [text = MixedText(n)] { benchmark::DoNotOptimize(TextSplit(text, "; ")); };
       }},
      {"NormalizeHeaders",
       [](std::size_t n) {
         return [block = HeaderBlock(n)] { benchmark::DoNotOptimize(NormalizeHeaders(block)); };
       }},
      {"MergeCookies",
       [](std::size_t n) {
         return [previous = Cookies(n / 2, false), received = Cookies(n / 2, true)] {
           Text p = previous;
           Text r = received;
           benchmark::DoNotOptimize(MergeCookies(&p, &r));
         };
       }},
      {"RemoveDuplicateItems, \"; \"",
       [](std::size_t n) {
         return [text = RepeatedItems(n)] {
           benchmark::DoNotOptimize(RemoveDuplicateItems(text, "; "));
         };
       }},
      {"RemoveDuplicateItems, characters",
       [](std::size_t n) {
         return [text = MixedText(n)] { benchmark::DoNotOptimize(RemoveDuplicateItems(text)); };
       }},
      {"UrlDomain, label road to the front",
       [](std::size_t n) {
         Text url = "http://";
         while (url.size() < n) url += "a.";
         url += "com/x";
         const int dots = static_cast<int>(n / 2);
         return [url, dots] { benchmark::DoNotOptimize(UrlDomain(url, false, false, dots)); };
       }},
      {"UrlPath, host repeated in front",
       [](std::size_t n) {
         // The host (half the URL) also stands, all but its last byte, in front of the scheme.
         const Text url = Text(n / 2, 'a') + "http://" + Text(n / 2, 'a') + "b/x";
         return [url] { benchmark::DoNotOptimize(UrlPath(url)); };
       }},
  };
}

// Collects the time per byte of every run, by workload and size.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const std::string& name = run.run_name.function_name;  // "<workload>/<size>"
      const std::size_t slash = name.rfind('/');
      const std::size_t size = std::strtoull(name.c_str() + slash + 1, nullptr, 10);
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const double nsPerByte = seconds * 1e9 / static_cast<double>(size);
      // The fastest repetition: on a shared machine the slower ones time its other load.
      auto [it, first] = nsPerByte_[name.substr(0, slash)].try_emplace(size, nsPerByte);
      if (!first) it->second = std::min(it->second, nsPerByte);
    }
  }

  void PrintTable(const std::vector<std::size_t>& sizes) const {
    std::printf("\n%-38s", "ns per byte");
    for (const std::size_t size : sizes) std::printf(" %10s", Label(size).c_str());
    std::printf(" %10s\n", "ratio");
    for (const auto& [name, bySize] : nsPerByte_) {
      std::printf("%-38s", name.c_str());
      for (const std::size_t size : sizes) {
        const auto it = bySize.find(size);
        if (it == bySize.end()) {
          std::printf(" %10s", "-");
        } else {
          std::printf(" %10.3f", it->second);
        }
      }
      const auto first = bySize.find(sizes.front());
      const auto last = bySize.find(sizes.back());
      if (first != bySize.end() && last != bySize.end() && first->second > 0) {
        std::printf(" %10.2f\n", last->second / first->second);
      } else {
        std::printf(" %10s\n", "-");
      }
    }
    std::printf("fastest of %d runs of each, in random order\n", kRepetitions);
    std::printf("ratio: time per byte at %s over time per byte at %s (goal: at most 1.5)\n",
                Label(sizes.back()).c_str(), Label(sizes.front()).c_str());
  }

 private:
  static std::string Label(std::size_t size) {
    if (size % (kKiB * kKiB) == 0) return std::to_string(size / (kKiB * kKiB)) + " MiB";
    return std::to_string(size / kKiB) + " KiB";
  }

  std::map<std::string, std::map<std::size_t, double>> nsPerByte_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes = {1 * kKiB * kKiB, 4 * kKiB * kKiB, 16 * kKiB * kKiB};
  // Our own flag first; the rest goes to Google Benchmark.
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kib") == 0) {
      sizes.clear();
      while (i + 1 < argc && argv[i + 1][0] != '-') {
        sizes.push_back(std::strtoull(argv[++i], nullptr, 10) * kKiB);
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (sizes.empty()) {
    std::fprintf(stderr, "usage: bench_text [--kib N...] [benchmark flags]\n");
    return 2;
  }
  // Blocks freed by one iteration serve the next at every size. Otherwise glibc hands out blocks
  // above its largest mapping threshold (32 MiB) as fresh mappings each time, and the 16 MiB rows
  // would time the page faults of touching new memory, which the smaller rows never pay.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  rest.insert(rest.begin() + 1, interleave.data());
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());

  for (const Workload& workload : Workloads()) {
    for (const std::size_t size : sizes) {
      const std::string name = std::string(workload.name) + "/" + std::to_string(size);
      benchmark::RegisterBenchmark(
          name.c_str(),
          [prepare = workload.prepare, size](benchmark::State& state) {
            const std::function<void()> work = prepare(size);
            // Once untimed: the first run touches fresh memory and pays its page faults, which
            // later runs do not; a row of a single timed run would time them alone.
            work();
            for (auto _ : state) work();
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
          })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2)
          ->Repetitions(kRepetitions);
    }
  }

  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable(sizes);
  benchmark::Shutdown();
  return 0;
}
