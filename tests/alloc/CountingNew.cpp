/*
 * Replaces the global operator new and delete so that each request for memory through them is
 * counted and, on demand, traced to stderr. The new forms all pass through Allocate, which counts,
 * may print the stack and then takes memory from the C heap; the forms that may throw go by way of
 * AllocateOrThrow. The delete forms only free, so the count never goes down and a test compares
 * two readings.
 */
#include "tests/alloc/CountingNew.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace motovia::alloccount {
namespace {

// Relaxed order is enough: increments from several threads are not lost, and no other data is
// published through the count.
std::atomic<uint64_t> gCount{0};
std::atomic<bool> gPrintStacks{false};
thread_local bool tPrinting = false;  // the printing's own allocations are not printed

void* Allocate(std::size_t size, std::size_t alignment) {
  // Counted before the memory is asked for, so a request that fails counts too.
  gCount.fetch_add(1, std::memory_order_relaxed);
  if (gPrintStacks.load(std::memory_order_relaxed) && !tPrinting) {
    // Set per thread, so an allocation made inside the printing cannot recurse here, while other
    // threads still print theirs.
    tPrinting = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kHead[] = "--- allocation\n";
    [[maybe_unused]] const ssize_t w = write(2, kHead, sizeof kHead - 1);
    backtrace_symbols_fd(frames, n, 2);
    tPrinting = false;
  }
  // malloc(0) may return null, which AllocateOrThrow would take for a failure.
  if (size == 0) size = 1;
  // The plain forms pass 0 and end here; where max_align_t is 16, a request for 64 goes on to
  // posix_memalign.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* p = nullptr;
  return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

uint64_t Count() { return gCount.load(std::memory_order_relaxed); }
void PrintStacks(bool on) { gPrintStacks.store(on, std::memory_order_relaxed); }

}  // namespace motovia::alloccount

using motovia::alloccount::Allocate;
using motovia::alloccount::AllocateOrThrow;

void* operator new(std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
// free takes memory from both malloc and posix_memalign, so size and alignment can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
