#include "PageRaster.h"

#include <algorithm>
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

double StructuralSimilarity(const PageRaster& a, const PageRaster& b) {
    if (a.isEmpty() || b.isEmpty() || a.width < kWindow || a.height < kWindow) return 0.0;
    const PageRaster onGrid = Resampled(b, a.width, a.height);
    double sum = 0;
    int windows = 0;
    for (int top = 0; top + kWindow <= a.height; top += kStride) {
        for (int left = 0; left + kWindow <= a.width; left += kStride) {
            if (const std::optional<double> window = WindowSimilarity(a, onGrid, left, top)) {
                sum += *window;
                ++windows;
            }
        }
    }
    // Two blank pages are the same page.
    return windows == 0 ? 1.0 : std::clamp(sum / windows, 0.0, 1.0);
}

}  // namespace larkspan
