#pragma once

namespace ag {

/// Sets libcurl up for the whole process, once, before the first handle is made. Safe to call
/// from any number of places; the first call does the work. Throws ag::Exception when libcurl
/// cannot be set up.
void InitCurlOnce();

} // namespace ag
