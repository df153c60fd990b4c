#pragma once

#include <QByteArray>

namespace larkspan::word97 {

// The floating things a Word 97 file draws, counted as the office reads them
// back: a picture is an image, a text box a frame, any other shape a drawing
// shape. Groups count by what they hold; the page's background is none of
// them, nor is the drawing of an embedded object or form control, which its
// field in the text counts.
struct DrawingCounts {
    int images = 0;
    int frames = 0;
    int shapes = 0;
};

// Counts the drawings of the main text and of the headers, from the drawing
// records at [offset, offset + length) of the table stream (already checked to
// lie inside it). Throws Damaged for a record that runs past its container.
DrawingCounts CountDrawings(const QByteArray& table, qint64 offset, qint64 length);

}  // namespace larkspan::word97
