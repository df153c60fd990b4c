#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <vector>

namespace larkspan {

// How pages are drawn and compared.
struct PageBounds {
    // Low: the comparison looks at where lines, pictures and rules sit, not at
    // the glyphs; an A4 page is 298 by 421 pixels, a few hundred microseconds
    // of comparison.
    static constexpr double kResolution = 36.0;
    // Past this many pages a document is compared on its first ones, and says so.
    static constexpr int kDefaultMostPages = 500;
    // A page that scores below this looks different to a reader.
    static constexpr double kChangedBelow = 0.9;
    // A page whose whole print moved by up to this much (a fifth of an inch,
    // 5 mm) is compared where it lines up: a margin a little off is not what a
    // reader calls a different page; lines that drift apart still are.
    static constexpr double kAlignWithinInches = 0.2;

    double resolution = kResolution;
    int mostPages = kDefaultMostPages;
};

// One page position of the two documents.
struct PageFigures {
    // Structural similarity, 0 to 1; a page that only one side has scores 0.
    double similarity = 0;
    // Words of the source page, and the shares of them found on the output's
    // page of the same number and anywhere in the output (1 on a page without words).
    int sourceWords = 0;
    double wordsOnPage = 1;
    double wordsAnywhere = 1;
};

// A source and its output compared page by page.
struct PageComparison {
    int sourcePages = 0;
    int outputPages = 0;
    // Only the first PageBounds::mostPages pages were compared.
    bool cutShort = false;
    // Each page position compared: the larger count of the two, up to the bound.
    std::vector<PageFigures> pages;

    // The mean similarity of the pages compared.
    double similarity() const;
    // The shares over all source words compared.
    double wordsOnPage() const;
    double wordsAnywhere() const;
    // Pages that score below PageBounds::kChangedBelow.
    int changedPages() const;
    // The numbers (from 1) of the pages a person should look at, up to `most`
    // of those that score below PageBounds::kChangedBelow: the first changed
    // page, then the lowest scores, pages that only one side has after those
    // both have.
    std::vector<int> mostChanged(int most) const;

    // "source", "output" (page counts), "similarity", "words_on_page",
    // "words_anywhere", "changed_pages" (their numbers, from 1), "cut_short",
    // and each page's figures.
    QJsonObject toJson() const;
};

// One page position drawn for a person to look at: the PNG files' names (in
// the folder they were drawn into), empty where that side has no such page.
struct PageThumbnail {
    int page = 0;
    QString source;
    QString output;
};

// How thumbnails are drawn: in colour, large enough to see a layout, small
// enough that a report of thousands of documents stays a few megabytes a page.
struct ThumbnailBounds {
    static constexpr double kResolution = 48.0;
    static constexpr int kMostPages = 3;
};

// Draws the given pages (numbers from 1) of both PDF files as PNG files named
// after `stem` ("<stem>.p<N>.source.png", "<stem>.p<N>.output.png"). A page
// that cannot be drawn or written is left out. Throws Failure when either PDF
// cannot be read.
std::vector<PageThumbnail> DrawThumbnails(const QString& sourcePdf, const QString& outputPdf,
                                          const std::vector<int>& pages, const QString& stem);

// Thrown when a comparison was told to stop.
struct ComparisonStopped {};

// Draws the two PDF files page by page, one page of each at a time, and
// compares them. Throws Failure when either cannot be read, and
// ComparisonStopped when `stopped` answers true between two pages.
PageComparison ComparePdfPages(const QString& sourcePdf, const QString& outputPdf,
                               const PageBounds& bounds = {},
                               const std::function<bool()>& stopped = {});

}  // namespace larkspan
