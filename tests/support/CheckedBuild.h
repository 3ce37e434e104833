#pragma once

// Defined as 1 in the race- and memory-checked builds, which run many times
// slower and bring their own allocator.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KESTRIN_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define KESTRIN_CHECKED_BUILD 1
#endif
#endif

namespace kestrin::test {
#ifdef KESTRIN_CHECKED_BUILD
inline constexpr bool checkedBuild = true;
#else
inline constexpr bool checkedBuild = false;
#endif
} // namespace kestrin::test
