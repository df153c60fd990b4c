/*
 * Compares a source PDF with its output PDF page by page through poppler, and draws PNG thumbnails
 * of chosen pages. ComparePdfPages opens both files and gathers the output's word counts once. For
 * each page position up to the bound, it renders both pages in gray and scores them with
 * StructuralSimilarity and word counts, creating each page only for its own loop pass.
 * PageComparison's methods then fold the resulting PageFigures into means, word shares weighted by
 * source words, the list of pages worth a look, and JSON. DrawThumbnails renders the requested
 * pages in colour beside a file-name stem.
 */
#include "PageComparison.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "PageRaster.h"
#include "conversion/content/Words.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {

namespace {

using WordCounts = QHash<QString, int>;

void QuietPoppler(const std::string&, void*) {
    // A damaged page is reported by what it yields, not on the terminal.
}

std::unique_ptr<poppler::document> OpenPdf(const QString& path) {
    static std::once_flag quieted;
    // call_once installs the silent error sink a single time per process, even when several
    // threads open PDFs at once.
    std::call_once(quieted, [] { poppler::set_debug_error_function(QuietPoppler, nullptr); });
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_file(NativePath(path).toStdString()));
    // A file poppler cannot load and a locked PDF both throw kInvalidPicture naming the file.
    if (!pdf || pdf->is_locked())
        throw Failure(FailureNumber::kInvalidPicture,
                      QStringLiteral("the pages of %1 cannot be read").arg(ExtractFileName(path)));
    return pdf;
}

std::unique_ptr<poppler::page> PageOf(const poppler::document& pdf, int index) {
    // An index past the last page yields null, and callers treat null as the side lacking that
    // page.
    if (index >= pdf.pages()) return {};
    return std::unique_ptr<poppler::page>(pdf.create_page(index));
}

WordCounts WordsOnPage(const poppler::page* page) {
    WordCounts counts;
    // A missing page has no words, so it counts as empty on that side.
    if (!page) return counts;
    const poppler::byte_array utf8 = page->text().to_utf8();
    for (const QString& word : WordsOf(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))))
        ++counts[word];
    return counts;
}

// Every word of the output, for the share found anywhere; only the words are
// kept, never a page.
WordCounts WordsOfDocument(const poppler::document& pdf) {
    WordCounts all;
    for (int index = 0; index < pdf.pages(); ++index) {
        // Pages are created one at a time and dropped after counting, so only the word totals
        // accumulate.
        const WordCounts page = WordsOnPage(PageOf(pdf, index).get());
        for (auto word = page.cbegin(); word != page.cend(); ++word)
            all[word.key()] += word.value();
    }
    return all;
}

PageRaster Draw(const poppler::page_renderer& renderer, const poppler::page* page,
                double resolution) {
    // An empty raster makes StructuralSimilarity return 0, so a missing or undrawable page scores
    // 0.
    if (!page) return {};
    const poppler::image image = renderer.render_page(page, resolution, resolution);
    // Any format other than gray8 is discarded, because PageRaster holds one byte per pixel.
    if (!image.is_valid() || image.format() != poppler::image::format_gray8) return {};
    PageRaster raster{image.width(), image.height(), {}};
    raster.pixels.resize(std::size_t(raster.width) * raster.height);
    // Rows are copied one by one because bytes_per_row may include padding beyond width, while the
    // raster stores width times height bytes tightly.
    for (int y = 0; y < raster.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(image.const_data()) +
                          std::size_t(y) * image.bytes_per_row();
        std::copy(row, row + raster.width,
                  raster.pixels.begin() + std::ptrdiff_t(y) * raster.width);
    }
    return raster;
}

void CountWords(PageFigures& figures, const WordCounts& source, const WordCounts& outputPage,
                const WordCounts& output) {
    int onPage = 0, anywhere = 0;
    // onPage caps each word at the output page's count, while anywhere counts the word in full if
    // the output has it at all. Example: source {a:2, b:1}, output page {a:1}, output document
    // with a and b gives 3 source words, shares 1/3 on page and 1 anywhere.
    for (auto word = source.cbegin(); word != source.cend(); ++word) {
        figures.sourceWords += word.value();
        onPage += std::min(word.value(), outputPage.value(word.key()));
        if (output.contains(word.key())) anywhere += word.value();
    }
    // With no source words the shares keep their default of 1.
    if (figures.sourceWords == 0) return;
    figures.wordsOnPage = double(onPage) / figures.sourceWords;
    figures.wordsAnywhere = double(anywhere) / figures.sourceWords;
}

