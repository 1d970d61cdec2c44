#pragma once

namespace agtest {

/// A port on 127.0.0.1 that the system just gave out and that nothing listens on any more: a
/// connection there is refused. Throws std::runtime_error when no port could be had.
int ClosedPort();

} // namespace agtest
