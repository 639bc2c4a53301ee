#pragma once
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

// Clears the upper halves of the AVX registers. Library code elsewhere in the process (string and
// memory routines built for AVX-512, and Qt's string hash on processors with vector AES: every
// QHash lookup by text) can leave them dirty; on many x86 processors every plain SSE instruction
// after that pays a transition penalty, which made the model fits ten times slower in the programs
// than in a bare benchmark, and the normality test of 10^6 readings 250 ms instead of 70. Call it before a
// long floating-point loop; it costs a few cycles and does nothing on processors without AVX. The processor
// is asked on the first call, not at start: the compiler's own feature check runs at every program start, and
// asking a virtual machine's processor costs a millisecond there.
inline void ClearVectorUpperState() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u;  // the system saves the SSE and AVX registers
  }();
  if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}
