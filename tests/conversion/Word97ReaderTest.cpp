#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "conversion/word97/CompoundFile.h"
#include "conversion/word97/Word97Reader.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

// Word files made by LibreOffice 7.4 from the .fodt files beside them (its
// "MS Word 97" filter).
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(LARKSPAN_SOURCE_DIR "/tests/conversion/word97/") +
               QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Headings, fields, notes, a comment, a table with a table in a cell, an
// inline picture, a text box, a link, a header and a footer.
QByteArray mixedDocument() {
    return fixture("mixed.doc");
}

// A compound file of the streams given, as libgsf writes one.
QByteArray compoundFile(const std::vector<std::pair<const char*, QByteArray>>& streams) {
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* compound = gsf_outfile_msole_new(memory);
    for (const auto& [name, bytes] : streams) {
        GsfOutput* stream = gsf_outfile_new_child(compound, name, FALSE);
        gsf_output_write(stream, static_cast<size_t>(bytes.size()),
                         reinterpret_cast<const guint8*>(bytes.constData()));
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    gsf_output_close(GSF_OUTPUT(compound));
    g_object_unref(compound);
    const QByteArray file(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        static_cast<qsizetype>(gsf_output_size(memory)));
    g_object_unref(memory);
    return file;
}

quint32 u32(const QByteArray& bytes, qint64 at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}
void put16(QByteArray& bytes, qint64 at, quint16 value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
void put32(QByteArray& bytes, qint64 at, quint32 value) {
    put16(bytes, at, static_cast<quint16>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<quint16>(value >> 16));
}

// Where the header's 32-bit numbers start, and its offset and length pairs.
qint64 longsAt(const QByteArray& word) {
    return 0x22 +
           2 * qint64(static_cast<quint8>(word[0x20]) | static_cast<quint8>(word[0x21]) << 8);
}
qint64 pairAt(const QByteArray& word, int index) {
    const qint64 longs = longsAt(word);
    const qint64 count = static_cast<quint8>(word[longs]) | static_cast<quint8>(word[longs + 1])
                                                                << 8;
    return longs + 2 + 4 * count + 2 + 8 * index;
}
constexpr qint64 kTextLength = 3 * 4;
constexpr int kPieceTable = 33;
constexpr int kParagraphPages = 13;
constexpr int kFootnoteReferences = 2;

// The piece table's own length, inside the table stream.
qint64 pieceTableAt(const word97::Word97Streams& streams) {
    qint64 at = u32(streams.word, pairAt(streams.word, kPieceTable));
    while (streams.table[at] == 1)
        at += 3 + (static_cast<quint8>(streams.table[at + 1]) |
                   static_cast<quint8>(streams.table[at + 2]) << 8);
    return at + 1;
}

QString sortedWords(const ContentSummary& summary) {
    QStringList words = summary.words;
    words.sort();
    return words.join(u' ');
}

TEST(Word97ReaderTest, ReadsWhatTheOfficeWroteInEveryStory) {
    const ContentSummary summary = ReadWord97Bytes(mixedDocument());
    EXPECT_EQ(sortedWords(summary).toStdString(),
              "alpha and boxed bravo by charlie comment commented delta endnote footer footnote "
              "foxtrot golf header heading here hotel india juliet kilo lima link mike naïve "
              "noted november of oscar page papa picture quebec romeo sierra tango uniform "
              "échelle");
    ASSERT_EQ(summary.tableShapes.size(), 2u);
    EXPECT_EQ(summary.tableShapes[0].rows, 2);
    EXPECT_EQ(summary.tableShapes[0].columns, 3);
    EXPECT_EQ(summary.tableShapes[1].rows, 1);
    EXPECT_EQ(summary.tableShapes[1].columns, 2);
    EXPECT_EQ(summary.tables, 2);
    EXPECT_EQ(summary.footnotes, 1);
    EXPECT_EQ(summary.endnotes, 1);
    EXPECT_EQ(summary.comments, 1);
    EXPECT_EQ(summary.images, 1);
    EXPECT_EQ(summary.frames, 1);
    QStringList kinds;
    for (const auto& field : summary.fields) kinds << field.kind;
    EXPECT_EQ(kinds.join(u' ').toStdString(), "PageNumber PageCount Author");
}

// A header that holds only a table: catdoc and wvText read its words, and so
// does the reader; the office's collector, which passes over a header whose
// text has no paragraph of its own, does not.
TEST(Word97ReaderTest, ReadsAHeaderThatHoldsOnlyATable) {
    const ContentSummary summary = ReadWord97Bytes(fixture("header-table.doc"));
    EXPECT_EQ(sortedWords(summary).toStdString(), "body head head left right");
    ASSERT_EQ(summary.tableShapes.size(), 1u);
    EXPECT_EQ(summary.tableShapes[0].rows, 1);
    EXPECT_EQ(summary.tableShapes[0].columns, 2);
    EXPECT_EQ(summary.placeAt(summary.wordPlaces.back()).detail.toStdString(),
              "0 header section 1");
}

// Numbered paragraphs before sections of two columns, a page style of their
// own and page breaks. The office writes a section's break in place of the
// mark of a paragraph with text, so the break ends it; a break after a mark
// ends nothing, and one that ends a paragraph showing nothing leaves it
// unnumbered. The reader shows the numbers the office shows (its text export
// of the file, "[1]" to "[10]").
TEST(Word97ReaderTest, ABreakThatEndsAParagraphKeepsItsNumber) {
    const ContentSummary summary = ReadWord97Bytes(fixture("section-breaks.doc"));
    EXPECT_EQ(summary.labels.join(u' ').toStdString(), "[1] [2] [3] [4] [5] [6] [7] [8] [9] [10]");
    EXPECT_EQ(sortedWords(summary).toStdString(),
              "after again columns columns columns columns eight five in more new nine one page "
              "page seven six ten three two wide");
}

// Each file is damaged where a reader must not trust it; each is a failure
// of the reading, named, and nothing else.
TEST(Word97ReaderTest, ADamagedFileIsAFailureOfTheReading) {
    const QByteArray good = mixedDocument();
    const word97::Word97Streams streams = word97::ReadWord97Streams(good);
    using Damage = std::function<void(QByteArray & word, QByteArray & table)>;
    const auto damaged = [&](const Damage& damage) {
        QByteArray word = streams.word;
        QByteArray table = streams.table;
        damage(word, table);
        return compoundFile({{"WordDocument", word}, {"1Table", table}});
    };
    const qint64 pieces = pieceTableAt(streams);
    const qint64 pieceCount = (u32(streams.table, pieces) - 4) / 12;
    const qint64 firstPiece = pieces + 4 + 4 * (pieceCount + 1);
    const struct {
        const char* name;
        QByteArray file;
        const char* why;
    } cases[] = {
        {"no compound file", QByteArray("plain text, no Word file"), "no compound file"},
        {"compound file cut short", good.left(good.size() / 3), "no compound file"},
        {"no text stream", compoundFile({{"1Table", streams.table}}), "no WordDocument stream"},
        {"no table stream", compoundFile({{"WordDocument", streams.word}}), "no 1Table stream"},
        {"header cut short",
         compoundFile({{"WordDocument", streams.word.left(0x30)}, {"1Table", streams.table}}),
         "outside the text stream"},
        {"no Word header", damaged([](QByteArray& word, QByteArray&) { put16(word, 0, 0x1234); }),
         "no Word document"},
        {"Word 95", damaged([](QByteArray& word, QByteArray&) { put16(word, 2, 0x0068); }),
         "older than Word 97"},
        {"encrypted",
         damaged([](QByteArray& word, QByteArray&) { word[0x0B] = word[0x0B] | 0x01; }),
         "encrypted"},
        {"story lengths past the header",
         damaged([](QByteArray& word, QByteArray&) { put16(word, longsAt(word), 0x7FFF); }),
         "header lies outside"},
        {"main text longer than the pieces", damaged([](QByteArray& word, QByteArray&) {
             put32(word, longsAt(word) + 2 + kTextLength, 0x00FFFFFF);
         }),
         "longer than its text"},
        {"main text of four thousand million characters",
         damaged([](QByteArray& word, QByteArray&) {
             put32(word, longsAt(word) + 2 + kTextLength, 0xFFFFFFFF);
         }),
         "longer than the limit"},
        {"piece table past the table stream", damaged([](QByteArray& word, QByteArray& table) {
             put32(word, pairAt(word, kPieceTable), static_cast<quint32>(table.size()));
         }),
         "outside the table stream"},
        {"piece table longer than its part",
         damaged([&](QByteArray&, QByteArray& table) { put32(table, pieces, 0x7FFFFFF0); }),
         "piece table has a wrong length"},
        {"piece past the text stream",
         damaged([&](QByteArray&, QByteArray& table) { put32(table, firstPiece + 2, 0x3FFFFFF0); }),
         "piece of text lies outside"},
        {"pieces out of order",
         damaged([&](QByteArray&, QByteArray& table) { put32(table, pieces + 4, 0x7FFFFFFF); }),
         "out of order"},
        {"property page past the text stream", damaged([](QByteArray& word, QByteArray& table) {
             const qint64 at = u32(word, pairAt(word, kParagraphPages));
             const qint64 count = (u32(word, pairAt(word, kParagraphPages) + 4) - 4) / 8;
             put32(table, at + 4 * (count + 1), 0x3FFFFF);
         }),
         "paragraph properties lies outside"},
        {"note list of a wrong length", damaged([](QByteArray& word, QByteArray&) {
             put32(word, pairAt(word, kFootnoteReferences) + 4, 7);
         }),
         "wrong length"},
        {"note list past the table stream", damaged([](QByteArray& word, QByteArray& table) {
             put32(word, pairAt(word, kFootnoteReferences), static_cast<quint32>(table.size() - 4));
         }),
         "outside the table stream"},
    };
    for (const auto& [name, file, why] : cases) {
        SCOPED_TRACE(name);
        try {
            ReadWord97Bytes(file);
            ADD_FAILURE() << "read without failure";
        } catch (const Failure& failure) {
            const QString said = failure.description();
            EXPECT_TRUE(said.startsWith(QStringLiteral("the Word file could not be read: ")) &&
                        said.contains(QLatin1String(why)))
                << said.toStdString();
        }
    }
    // The damage alone fails them: the same streams undamaged are read.
    EXPECT_EQ(sortedWords(ReadWord97Bytes(damaged([](QByteArray&, QByteArray&) {}))),
              sortedWords(ReadWord97Bytes(good)));
}

}  // namespace
}  // namespace larkspan
