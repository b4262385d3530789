#pragma once
// The sanitizer build runs the game many times slower, and its suite is there for memory and undefined-
// behaviour faults on every path the game takes, not for its long-run balance: there the long runs of the
// game play a shorter stretch, still long enough for what each test must see happen.
namespace TestSupport {

#ifdef CARTS_SANITIZED
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif

// `full` in the release suite, `sanitized` in the sanitizer build's.
template <class T>
constexpr T FullOrSanitized(T full, T sanitized) {
    return Sanitized ? sanitized : full;
}

}  // namespace TestSupport