// The page as a PNG file, or an empty name when there is no such page or it
// cannot be drawn or written.
QString SaveThumbnail(const poppler::page_renderer& renderer, const poppler::document& pdf,
                      int page, const QString& path) {
    // Page numbers start at 1, so page 1 is index 0.
    const std::unique_ptr<poppler::page> drawn = PageOf(pdf, page - 1);
    if (!drawn) return {};
    const poppler::image image = renderer.render_page(drawn.get(), ThumbnailBounds::kResolution,
                                                      ThumbnailBounds::kResolution);
    // The renderer's image format is the caller's (rgb24 in DrawThumbnails); a failed render or
    // save leaves that side's name empty.
    if (!image.is_valid() || !image.save(NativePath(path).toStdString(), "png")) return {};
    return ExtractFileName(path);
}

}  // namespace

std::vector<PageThumbnail> DrawThumbnails(const QString& sourcePdf, const QString& outputPdf,
                                          const std::vector<int>& pages, const QString& stem) {
    const std::unique_ptr<poppler::document> source = OpenPdf(sourcePdf);
    const std::unique_ptr<poppler::document> output = OpenPdf(outputPdf);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_rgb24);
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    std::vector<PageThumbnail> thumbnails;
    for (const int page : pages) {
        // For stem "doc" and page 3, the files are "doc.p3.source.png" and "doc.p3.output.png".
        const QString name = stem + QStringLiteral(".p%1.").arg(page);
        PageThumbnail thumbnail{
            page, SaveThumbnail(renderer, *source, page, name + QStringLiteral("source.png")),
            SaveThumbnail(renderer, *output, page, name + QStringLiteral("output.png"))};
        // A position that neither side could draw is dropped; one drawn on a single side is kept.
        if (!thumbnail.source.isEmpty() || !thumbnail.output.isEmpty())
            thumbnails.push_back(thumbnail);
    }
    return thumbnails;
}

PageComparison ComparePdfPages(const QString& sourcePdf, const QString& outputPdf,
                               const PageBounds& bounds, const std::function<bool()>& stopped) {
    const std::unique_ptr<poppler::document> source = OpenPdf(sourcePdf);
    const std::unique_ptr<poppler::document> output = OpenPdf(outputPdf);
    PageComparison comparison;
    comparison.sourcePages = source->pages();
    comparison.outputPages = output->pages();
    // Example: 600 source pages, 598 output pages and mostPages 500 give 600 positions, 500
    // compared and cutShort true. A negative mostPages compares none.
    const int positions = std::max(comparison.sourcePages, comparison.outputPages);
    const int compared = std::min(positions, std::max(0, bounds.mostPages));
    comparison.cutShort = compared < positions;

    // Gathered over the whole output, including pages beyond the bound, so wordsAnywhere can find
    // a word that moved anywhere.
    const WordCounts outputWords = WordsOfDocument(*output);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    comparison.pages.reserve(std::size_t(compared));
    for (int index = 0; index < compared; ++index) {
        // Checked only between pages; a page already being drawn is finished first.
        if (stopped && stopped()) throw ComparisonStopped{};
        const std::unique_ptr<poppler::page> sourcePage = PageOf(*source, index);
        const std::unique_ptr<poppler::page> outputPage = PageOf(*output, index);
        PageFigures figures;
        figures.similarity =
            StructuralSimilarity(Draw(renderer, sourcePage.get(), bounds.resolution),
                                 Draw(renderer, outputPage.get(), bounds.resolution),
                                 int(bounds.resolution * PageBounds::kAlignWithinInches));
        CountWords(figures, WordsOnPage(sourcePage.get()), WordsOnPage(outputPage.get()),
                   outputWords);
        comparison.pages.push_back(figures);
    }
    return comparison;
}

