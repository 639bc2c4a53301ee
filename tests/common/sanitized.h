#pragma once
// True in a build with AddressSanitizer. It reserves terabytes of address space up front, so a
// program started under a limit on its address space (prlimit --as) cannot even start there;
// memory bounds are measured in the Release build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif
