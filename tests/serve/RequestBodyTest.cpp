// What the service reads of a request before any office sees it.
#include <gtest/gtest.h>

#include "serve/BoundedTcpServer.h"
#include "serve/RequestBody.h"

namespace larkspan::serve {
namespace {

// One request body with its Content-Type, the document bytes DocumentOf must give and a piece of
// the problem text; an empty problem means none is expected.
struct BodyCase {
    const char* name;
    QByteArray contentType;
    QByteArray body;
    QByteArray document;
    const char* problem;
};

class Bodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Bodies, GiveTheDocumentOrSayWhatIsWrong) {
    const RequestDocument document = DocumentOf(GetParam().contentType, GetParam().body);
    EXPECT_EQ(document.bytes, GetParam().document);
    EXPECT_TRUE(document.problem.contains(QLatin1String(GetParam().problem)))
        << document.problem.toStdString();
    // Checked apart because contains with an empty piece is always true: this line makes sure a
    // problem appears only where one is expected.
    EXPECT_EQ(document.problem.isEmpty(), QByteArray(GetParam().problem).isEmpty());
}

// One file part without a closing delimiter; its content holds a CRLF and a line starting "--xy",
// which is no delimiter for boundary xyz, so both stay in the document.
const QByteArray kPart =
    "--xyz\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.odt\"\r\n"
    "Content-Type: application/octet-stream\r\n\r\nPK\r\n--xy bytes\r\n";

// Without a multipart type the body is the document as it is. A body cut before its closing
// delimiter counts as bringing no file, as does one with only the closing line, and two file parts
// are refused instead of one being picked.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bodies,
    ::testing::Values(
        BodyCase{"Plain", "application/vnd.oasis.opendocument.text", "PK bytes", "PK bytes", ""},
        BodyCase{"NoType", "", "PK", "PK", ""},
        // The part's own CRLF and a line like the delimiter stay in the document.
        BodyCase{"OneFilePart", "multipart/form-data; boundary=xyz", kPart + "--xyz--\r\n",
                 "PK\r\n--xy bytes", ""},
        BodyCase{"QuotedBoundary", "multipart/form-data; boundary=\"xyz\"", kPart + "--xyz--\r\n",
                 "PK\r\n--xy bytes", ""},
        BodyCase{"FieldBesideTheFile", "multipart/form-data; boundary=xyz",
                 "--xyz\r\nContent-Disposition: form-data; name=\"to\"\r\n\r\ndoc\r\n" + kPart +
                     "--xyz--\r\n",
                 "PK\r\n--xy bytes", ""},
        BodyCase{"TwoFiles", "multipart/form-data; boundary=xyz", kPart + kPart + "--xyz--\r\n", "",
                 "brings 2"},
        BodyCase{"NoFile", "multipart/form-data; boundary=xyz", "--xyz--\r\n", "", "brings 0"},
        BodyCase{"CutShort", "multipart/form-data; boundary=xyz", kPart, "", "brings 0"},
        BodyCase{"NoBoundary", "multipart/form-data", kPart, "", "no boundary"}),
    [](const auto& info) { return std::string(info.param.name); });

// What BodyOf must read from a request head: the announced length, -1 when none, whether the body
// is chunked, and whether the head contradicts itself.
struct HeadCase {
    const char* name;
    QByteArray head;
    qint64 length;
    bool chunked;
    bool contradictory;
};

class Heads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(Heads, TellTheBodyAnnounced) {
    const BodyAnnounced body = BodyOf(GetParam().head);
    EXPECT_EQ(body.length, GetParam().length);
    EXPECT_EQ(body.chunked, GetParam().chunked);
    EXPECT_EQ(body.contradictory, GetParam().contradictory);
}

// Header names match in any case and values are trimmed; two different lengths take the last and
// count as contradictory, while the same length twice does not; a negative length reads as none
// and is contradictory.
INSTANTIATE_TEST_SUITE_P(
    Cases, Heads,
    ::testing::Values(
        HeadCase{"Length", "POST / HTTP/1.1\r\nContent-Length: 12", 12, false, false},
        HeadCase{"AnyCase", "POST / HTTP/1.1\r\ncontent-LENGTH:  7 ", 7, false, false},
        HeadCase{"None", "GET /health HTTP/1.1\r\nHost: x", -1, false, false},
        HeadCase{"Chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked", -1, true, false},
        HeadCase{"TwoLengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 900", 900,
                 false, true},
        HeadCase{"SameLengthTwice", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5", 5,
                 false, false},
        HeadCase{"NegativeLength", "POST / HTTP/1.1\r\nContent-Length: -1", -1, false, true},
        // The request line is no header, whatever it holds.
        HeadCase{"RequestLineOnly", "POST /Content-Length:9 HTTP/1.1", -1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers true only for equal bytes of equal length, in either order; a trailing zero byte still
// makes another secret.
TEST(SameSecret, TellsOnlyTheSameBytes) {
    EXPECT_TRUE(SameSecret("Bearer s3cret", "Bearer s3cret"));
    EXPECT_FALSE(SameSecret("Bearer s3creT", "Bearer s3cret"));
    EXPECT_FALSE(SameSecret("Bearer s3cret", "Bearer s3cret2"));
    EXPECT_FALSE(SameSecret("Bearer s3cret2", "Bearer s3cret"));
    EXPECT_FALSE(SameSecret("", "Bearer s3cret"));
    // A shorter one padded with zero bytes is still another.
    EXPECT_FALSE(SameSecret(QByteArray("ab\0", 3), "ab"));
}

}  // namespace
}  // namespace larkspan::serve
