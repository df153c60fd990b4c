#pragma once

// No Qt and no UNO: what the office reshaped, for the office adapter and the
// reports.

#include <vector>

namespace larkspan {

// What a format needs reshaped before it is stored: each is what a plain export
// to it was measured to drop.
struct Reshaping {
    // Frames that hold frames become ordinary paragraphs.
    bool openFramesHoldingFrames = false;
    // Tables in a section inside a frame leave the section.
    bool freeTablesInFrames = false;
    // Tables wider than this many columns become tables one after the other;
    // 0: none is split.
    int widestTable = 0;
    // Lists that start again get a list style of their own.
    bool restartLists = false;
    // Lines laid out without the font's extra leading keep that layout.
    bool keepLineHeights = false;
    // Page breaks of paragraphs in table cells, which Writer does not lay out, go.
    bool dropBreaksInCells = false;
    // Links in tables of contents and other indexes keep their look.
    bool keepIndexLinkLook = false;
    // Rules above and below headers and footers become their paragraphs' borders.
    bool keepHeaderRules = false;
    // Paragraphs that start pages lose the space above that the source leaves out.
    bool dropSpaceAtPageTops = false;
    // Paragraphs of the former line spacing keep the gaps between them.
    bool keepFormerParagraphGaps = false;
    // Placeholders stay off the printed page.
    bool hidePlaceholders = false;
    // Pictures in frames set above the text of their paragraph stay above it.
    bool setPicturesApart = false;

    bool any() const {
        return openFramesHoldingFrames || freeTablesInFrames || widestTable > 0 || restartLists ||
               keepLineHeights || dropBreaksInCells || keepIndexLinkLook || keepHeaderRules ||
               dropSpaceAtPageTops || keepFormerParagraphGaps || hidePlaceholders ||
               setPicturesApart;
    }
};

// What was changed in a loaded document so that the chosen format holds it.
struct ReshapeCounts {
    // A table wider than the format allows, and the tables it became.
    struct SplitTable {
        int columns = 0;
        int pieces = 0;
    };
    std::vector<SplitTable> splitTables;
    // Lists that start again, given a list style of their own so that the
    // format does not count on from an earlier list.
    int restartedLists = 0;
    // Frames that held frames, made ordinary paragraphs so that the inner
    // frames, and what they hold, arrive.
    int openedFrames = 0;
    // Tables in a section inside a frame, the section removed so that they arrive.
    int freedTables = 0;
    // The document's lines told to leave out the font's extra leading, as the
    // source lays them out, so that the pages keep their length.
    bool keptLineHeights = false;
    // Paragraphs in table cells whose page break or page style was dropped.
    int droppedBreaks = 0;
    // Links in indexes given their look as formatting of their own, which the
    // Word file's index keeps.
    int indexLinksStyled = 0;
    // Rules of a header's or footer's area kept as borders of the paragraph
    // beside them, which the Word file holds.
    int keptHeaderRules = 0;
    // Paragraphs starting pages of a source laid out without the space above
    // them, given none, as the Word file would set it.
    int droppedTopSpaces = 0;
    // Paragraphs of a document laid out with its former line spacing whose gap
    // to the next was cut by the extra a Word file gives their last line.
    int keptParagraphGaps = 0;
    // Placeholders whose text was drawn in the colour behind it, so that the
    // Word file prints the blank the source prints.
    int hiddenPlaceholders = 0;
    // Pictures in frames set on a line of their own above the text of their
    // paragraph, which the Word file would set beside them.
    int picturesSetApart = 0;

    bool empty() const {
        return splitTables.empty() && restartedLists == 0 && openedFrames == 0 &&
               freedTables == 0 && !keptLineHeights && droppedBreaks == 0 &&
               indexLinksStyled == 0 && keptHeaderRules == 0 && droppedTopSpaces == 0 &&
               keptParagraphGaps == 0 && hiddenPlaceholders == 0 && picturesSetApart == 0;
    }
};

}  // namespace larkspan
