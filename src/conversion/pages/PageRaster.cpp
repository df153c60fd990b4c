#include "PageRaster.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace larkspan {

namespace {

// Windows of 8 by 8 pixels, every 4: at the low resolution pages are drawn in,
// a line of text is about that high.
constexpr int kWindow = 8;
constexpr int kStride = 4;
// The usual constants that keep flat windows (blank paper) from dividing by zero.
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);

// Paper left blank on both sides says nothing of the page: a window counts only
// where either side has ink, so that a changed header is not lost among
// margins.
constexpr double kPaper = 250;
constexpr double kFlat = 4;
// Pixels either side that softening spreads ink over.
constexpr int kSoften = 1;

bool IsBlank(double mean, double variance) {
    return mean >= kPaper && variance <= kFlat;
}

std::optional<double> WindowSimilarity(const PageRaster& a, const PageRaster& b, int left,
                                       int top) {
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (int y = top; y < top + kWindow; ++y) {
        for (int x = left; x < left + kWindow; ++x) {
            const double pa = a.at(x, y), pb = b.at(x, y);
            sumA += pa;
            sumB += pb;
            sumAA += pa * pa;
            sumBB += pb * pb;
            sumAB += pa * pb;
        }
    }
    constexpr double n = kWindow * kWindow;
    const double meanA = sumA / n, meanB = sumB / n;
    const double varA = sumAA / n - meanA * meanA, varB = sumBB / n - meanB * meanB;
    const double covariance = sumAB / n - meanA * meanB;
    if (IsBlank(meanA, varA) && IsBlank(meanB, varB)) return std::nullopt;
    return ((2 * meanA * meanB + kC1) * (2 * covariance + kC2)) /
           ((meanA * meanA + meanB * meanB + kC1) * (varA + varB + kC2));
}

// Ink per row (or per column) of a page: where its lines sit.
std::vector<double> InkProfile(const PageRaster& raster, bool rows) {
    std::vector<double> ink(std::size_t(rows ? raster.height : raster.width), 0.0);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            ink[std::size_t(rows ? y : x)] += 255 - raster.at(x, y);
    return ink;
}

// The offset, within `most` pixels either way, that best lays b's profile over a's.
int BestOffset(const std::vector<double>& a, const std::vector<double>& b, int most) {
    int best = 0;
    double bestDistance = -1;
    const int size = int(a.size());
    for (int offset = -most; offset <= most; ++offset) {
        double distance = 0;
        for (int i = 0; i < size; ++i) {
            const int from = i - offset;
            const double other = from >= 0 && from < size ? b[std::size_t(from)] : 0.0;
            distance += std::abs(a[std::size_t(i)] - other);
        }
        // Ties keep the smaller move.
        if (bestDistance < 0 || distance < bestDistance ||
            (distance == bestDistance && std::abs(offset) < std::abs(best))) {
            bestDistance = distance;
            best = offset;
        }
    }
    return best;
}

// The raster moved by (dx, dy), paper showing where nothing was moved in.
PageRaster Shifted(const PageRaster& raster, int dx, int dy) {
    if (dx == 0 && dy == 0) return raster;
    PageRaster out{raster.width, raster.height,
                   std::vector<std::uint8_t>(raster.pixels.size(), 255)};
    for (int y = 0; y < raster.height; ++y) {
        const int fromY = y - dy;
        if (fromY < 0 || fromY >= raster.height) continue;
        for (int x = 0; x < raster.width; ++x) {
            const int fromX = x - dx;
            if (fromX >= 0 && fromX < raster.width)
                out.pixels[std::size_t(y) * raster.width + x] = raster.at(fromX, fromY);
        }
    }
    return out;
}

// The page softened over a few pixels (a box blur, twice): what is compared is
// where ink lies, not how each glyph's edge fell on the pixel grid.
PageRaster Softened(const PageRaster& raster) {
    PageRaster out = raster;
    for (int pass = 0; pass < 4; ++pass) {
        const PageRaster in = out;
        const bool across = pass % 2 == 0;
        for (int y = 0; y < in.height; ++y) {
            for (int x = 0; x < in.width; ++x) {
                int sum = 0, count = 0;
                for (int d = -kSoften; d <= kSoften; ++d) {
                    const int px = across ? x + d : x, py = across ? y : y + d;
                    if (px < 0 || py < 0 || px >= in.width || py >= in.height) continue;
                    sum += in.at(px, py);
                    ++count;
                }
                out.pixels[std::size_t(y) * in.width + x] = std::uint8_t(sum / count);
            }
        }
    }
    return out;
}

}  // namespace

PageRaster Resampled(const PageRaster& raster, int width, int height) {
    if (raster.width == width && raster.height == height) return raster;
    PageRaster out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height, 255)};
    if (raster.isEmpty()) return out;
    for (int y = 0; y < height; ++y) {
        const int fromY =
            std::min(raster.height - 1, int(std::int64_t(y) * raster.height / height));
        for (int x = 0; x < width; ++x) {
            const int fromX =
                std::min(raster.width - 1, int(std::int64_t(x) * raster.width / width));
            out.pixels[std::size_t(y) * width + x] = raster.at(fromX, fromY);
        }
    }
    return out;
}

PageRaster Aligned(const PageRaster& a, const PageRaster& b, int most) {
    if (most <= 0) return b;
    const int dx = BestOffset(InkProfile(a, false), InkProfile(b, false), most);
    const int dy = BestOffset(InkProfile(a, true), InkProfile(b, true), most);
    return Shifted(b, dx, dy);
}

double StructuralSimilarity(const PageRaster& a, const PageRaster& b, int alignWithin) {
    if (a.isEmpty() || b.isEmpty() || a.width < kWindow || a.height < kWindow) return 0.0;
    const PageRaster softA = Softened(a);
    const PageRaster onGrid = Softened(Aligned(a, Resampled(b, a.width, a.height), alignWithin));
    double sum = 0;
    int windows = 0;
    for (int top = 0; top + kWindow <= a.height; top += kStride) {
        for (int left = 0; left + kWindow <= a.width; left += kStride) {
            if (const std::optional<double> window = WindowSimilarity(softA, onGrid, left, top)) {
                sum += *window;
                ++windows;
            }
        }
    }
    // Two blank pages are the same page.
    return windows == 0 ? 1.0 : std::clamp(sum / windows, 0.0, 1.0);
}

}  // namespace larkspan
