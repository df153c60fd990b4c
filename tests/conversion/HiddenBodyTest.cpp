/*
 * Tests WithParagraphAfterHiddenSections and DocumentForTheOffice. When a content document's body
 * holds nothing but hidden sections, WithParagraphAfterHiddenSections returns a UTF-8 copy with an
 * empty text paragraph after the outermost sections; otherwise it returns nothing.
 * DocumentForTheOffice decides whether a package or flat file goes to the office as it is, mended
 * or refused. The detection tests read a returned copy as "only hidden sections". The footing
 * tests compare the copy token by token with the original once the added paragraph is stripped.
 * The encoding tests feed the same content in several encodings, and the file tests build real zip
 * packages with libzip.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <vector>

#include "conversion/HiddenBody.h"
#include "conversion/ZipPackage.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

struct BodyCase {
    const char* name;
    // What office:text holds.
    const char* text;
    // The expected answer of isOnlyHiddenSections for this body.
    bool onlyHidden;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

// Wraps the body text in a whole content document. The empty text:p inside automatic-styles lies
// outside office:text, and OneHiddenSection still expects true, so only paragraphs standing in the
// body count.
QByteArray contentXml(const QByteArray& text) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
               "<office:automatic-styles><style:style xmlns:style=\"s\"><text:p/>"
               "</style:style></office:automatic-styles><office:body><office:text>") +
           text + "</office:text></office:body></office:document-content>";
}

// Builds a section hidden with display none; it joins string literals, so inner must be a literal
// too.
#define HIDDEN(inner) "<text:section text:name=\"S\" text:display=\"none\">" inner "</text:section>"

// A limit of 1 MiB, well above the contents the detection, footing and encoding tests build, so
// only the body decides their results.
constexpr qint64 kLimit = 1 << 20;

// Whether the body is one the office hangs on: only such a body is mended.
bool isOnlyHiddenSections(const QByteArray& content) {
    // Uses the patcher as the detector. A returned copy means it found a body of hidden sections
    // only. A body with footing, content that is not whole XML, or a copy over the limit gives
    // nothing.
    return WithParagraphAfterHiddenSections(content, kLimit).has_value();
}

class HiddenBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(HiddenBodyTest, TellsABodyWithNothingOutsideHiddenSections) {
    EXPECT_EQ(isOnlyHiddenSections(contentXml(GetParam().text)), GetParam().onlyHidden);
}

// A body counts as hidden only when sections hidden by display none, or shown only on a condition,
// sit alone, even when nested in a visible section or placed after declarations. Any paragraph or
// heading outside them gives footing, even an empty one, and so does a frame wrapped in a
// paragraph; a tracked deletion or a page-anchored frame does not.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HiddenBodyTest,
    ::testing::Values(
        BodyCase{"OneHiddenSection", HIDDEN("<text:p>secret</text:p>"), true},
        BodyCase{"EmptyParagraphInside", HIDDEN("<text:p/>"), true},
        BodyCase{"TwoHiddenSections", HIDDEN("<text:p>a</text:p>") HIDDEN("<text:p>b</text:p>"),
                 true},
        BodyCase{"TableInside",
                 HIDDEN("<table:table><table:table-row><table:table-cell><text:p>cell</text:p>"
                        "</table:table-cell></table:table-row></table:table>"),
                 true},
        BodyCase{
            "NestedInAVisibleSection",
            "<text:section text:name=\"V\">" HIDDEN("<text:p>secret</text:p>") "</text:section>",
            true},
        BodyCase{"ShownOnACondition",
                 "<text:section text:name=\"C\" text:display=\"condition\" "
                 "text:condition=\"ooow:1==2\"><text:p>maybe</text:p></text:section>",
                 true},
        BodyCase{"DeclarationsBeforeIt",
                 "<text:sequence-decls><text:sequence-decl text:name=\"Table\"/>"
                 "</text:sequence-decls>" HIDDEN("<text:p>secret</text:p>"),
                 true},
        BodyCase{"FollowedByText", HIDDEN("<text:p>secret</text:p>") "<text:p>shown</text:p>",
                 false},
        BodyCase{"FollowedByAnEmptyParagraph", HIDDEN("<text:p>secret</text:p>") "<text:p/>",
                 false},
        BodyCase{"TextBeforeIt", "<text:h>Title</text:h>" HIDDEN("<text:p>secret</text:p>"), false},
        BodyCase{"TextBesideItInAVisibleSection",
                 "<text:section text:name=\"V\"><text:p>shown</text:p>" HIDDEN(
                     "<text:p>secret</text:p>") "</text:section>",
                 false},
        BodyCase{"OnlyAVisibleSection",
                 "<text:section text:name=\"V\"><text:p>shown</text:p></text:section>", false},
        BodyCase{"NoSectionAtAll", "<text:p>plain</text:p>", false},
        BodyCase{"EmptyBody", "", false},
        // What stands beside the sections is not the body's text: the office
        // hangs on these as on the bare sections.
        BodyCase{"TrackedDeletionBeside",
                 "<text:tracked-changes><text:changed-region text:id=\"ct1\"><text:deletion>"
                 "<office:change-info/><text:p>deleted</text:p></text:deletion>"
                 "</text:changed-region></text:tracked-changes>" HIDDEN("<text:p>secret</text:p>"),
                 true},
        BodyCase{
            "PageAnchoredFrameBeside",
            "<draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
            "text:anchor-type=\"page\" text:anchor-page-number=\"1\"><draw:text-box>"
            "<text:p>boxed</text:p></draw:text-box></draw:frame>" HIDDEN("<text:p>secret</text:p>"),
            true},
        BodyCase{"FrameInAParagraphBeside",
                 "<text:p><draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:"
                 "1.0\"><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame>"
                 "</text:p>" HIDDEN("<text:p>secret</text:p>"),
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A StarOffice package's body holds its text directly.
TEST(HiddenBodySxwTest, TellsAStarOfficeBodyToo) {
    // Here the sections sit straight in office:body, with no office:text, under the StarOffice
    // namespaces.
    const QByteArray sxw =
        "<office:document-content xmlns:office=\"http://openoffice.org/2000/office\" "
        "xmlns:text=\"http://openoffice.org/2000/text\"><office:body>" HIDDEN(
            "<text:p>secret</text:p>") "</office:body></office:document-content>";
    EXPECT_TRUE(isOnlyHiddenSections(sxw));
}

// The paragraph the office needs goes after the outermost sections, in the
// text namespace whatever prefix the document gives it; the body then has its
// footing, and every section is still there as it was.
struct FootingCase {
    const char* name;
    // The content given to the patcher, and also the document the stripped copy must read the same
    // as.
    QByteArray content;
    // What the body ends with once the paragraph is in.
    const char* ending;
};

void PrintTo(const FootingCase& c, std::ostream* os) {
    *os << c.name;
}

class HiddenBodyFootingTest : public ::testing::TestWithParam<FootingCase> {};

// What a reader sees of a document, however it is spelt: each token with its
// qualified name, namespace, attributes and text.
QStringList tokensOf(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    QStringList tokens;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartDocument()) continue;
        QStringList parts{reader.tokenString(), reader.qualifiedName().toString(),
                          reader.namespaceUri().toString(), reader.text().toString()};
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            parts << attribute.qualifiedName().toString() + u'=' + attribute.value().toString();
        for (const QXmlStreamNamespaceDeclaration& space : reader.namespaceDeclarations())
            parts << QStringLiteral("xmlns:") + space.prefix().toString() + u'=' +
                         space.namespaceUri().toString();
        const QString token = parts.join(u' ');
        tokens << token;
    }
    // A reading error fails the calling test, yet the tokens read up to that point are still
    // returned.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return tokens;
}

TEST_P(HiddenBodyFootingTest, GetsAParagraphAfterItsSections) {
    const std::optional<QByteArray> patched =
        WithParagraphAfterHiddenSections(GetParam().content, kLimit);
    // ASSERT rather than EXPECT, since the lines below dereference the copy.
    ASSERT_TRUE(patched);
    EXPECT_TRUE(patched->endsWith(GetParam().ending)) << patched->toStdString();
    // The copy must no longer count as hidden only, so running the patcher on it again gives
    // nothing.
    EXPECT_FALSE(isOnlyHiddenSections(*patched));
    // Strips the added paragraph, which is written with a default namespace declaration in either
    // the OASIS or the StarOffice text namespace. What remains must read token for token as the
    // original, whatever escaping or spacing the copy uses.
    QByteArray without = *patched;
    without.replace("<p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>", "");
    without.replace("<p xmlns=\"http://openoffice.org/2000/text\"/>", "");
    EXPECT_EQ(tokensOf(without), tokensOf(GetParam().content));
}

// OtherPrefixesAndNonAsciiText ends with "</o:text >  </o:body>" and its copy with "</o:text>
// </o:body>": the space inside the end tag goes, the spaces between tags stay, and the paragraph
// uses the text namespace, not the prefix t. WhatTheCopyMustSpellAgain carries a comment, a
// processing instruction, entities, character references and CDATA that must all come through.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HiddenBodyFootingTest,
    ::testing::Values(
        FootingCase{"OneHiddenSection", contentXml(HIDDEN("<text:p>secret</text:p>")),
                    "</text:section><p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>"
                    "</office:text></office:body></office:document-content>"},
        FootingCase{"NestedInAVisibleSection",
                    contentXml("<text:section text:name=\"V\">" HIDDEN(
                        "<text:p>secret</text:p>") "</text:section>"),
                    "</text:section></text:section><p xmlns=\"urn:oasis:names:tc:opendocument:"
                    "xmlns:text:1.0\"/></office:text></office:body></office:document-content>"},
        FootingCase{"OtherPrefixesAndNonAsciiText",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><o:document-content "
                    "xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                    "xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><o:body><o:text>"
                    "<t:section t:name=\"S\" t:display=\"none\"><t:p>gr\xc3\xbc\xc3\x9f "
                    "\xe6\x97\xa5\xf0\x9f\x98\x80</t:p></t:section></o:text >  </o:body>"
                    "</o:document-content>",
                    "</t:section><p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>"
                    "</o:text>  </o:body></o:document-content>"},
        FootingCase{"WhatTheCopyMustSpellAgain",
                    contentXml("<!-- a comment --><?pi data?>" HIDDEN(
                        "<text:p text:style-name=\"a&amp;b &quot;c&quot;&#10;&#9;\">x &lt; y &amp; "
                        "z &gt; w<![CDATA[<raw> & ]]>&#13;</text:p>")),
                    "</text:section><p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>"
                    "</office:text></office:body></office:document-content>"},
        FootingCase{"StarOfficeBody",
                    "<office:document-content xmlns:office=\"http://openoffice.org/2000/office\" "
                    "xmlns:text=\"http://openoffice.org/2000/text\"><office:body>" HIDDEN(
                        "<text:p>secret</text:p>") "</office:body></office:document-content>",
                    "</text:section><p xmlns=\"http://openoffice.org/2000/text\"/></office:body>"
                    "</office:document-content>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A hidden section followed by a shown paragraph already has footing, so no copy is made.
TEST(HiddenBodyFootingTest, ABodyWithFootingIsLeftAsItIs) {
    EXPECT_FALSE(WithParagraphAfterHiddenSections(
        contentXml(HIDDEN("<text:p>secret</text:p>") "<text:p>shown</text:p>"), kLimit));
}

// Whatever encoding a content declares, the copy is UTF-8 and says so, with the
// same text.
struct EncodingCase {
    const char* name;
    // The name put into the XML declaration.
    const char* declared;
    // How the bytes are written; the declared name when empty.
    const char* written;
    // Whether the encoder writes a byte order mark first.
    bool byteOrderMark;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class HiddenBodyEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(HiddenBodyEncodingTest, IsWrittenAgainInUtf8WithItsParagraph) {
    const EncodingCase c = GetParam();
    QString text =
        QString::fromUtf8(contentXml(HIDDEN("<text:p>caf\xc3\xa9 \xe2\x82\xac</text:p>")));
    // The declaration takes the case's name. Latin-1 has no euro sign, so for that case the euro
    // becomes a plain e before encoding.
    text.replace(QStringLiteral("encoding=\"UTF-8\""),
                 QStringLiteral("encoding=\"%1\"").arg(QLatin1String(c.declared)));
    if (QLatin1String(c.declared) == QLatin1String("ISO-8859-1")) text.replace(u'\u20ac', u'e');
    // An empty written name falls back to the declared one. For the UTF-16 cases the declaration
    // says UTF-16 while the bytes are little or big endian behind a byte order mark.
    QStringEncoder encoder(
        *c.written ? c.written : c.declared,
        c.byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // Stops the case if Qt has no encoder of that name, rather than going on to test empty bytes.
    ASSERT_TRUE(encoder.isValid());
    const QByteArray content = encoder(text);
    // Detection must already work on the bytes as encoded, before any patching.
    ASSERT_TRUE(isOnlyHiddenSections(content));
    const std::optional<QByteArray> patched = WithParagraphAfterHiddenSections(content, kLimit);
    ASSERT_TRUE(patched);
    // Whatever came in, the copy declares UTF-8 and holds the text as UTF-8 bytes: the accented e
    // and the euro sign, or the accented e and a plain e where Latin-1 dropped the euro.
    EXPECT_TRUE(patched->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        << patched->left(60).toStdString();
    EXPECT_TRUE(
        patched->contains(text.contains(u'\u20ac') ? "caf\xc3\xa9 \xe2\x82\xac" : "caf\xc3\xa9 e"))
        << patched->toStdString();
    EXPECT_FALSE(isOnlyHiddenSections(*patched));
}

// Utf8SpeltWithoutItsHyphen declares utf8 but is encoded by the encoder named UTF-8. Windows1252
// keeps the euro sign, which that code page has, so it is checked as UTF-8 in the copy.
INSTANTIATE_TEST_SUITE_P(
    Encodings, HiddenBodyEncodingTest,
    ::testing::Values(EncodingCase{"Latin1", "ISO-8859-1", "", false},
                      EncodingCase{"Utf8SpeltWithoutItsHyphen", "utf8", "UTF-8", false},
                      EncodingCase{"Utf16WithByteOrderMark", "UTF-16", "UTF-16LE", true},
                      EncodingCase{"Utf16BigEndian", "UTF-16", "UTF-16BE", true},
                      EncodingCase{"Windows1252", "windows-1252", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy larger than the limit is not made.
TEST(HiddenBodyFootingTest, NoCopyPastTheLimit) {
    // Two thousand hidden sections make the content large; a limit of half its size leaves no room
    // for the copy, while twice its size does.
    QByteArray sections;
    for (int i = 0; i < 2000; ++i) sections += HIDDEN("<text:p>secret</text:p>");
    const QByteArray content = contentXml(sections.constData());
    EXPECT_FALSE(WithParagraphAfterHiddenSections(content, content.size() / 2));
    EXPECT_TRUE(WithParagraphAfterHiddenSections(content, content.size() * 2));
}

// The check on the file the office is to be given: a package or a flat document.
struct FileCase {
    const char* name;
    // The file's bytes, written under `fileName`.
    std::function<QByteArray()> bytes;
    const char* fileName;
    // The expected verdict. The reason defaults to empty, which every reason contains, so in
    // practice only the refusals check its words.
    DocumentForOffice::Kind kind;
    // What the reason says, for a refusal.
    const char* reason = "";
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// A package with the entries in this order, written by libzip; an entry name
// may be given twice (libzip writes it under a stand-in of the same length,
// which the bytes then lose).
QByteArray package(std::vector<std::pair<QByteArray, QByteArray>> entries) {
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/p.zip");
    int error = 0;
    zip_t* zip = zip_open(NativePath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QByteArrayList written;
    for (auto& [name, bytes] : entries) {
        QByteArray unique = name;
        while (written.contains(unique)) unique.back() = unique.back() == 'X' ? 'Y' : 'X';
        written << unique;
        zip_source_t* source =
            zip_source_buffer(zip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        zip_file_add(zip, unique.constData(), source, 0);
    }
    zip_close(zip);
    // An unreadable file gives empty bytes, as does one past the cap passed to ReadFileBytes.
    QByteArray file = ReadFileBytes(path, 1 << 24).value_or(QByteArray());
    // Renames content.xmX back wherever it appears in the archive. The name keeps its length, so
    // the archive's offsets stay valid and the package holds two content.xml entries; only the
    // second copy of a name is renamed this way.
    file.replace("content.xmX", "content.xml");
    return file;
}

QByteArray latin1Content() {
    // The accented letter is a single raw Latin-1 byte, so the content reads right only once its
    // declaration says ISO-8859-1.
    QByteArray content = contentXml(HIDDEN("<text:p>caf\xe9</text:p>"));
    return content.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
}

QByteArray flatDocument(const char* text) {
    // Renames the root in both its start and end tags, turning a content part into a flat
    // document.
    return QByteArray(contentXml(text)).replace("office:document-content", "office:document");
}

class DocumentForTheOfficeTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(DocumentForTheOfficeTest, GivesTheOfficeWhatItCanStore) {
    const FileCase c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.path() + u'/' + QLatin1String(c.fileName);
    const QByteArray bytes = c.bytes();
    ASSERT_EQ(ReplaceFile(path, bytes), QString());
    // 64 << 10 is 65536 bytes, small enough for the many-section and picture cases to pass it.
    const DocumentForOffice document = DocumentForTheOffice(path, QStringLiteral("doc"), 64 << 10);
    EXPECT_EQ(document.kind, c.kind) << document.reason.toStdString();
    EXPECT_TRUE(document.reason.contains(QLatin1String(c.reason))) << document.reason.toStdString();
    // Whatever the verdict, the source file must come through byte for byte.
    EXPECT_EQ(ReadFileBytes(path, 1 << 24), bytes) << "the source is never written";
    if (document.kind != DocumentForOffice::Kind::kMended) return;
    QByteArray content = document.bytes;
    // A mended flat document is XML itself. A mended package is written over the source path,
    // after the check above, and its content.xml is read back.
    if (!content.startsWith("<?xml")) {
        ASSERT_EQ(ReplaceFile(path, document.bytes), QString());
        content = ZipPackage(path).read("content.xml").value_or(QByteArray());
    }
    EXPECT_FALSE(content.isEmpty());
    // The mended content must have gained its footing.
    EXPECT_FALSE(isOnlyHiddenSections(content)) << content.toStdString();
}

// Hidden sections only, with no footing; two thousand of them make content past the file test's
// limit.
QByteArray manySections(int count) {
    QByteArray sections;
    for (int i = 0; i < count; ++i) sections += HIDDEN("<text:p>secret</text:p>");
    return sections;
}

// A hidden body is mended. A body with footing, a file that is not XML, or content past the limit
// goes to the office as it is. A package holding content.xml twice, or whose mended copy with its
// picture would pass the limit, is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentForTheOfficeTest,
    ::testing::Values(
        FileCase{"PackageWithText",
                 [] {
                     return package(
                         {{"mimetype", "x"}, {"content.xml", contentXml("<text:p>a</text:p>")}});
                 },
                 "a.odt", DocumentForOffice::Kind::kSource},
        FileCase{"Latin1HiddenPackage",
                 [] {
                     return package({{"mimetype", "x"}, {"content.xml", latin1Content()}});
                 },
                 "a.odt", DocumentForOffice::Kind::kMended},
        FileCase{"HiddenFlatDocument",
                 [] { return flatDocument(HIDDEN("<text:p>secret</text:p>")); }, "a.fodt",
                 DocumentForOffice::Kind::kMended},
        FileCase{"FlatDocumentWithText", [] { return flatDocument("<text:p>a</text:p>"); },
                 "a.fodt", DocumentForOffice::Kind::kSource},
        FileCase{"NoXmlAtAll", [] { return QByteArray("plain words"); }, "a.odt",
                 DocumentForOffice::Kind::kSource},
        // Which of the two the office would read is a guess.
        FileCase{"ContentTwiceInThePackage",
                 [] {
                     return package({{"mimetype", "x"},
                                     {"content.xml", contentXml("<text:p>a</text:p>")},
                                     {"content.xml", latin1Content()}});
                 },
                 "a.odt", DocumentForOffice::Kind::kRefused, "two parts of the same name"},
        // Neither read to its end nor copied: the office has it as it is.
        FileCase{"HiddenContentPastTheLimit",
                 [] {
                     return package(
                         {{"mimetype", "x"}, {"content.xml", contentXml(manySections(2000))}});
                 },
                 "a.odt", DocumentForOffice::Kind::kSource},
        FileCase{"HiddenFlatDocumentPastTheLimit", [] { return flatDocument(manySections(2000)); },
                 "a.fodt", DocumentForOffice::Kind::kSource},
        // The copy would hold the picture too.
        FileCase{"HiddenPackageWhoseCopyPassesTheLimit",
                 [] {
                     // Bytes that do not compress, as a picture's do not.
                     QRandomGenerator random(7);
                     QByteArray picture;
                     // A fixed seed makes the bytes the same on every run; each char keeps only
                     // the low byte of the generated value. The 80000 bytes exceed the 65536 limit
                     // on their own.
                     for (int i = 0; i < 80000; ++i) picture += char(random.generate());
                     return package({{"mimetype", "x"},
                                     {"content.xml", latin1Content()},
                                     {"Pictures/a.png", picture}});
                 },
                 "a.odt", DocumentForOffice::Kind::kRefused, "lies only in hidden sections"},
        FileCase{"FlatDocumentWithTextAfterSections",
                 [] { return flatDocument("<text:p>a</text:p>" + manySections(200)); }, "a.fodt",
                 DocumentForOffice::Kind::kSource}),
    [](const auto& info) { return std::string(info.param.name); });

// What cannot be read whole is left to the office, as the other checks leave it.
TEST(HiddenBodyBrokenTest, AContentThatIsNoWholeXmlIsNotRefusedForIt) {
    // Cutting the last forty bytes leaves the closing tags unread; neither such content nor plain
    // words counts as hidden only.
    EXPECT_FALSE(isOnlyHiddenSections(contentXml(HIDDEN("<text:p>secret</text:p>")).chopped(40)));
    EXPECT_FALSE(isOnlyHiddenSections("not xml at all"));
}

}  // namespace
}  // namespace larkspan
