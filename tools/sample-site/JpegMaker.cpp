/*
 * Paints a landscape pixel by pixel from a seed, compresses it in memory and returns the JPEG
 * bytes. One generator supplies every random choice in a fixed order, so adding or moving a draw
 * changes the picture of a given seed. The size search runs the same path with seed 0 and corrects
 * the dimensions from the measured byte count, so it follows changes to the drawing or the
 * quality.
 */
#include "tools/sample-site/JpegMaker.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace sample {

namespace {

constexpr int kQuality = 88;
constexpr int kGrain = 10;

/// A small deterministic generator (splitmix64): the pictures must not depend on the
/// standard library's random engines, which may differ between builds.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t state_;
};

// Truncates before clamping: 254.9 gives 254 and -30 gives 0. Sky red can fall that low before the
// grain is added.
int Clamp255(double v) {
    return std::clamp(static_cast<int>(v), 0, 255);
}

QImage DrawLandscape(unsigned seed, PictureSize size) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    Random random(0xA1B2C3D4ULL + seed * 7919ULL);
    const double skyHue = random.Unit();
    const double sunX = 0.15 + 0.7 * random.Unit();
    // The centre is at most 0.35 down and the radius at most 0.12, so the sun ends above 0.47 of
    // the height, clear of the far ridge, whose highest point is 0.54.
    const double sunY = 0.1 + 0.25 * random.Unit();
    const double sunR = 0.05 + 0.07 * random.Unit();
    const double phase1 = 6.283 * random.Unit();
    const double phase2 = 6.283 * random.Unit();
    const double waves1 = 1.0 + 3.0 * random.Unit();
    const double waves2 = 3.0 + 6.0 * random.Unit();
    const int hillR = 40 + static_cast<int>(80 * random.Unit());
    const int hillG = 90 + static_cast<int>(100 * random.Unit());
    const int hillB = 30 + static_cast<int>(60 * random.Unit());
    const double skyR = 90 + 120 * std::sin(6.283 * skyHue);
    const double skyG = 120 + 80 * std::sin(6.283 * (skyHue + 0.33));
    const double skyB = 170 + 80 * std::sin(6.283 * (skyHue + 0.66));

    const double w = size.width;
    const double h = size.height;
    // The ridges depend on the column alone.
    std::vector<double> ridge1(static_cast<std::size_t>(size.width));
    std::vector<double> ridge2(ridge1.size());
    for (int x = 0; x < size.width; ++x) {
        const double fx = x / w;
        // Ridges are fractions of the height measured from the top: the far one stays within 0.54
        // to 0.70, the near one within 0.73 to 0.83, so they never cross.
        ridge1[static_cast<std::size_t>(x)] = 0.62 + 0.08 * std::sin(waves1 * 6.283 * fx + phase1);
        ridge2[static_cast<std::size_t>(x)] = 0.78 + 0.05 * std::sin(waves2 * 6.283 * fx + phase2);
    }
    std::uint64_t grainState = random.Next();
    for (int y = 0; y < size.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = y / h;
        const double shade = 1.0 - 0.5 * fy;
        const double dy = fy - sunY;
        for (int x = 0; x < size.width; ++x) {
            const std::size_t column = static_cast<std::size_t>(x);
            double r, g, b;
            // The near hill is tested first because a point below its ridge is also below the far
            // one and would otherwise take the far hill's colour.
            if (fy > ridge2[column]) {
                r = hillR * 0.7;
                g = hillG * 0.8;
                b = hillB * 0.7;
            } else if (fy > ridge1[column]) {
                r = hillR;
                g = hillG;
                b = hillB;
            } else {
                // Scaled by width over height so that both distances are in picture heights and
                // the sun is round: at 320 × 240, a tenth of the width counts as 0.133.
                const double dx = (x / w - sunX) * w / h;
                r = skyR * shade;
                g = skyG * shade;
                b = skyB * shade;
                if (dx * dx + dy * dy < sunR * sunR) {
                    r = 255;
                    g = 225;
                    b = 120;
                }
            }
            // Grain from a cheap linear congruential step: it only has to look like noise.
            grainState = grainState * 6364136223846793005ULL + 1442695040888963407ULL;
            // The remainder modulo 21 is 0 to 20, shifted to -10 to 10. Using one value for the
            // three channels varies brightness rather than hue.
            const int grain = static_cast<int>((grainState >> 33) % (2 * kGrain + 1)) - kGrain;
            line[x] = qRgb(Clamp255(r + grain), Clamp255(g + grain), Clamp255(b + grain));
        }
    }
    return image;
}

} // namespace

std::string MakeJpeg(unsigned seed, PictureSize size) {
    const QImage image = DrawLandscape(seed, size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kQuality);
    if (!writer.write(image))
        throw std::runtime_error("cannot write JPEG: " + writer.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

PictureSize SizeForBytes(std::size_t targetBytes) {
    // JPEG size grows about linearly with the area for this kind of picture: measure, scale
    // the area, measure again.
    PictureSize size{320, 240};
    for (int round = 0; round < 3; ++round) {
        const double bytes = static_cast<double>(MakeJpeg(0, size).size());
        // The square root turns a ratio of areas into a ratio of sides. If 320 × 240 gave 20000
        // bytes for a target of 30000, the scale would be 1.225 and the next size 392 × 294.
        const double scale = std::sqrt(static_cast<double>(targetBytes) / bytes);
        // A width in steps of 4 makes the height exactly three quarters of it; a target of 0 ends
        // at 16 × 12.
        const int width = std::max(16, static_cast<int>(std::lround(size.width * scale / 4) * 4));
        const PictureSize next{width, std::max(12, width * 3 / 4)};
        if (next.width == size.width)
            break;
        size = next;
    }
    return size;
}

} // namespace sample
