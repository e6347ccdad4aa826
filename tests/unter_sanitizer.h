// Whether the tests run under the address sanitizer. The few tests that measure pictures against
// another renderer or sweep a thousand designs take minutes there, on code the other tests run
// under it too; the normal build runs them whole.
#pragma once

namespace farnwerk {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnterSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnterSanitizer = true;
#else
inline constexpr bool kUnterSanitizer = false;
#endif
#else
inline constexpr bool kUnterSanitizer = false;
#endif

}  // namespace farnwerk