double PageComparison::similarity() const {
    // When nothing was compared, equal page counts (for example two empty documents) score 1 and
    // unequal ones score 0.
    if (pages.empty()) return sourcePages == outputPages ? 1.0 : 0.0;
    double sum = 0;
    for (const PageFigures& page : pages) sum += page.similarity;
    return sum / double(pages.size());
}

// Each page's share is weighted by its source words. Example: shares 0.5 over 10 words and 1 over
// 30 give (5 + 30) / 40 = 0.875; with no words anywhere the result is 1.
static double WordShare(const std::vector<PageFigures>& pages, double PageFigures::*share) {
    double found = 0;
    int words = 0;
    for (const PageFigures& page : pages) {
        found += page.*share * page.sourceWords;
        words += page.sourceWords;
    }
    return words == 0 ? 1.0 : found / words;
}

double PageComparison::wordsOnPage() const {
    return WordShare(pages, &PageFigures::wordsOnPage);
}

double PageComparison::wordsAnywhere() const {
    return WordShare(pages, &PageFigures::wordsAnywhere);
}

std::vector<int> PageComparison::mostChanged(int most) const {
    std::vector<int> changed;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].similarity < PageBounds::kChangedBelow) changed.push_back(int(i) + 1);
    // A page both sides have shows how it changed; one only the output has,
    // only that it is there. The first changed page comes first: where lines
    // start to drift, the cause is seen.
    const auto order = [this](int page) {
        // A page only one side has sorts after every page both sides have; within each group lower
        // similarity comes first, and stable_sort keeps page order among ties.
        const bool onBothSides = page <= sourcePages && page <= outputPages;
        return std::make_pair(!onBothSides, pages[std::size_t(page) - 1].similarity);
    };
    std::stable_sort(changed.begin(), changed.end(),
                     [&order](int a, int b) { return order(a) < order(b); });
    // The lowest changed page number moves to the front, but only if both sides have it. Example:
    // changed 2 (0.8), 5 (0.3) and 7 (output only) on six-page documents sort as 5, 2, 7, then
    // rotate to 2, 5, 7.
    const auto first = std::min_element(changed.begin(), changed.end());
    if (first != changed.end() && *first <= std::min(sourcePages, outputPages))
        std::rotate(changed.begin(), first, first + 1);
    // The cut happens after the ordering, so the first changed page and the lowest scores survive
    // it.
    if (changed.size() > std::size_t(std::max(0, most))) changed.resize(std::size_t(most));
    return changed;
}

int PageComparison::changedPages() const {
    // Uses the same threshold as mostChanged and toJson, so the count matches the full
    // changed_pages list.
    return int(std::count_if(pages.begin(), pages.end(), [](const PageFigures& page) {
        return page.similarity < PageBounds::kChangedBelow;
    }));
}

// Three decimals: more would claim a precision the drawing does not have.
static double Rounded(double value) {
    // For example 0.87654 becomes 0.877.
    return std::round(value * 1000) / 1000;
}

QJsonObject PageComparison::toJson() const {
    QJsonArray changed, each;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PageFigures& page = pages[i];
        // changed_pages lists every page below the threshold, not the shortened list from
        // mostChanged.
        if (page.similarity < PageBounds::kChangedBelow) changed.append(int(i) + 1);
        each.append(QJsonObject{{QStringLiteral("similarity"), Rounded(page.similarity)},
                                {QStringLiteral("words"), page.sourceWords},
                                {QStringLiteral("words_on_page"), Rounded(page.wordsOnPage)},
                                {QStringLiteral("words_anywhere"), Rounded(page.wordsAnywhere)}});
    }
    return QJsonObject{{QStringLiteral("source"), sourcePages},
                       {QStringLiteral("output"), outputPages},
                       {QStringLiteral("similarity"), Rounded(similarity())},
                       {QStringLiteral("words_on_page"), Rounded(wordsOnPage())},
                       {QStringLiteral("words_anywhere"), Rounded(wordsAnywhere())},
                       {QStringLiteral("changed_pages"), changed},
                       {QStringLiteral("cut_short"), cutShort},
                       {QStringLiteral("pages"), each}};
}

}  // namespace larkspan
