#pragma once

// No Qt and no UNO: shared by the collector inside the office and by Larkspan.

namespace larkspan {

// The counts of what stands in a Writer document.
struct ContentCounts {
    int tables = 0;
    // Tables that follow another table with nothing between: a Word file makes
    // them one with it, every cell kept.
    int adjacentTables = 0;
    // Graphic objects wherever anchored, headers included.
    int images = 0;
    // Charts, formulas and other OLE objects.
    int objects = 0;
    int frames = 0;
    int shapes = 0;
    // Shapes that carry a text box: how the office reads back a frame of a Word
    // 2007 file.
    int textBoxes = 0;
    int footnotes = 0;
    int endnotes = 0;
    int comments = 0;
    // Content the document links to and safe loading never fetches.
    int linkedImages = 0;
    int linkedSections = 0;
    int linkedObjects = 0;
    // After layout; -1 when not counted (an output read back) or the office
    // could not tell. Shown, never compared.
    int pages = -1;
};

}  // namespace larkspan
