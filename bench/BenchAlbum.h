#pragma once

#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <functional>
#include <string>

namespace agbench {

/// Path of the benchmark album on the loopback site; photo k (from 1) has the link path
/// "/bench/1/p<k>" and the title "Photo <k>".
inline constexpr const char* kAlbumPath = "/users/bench/1/";

/// The one page of an album of `count` photos in the site's layout and code page, as
/// ServeAlbum serves it.
std::string AlbumPage(int count);

/// Serves an album of `count` photos on one page at kAlbumPath (the plain address and "?page=1"),
/// in the site's layout and code page. Photo k answers with `photo(k)`.
void ServeAlbum(agtest::LoopbackServer& server, int count,
                const std::function<agtest::LoopbackServer::Reply(int)>& photo);

/// Target of photo k's image on the site.
std::string PhotoTarget(int k);

/// Seconds elapsed on a steady clock since `start`, for printing.
double SecondsSince(const std::chrono::steady_clock::time_point& start);

} // namespace agbench
