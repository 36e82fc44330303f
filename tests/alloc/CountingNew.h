// Every allocation through operator new in this test program is counted, so a test can
// tell how many a stretch of code made. Only this program replaces operator new: the other
// tests keep the sanitizers' own.
#pragma once

#include <cstdint>

namespace motovia::alloccount {

// Allocations made so far, on any thread.
uint64_t Count();
// While on, each allocation prints the stack that made it on stderr (for finding one).
void PrintStacks(bool on);

}  // namespace motovia::alloccount
