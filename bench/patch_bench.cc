// SPDX-License-Identifier: MIT
// The engine against the plain byte-by-byte search it replaces and against
// the least any search must cost: copying the image plus eleven memchr
// sweeps. Every iteration starts from a fresh copy of the same image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "engine/patch.h"
#include "samples/images.h"

namespace {

using engine::kImageSize;
using Bytes = std::vector<std::uint8_t>;

// (a) samples::realisticImage().

Bytes zeroImage() {
  return Bytes(kImageSize, 0);
}

// (c) Near misses back to back: almost every position starts with a lead
// byte, and many match all but the last byte of a pattern.
Bytes adversarialImage() {
  Bytes image(kImageSize);
  std::size_t at = 0;
  for (int n = 0; at < kImageSize; ++n) {
    const auto p = engine::patternOf(n % engine::kSlotCount);
    const std::size_t len = std::min(p.size(), kImageSize - at);
    std::memcpy(image.data() + at, p.data(), len);
    if (len == p.size()) image[at + len - 1] ^= 0xFF;
    at += len;
  }
  return image;
}

void bound(std::uint8_t* image) {
  // No image holds 5Ah: every sweep runs the whole image.
  for (int slot = 0; slot < engine::kSlotCount; ++slot) {
    benchmark::DoNotOptimize(std::memchr(image, 0x5A, kImageSize));
  }
}

struct Work {
  Bytes input;
  Bytes image = Bytes(kImageSize);
};

enum class Kind { Engine, Plain, Bound };

void once(Work& w, Kind kind) {
  std::memcpy(w.image.data(), w.input.data(), kImageSize);
  switch (kind) {
    case Kind::Engine:
      benchmark::DoNotOptimize(engine::applyPatchSet(engine::Image(w.image.data(), kImageSize), 2));
      break;
    case Kind::Plain:
      samples::plainApplyPatchSet(w.image.data(), 2);
      break;
    case Kind::Bound:
      bound(w.image.data());
      break;
  }
  benchmark::ClobberMemory();
}

// Seconds per run of `kind`, best of a few batches.
double secondsPer(Work& w, Kind kind) {
  constexpr int kRuns = 2000;
  double best = 1e9;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) once(w, kind);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kRuns);
  }
  return best;
}

Bytes imageFor(int which) {
  return which == 0 ? samples::realisticImage() : which == 1 ? zeroImage() : adversarialImage();
}

const char* const kNames[] = {"realistic", "all_zero", "adversarial"};

void timed(benchmark::State& state, Kind kind) {
  Work w{imageFor(static_cast<int>(state.range(0)))};
  for (auto _ : state) once(w, kind);
  state.SetLabel(kNames[state.range(0)]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kImageSize));
  if (kind == Kind::Engine) {
    // Side by side in the same process, for the ratios.
    // plain_over_bound is the most plain_over_engine can be for any search
    // that sweeps the image once a pattern.
    const double engine = secondsPer(w, Kind::Engine);
    const double plain = secondsPer(w, Kind::Plain);
    const double least = secondsPer(w, Kind::Bound);
    state.counters["plain_over_engine"] = plain / engine;
    state.counters["engine_over_bound"] = engine / least;
    state.counters["plain_over_bound"] = plain / least;
  }
}

void BM_ApplyPatchSet(benchmark::State& state) {
  timed(state, Kind::Engine);
}
void BM_PlainLoop(benchmark::State& state) {
  timed(state, Kind::Plain);
}
void BM_CopyAndMemchrBound(benchmark::State& state) {
  timed(state, Kind::Bound);
}

BENCHMARK(BM_ApplyPatchSet)->DenseRange(0, 2);
BENCHMARK(BM_PlainLoop)->DenseRange(0, 2);
BENCHMARK(BM_CopyAndMemchrBound)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
