// Frame throughput of the core: encoding onto the send ring, decoding, and an arrival through the receive
// stage into the dispatcher. None of them may allocate per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "net/transport.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"

using namespace qimbo;

// GCC cannot see that the replaced operator new below is malloc underneath.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every allocation of the process is counted, so each benchmark can report allocations per frame.
namespace {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

// Reports the allocations made while the timed loop ran, per iteration.
class AllocationCounter {
 public:
  explicit AllocationCounter(benchmark::State& state) : state_(state), start_(allocations.load()) {}
  ~AllocationCounter() {
    state_.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - start_) / static_cast<double>(state_.iterations());
  }

 private:
  benchmark::State& state_;
  long long start_;
};

struct BenchTable {
  testing::FakePlatform fake;
  Client client{fake.services, "/game"};
  BenchTable() {
    shell::Startup(client, "p$k$127.0.0.1$1$Room$");
    fake.clock.Advance(200);
    client.table.custom[0].Seat = 1;
  }
};

void BM_QueueCommand(benchmark::State& state) {
  BenchTable t;
  net::CommandRecord r;
  r.command = 7;
  r.Seat = 1;
  r.value = {8, 0x2085, 0x2085, 0x2085};
  AllocationCounter count(state);
  for (auto _ : state) {
    net::QueueCommand(t.client, r);
    t.client.link.SendRing.read = t.client.link.SendRing.write;  // the pump took it
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueueCommand);

void BM_DecodeFrame(benchmark::State& state) {
  BenchTable t;
  net::CommandFrame f{};
  f[3] = 5;
  f[6] = 2;
  f[15] = 0x21;
  AllocationCounter count(state);
  for (auto _ : state) {
    t.client.link.ReceiveRing.PushFrame(f);
    net::DecodeFrame(t.client);
    benchmark::DoNotOptimize(t.client.link.info);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeFrame);

// Arrival, decode and dispatch of a frame whose handler does nothing (code 8).
void BM_ArrivalDecodeDispatch(benchmark::State& state) {
  BenchTable t;
  net::CommandFrame f{};
  f[3] = 8;
  f[260] = 1;
  const std::span<const std::uint8_t> bytes(f);
  AllocationCounter count(state);
  for (auto _ : state) {
    net::OnDataArrival(t.client, bytes);
    shell::ReceiveStage(t.client);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArrivalDecodeDispatch);

}  // namespace
