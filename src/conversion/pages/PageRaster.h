#pragma once

#include <cstdint>
#include <vector>

namespace larkspan {

// A page as grey levels (0 black, 255 white), one byte a pixel, rows packed.
struct PageRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The raster resampled to width x height (the nearest pixel): pages of two
// sizes are compared on one grid.
PageRaster Resampled(const PageRaster& raster, int width, int height);

// b moved, by up to `most` pixels across and down, to where its ink lies best
// over a's (by the ink of its rows and columns); both on one grid.
PageRaster Aligned(const PageRaster& a, const PageRaster& b, int most);

// The structural similarity of two pages (mean SSIM over small windows where
// either page has ink): 1 for the same picture, lower as lines move, vanish or
// change their look. The second page is put on the first one's grid and, when
// `alignWithin` is given, moved by up to that many pixels to lie over it: a
// page whose whole print sits a little higher is the same page to a reader. A
// missing page (no raster) on either side scores 0, two blank pages 1.
double StructuralSimilarity(const PageRaster& a, const PageRaster& b, int alignWithin = 0);

}  // namespace larkspan
