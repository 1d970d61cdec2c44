#pragma once

#include <cstddef>
#include <string>

namespace sample {

/// Pixel size of a generated picture.
struct PictureSize {
    int width = 0;
    int height = 0;
};

/// A JPEG file of a small landscape (sky, sun, hills, a little grain) drawn from `seed`: each
/// seed gives a different picture, and the same seed and size always give the same bytes.
/// Needs no display and no GUI application object. Throws std::runtime_error when the JPEG
/// writer is missing.
std::string MakeJpeg(unsigned seed, PictureSize size);

/// The picture size (4:3) whose JPEG comes closest to `targetBytes` for an average seed;
/// at least 16 × 12 pixels.
PictureSize SizeForBytes(std::size_t targetBytes);

} // namespace sample
