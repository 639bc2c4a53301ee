#pragma once

// Qt's string hash runs in wide vector registers on processors with vector AES and leaves their
// upper halves in use. Until they are cleared, every scalar floating-point instruction of ours
// waits to merge them: the normality test on 10^6 readings took 250 ms instead of 70. Long
// numeric loops start by clearing them (a no-op on processors without those registers).
inline void ClearWideVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool wide = __builtin_cpu_supports("avx");
  if (wide) __asm__ volatile("vzeroupper");
#endif
}
