#pragma once

#include "tests/faults/FaultScene.h"
#include "tests/support/LoopbackServer.h"

#include <string>

namespace faults {

/// The album's address as the user types it into `program`'s window, on the server at `base`
/// (which is also the site base of the job).
std::string AlbumAddress(Program program, const std::string& base);

/// The target (path and query) at which photo `index` (from 0) is served in `program`'s
/// layout; `idSuffix` is the scene's photoIdSuffix.
std::string PhotoTarget(Program program, int index, const std::string& idSuffix = {});

/// The album page of `scene` in `program`'s layout, in Windows-1251: the count it declares and
/// a row for every photo.
std::string AlbumPage(Program program, const Scene& scene);

/// Puts every answer of `scene` on the server, in `program`'s page layout: the album's first
/// page and its page 1 (one page that lists every photo, in Windows-1251), each photo, and the
/// scene's further routes.
void ServeScene(agtest::LoopbackServer& server, Program program, const Scene& scene);

/// The row of `program`'s page layout that lists photo `n`: a link and a title named after `n`.
std::string RowOf(Program program, const std::string& n);

/// Serves, at the album address of `program` (AlbumAddress), an album that declares 2147483647
/// photos: each of its pages (the first page is its page 1) lists 100,000 photos that no other
/// page lists. Every other target, the photos among them, gets `other`.
void ServeTheLargestAlbum(agtest::LoopbackServer& server, Program program,
                          const agtest::LoopbackServer::Reply& other);

} // namespace faults
