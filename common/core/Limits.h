#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

/// Every ceiling that no site can move, in one place: the code enforces these figures and the
/// help states them from here, so that the two cannot part. The classes that enforce one keep a
/// named constant of their own that is this figure.
namespace ag::limits {

/// Photos that a job takes of one album, whatever count the album declares.
inline constexpr int kAlbumPhotos = 100000;
/// Bytes of one album page.
inline constexpr std::uint64_t kPageBytes = 64ull * 1024 * 1024;
/// Bytes of one photo.
inline constexpr std::uint64_t kPhotoBytes = 256ull * 1024 * 1024;

/// From the start of a request (name look-up included) until its connection stands.
inline constexpr std::chrono::milliseconds kConnect{30'000};
/// No byte of an answer for this long; also the time within which its header must be whole.
inline constexpr std::chrono::milliseconds kStall{60'000};
/// A body must bring at least kLowSpeedBytes in every span of kLowSpeedWindow.
inline constexpr std::uint64_t kLowSpeedBytes = 16 * 1024;
inline constexpr std::chrono::milliseconds kLowSpeedWindow{60'000};

/// No retry of a request starts once this long has passed since its first try.
inline constexpr std::chrono::minutes kRetryTotal{10};
/// The longest wait before a retry, and the longest Retry-After that is waited for.
inline constexpr std::chrono::seconds kRetryBackoff{30};
inline constexpr std::chrono::seconds kRetryAfter{60};

/// The longest wait for a download archive that another process holds (--download-archive).
inline constexpr std::chrono::milliseconds kArchiveWait{30'000};

/// Requests run at once: the widest a run goes (-j).
inline constexpr int kWidth = 16;

/// Bytes of a line of a list of albums (-i) and of a cookies file (--cookies), the line end not
/// counted.
inline constexpr std::size_t kListLineBytes = 8 * 1024;
inline constexpr std::size_t kCookieLineBytes = 16 * 1024;
/// Bytes of a line of a config file, the line end not counted.
inline constexpr std::size_t kConfigLineBytes = 8 * 1024;

/// Cookies that answers may leave for one domain, and in all.
inline constexpr std::size_t kSiteCookiesPerDomain = 50;
inline constexpr std::size_t kSiteCookies = 3000;
/// Bytes of a request's Cookie line, "Cookie: " included, its line end not.
inline constexpr std::size_t kCookieLineOfARequestBytes = 8190;

} // namespace ag::limits
