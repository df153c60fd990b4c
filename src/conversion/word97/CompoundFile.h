#pragma once

#include <QByteArray>

namespace larkspan::word97 {

// The streams of a Word 97 file that its content is read from: the text
// stream ("WordDocument"), the table stream it names ("0Table" or "1Table"),
// and the data stream ("Data", empty when the file has none), where
// properties too large for their page stand.
struct Word97Streams {
    QByteArray word;
    QByteArray table;
    QByteArray data;
};

// Opens the compound file held in `file` with libgsf and reads the
// streams, each at most Word97Limits::kStreamBytes. Throws Damaged.
Word97Streams ReadWord97Streams(const QByteArray& file);

}  // namespace larkspan::word97
