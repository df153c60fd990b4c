// An office that stops making progress is ended within the quiet limit, one
// that works is not; documents whose text lies only in hidden sections, which
// the office hangs on as they stand, convert.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "OfficeTestSupport.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "conversion/office/engine/OfficeEngine.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

using namespace std::chrono_literals;

const QByteArray kTextType = "application/vnd.oasis.opendocument.text";
const QString kWriter = QStringLiteral("writer8");
const QString kWord = QStringLiteral("MS Word 97");

QByteArray hiddenSection(const QByteArray& inner) {
    return "<text:section text:name=\"S\" text:display=\"none\">" + inner + "</text:section>";
}

QString sourcePath(const QString& name) {
    return officetest::workFolder() + u'/' + name;
}

QString write(const QString& name, const QByteArray& text) {
    const QString path = sourcePath(name);
    officetest::writePackage(path, kTextType, "<office:text>" + text + "</office:text>");
    return path;
}

QByteArray flatDocument(const QByteArray& encoding, const QByteArray& text) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n<office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "office:version=\"1.2\" office:mimetype=\"" +
           kTextType + "\"><office:body><office:text>" + text +
           "</office:text></office:body></office:document>";
}

// A package of a content.xml as given, with its manifest.
QString writeContent(const QString& path, const QByteArray& content) {
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"" +
        kTextType +
        "\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/></manifest:manifest>";
    officetest::writeZipPackage(path, {{QStringLiteral("mimetype"), kTextType},
                                       {QStringLiteral("content.xml"), content},
                                       {QStringLiteral("META-INF/manifest.xml"), manifest}});
    return path;
}

// A content.xml declared in `encoding`, of a body given in UTF-8 and written in
// `writtenAs` (the declared encoding when empty).
QByteArray contentIn(const char* encoding, const QByteArray& text, const char* writtenAs = "") {
    const QString content =
        QString::fromUtf8(flatDocument(encoding, text)
                              .replace("<office:document ", "<office:document-content ")
                              .replace("</office:document>", "</office:document-content>"));
    const QByteArray name = *writtenAs ? writtenAs : encoding;
    QStringEncoder encoder(name.constData(), name.startsWith("UTF-16")
                                                 ? QStringConverter::Flag::WriteBom
                                                 : QStringConverter::Flag::Default);
    return encoder(content);
}

// The office hangs on a body of only hidden sections. Larkspan gives such a
// document a paragraph after them in any encoding the XML reader decodes; the
// office reads a few more (through the system's converters), and one of those
// still hangs it as it is.
QString hangingDocument(const QString& name) {
    return writeContent(sourcePath(name),
                        contentIn("ARMSCII-8", hiddenSection("<text:p>cafe</text:p>"), "US-ASCII"));
}

// A document of about 1,600 pages of one-word paragraphs: the office reports
// loading it step by step for seconds, and its output grows in memory for
// seconds more, never standing still for long.
QString longDocument(int paragraphs = 80000) {
    const QString path = sourcePath(QStringLiteral("long %1.odt").arg(paragraphs));
    if (QFileInfo::exists(path)) return path;
    QByteArray text;
    for (int i = 0; i < paragraphs; ++i) text += "<text:p>w" + QByteArray::number(i) + "</text:p>";
    return write(QFileInfo(path).fileName(), text);
}

bool ready(OfficeEngine& office) {
    if (office.isIdle()) office.start();
    while (office.isStarting()) office.waitForNews();
    return office.isReady();
}

OfficeOutcome convert(OfficeEngine& office, const QString& source, const QString& target) {
    office.beginConversion(source, target, kWriter, kWord);
    std::optional<OfficeOutcome> outcome;
    while (!outcome) outcome = office.waitForNews();
    return *outcome;
}

std::string text(const QString& value) {
    return value.toStdString();
}

// A store that hangs burns a core without end; it is ended once it has shown
// no progress for the quiet limit, long before the time limit, and the next
// file converts on a fresh office.
TEST(QuietLimitTest, AHungStoreIsEndedWithinTheQuietLimit) {
    OfficeEngine office;
    office.setQuietLimit(3s);
    ASSERT_TRUE(ready(office)) << text(office.startFailure());
    const qint64 hung = office.officeProcessId();
    const QString source = hangingDocument(QStringLiteral("hidden.odt"));
    QElapsedTimer clock;
    clock.start();

    const OfficeOutcome outcome = convert(office, source, sourcePath(QStringLiteral("hidden.doc")));

    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf("[ figures  ] a hung store was ended after %.1f s (quiet limit 3 s)\n", seconds);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(text(outcome.failure->description()),
              "The office stopped making progress on hidden.odt for 3 seconds and was ended.");
    EXPECT_TRUE(outcome.officeEnded);
    // Its office was fresh: no other office would see more of its work.
    EXPECT_FALSE(outcome.worthAFreshOffice);
    EXPECT_LT(seconds, 30.0);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(hung)));
    ASSERT_TRUE(ready(office)) << text(office.startFailure());
    const QString next = sourcePath(QStringLiteral("after the hang.doc"));
    const OfficeOutcome after =
        convert(office, write(QStringLiteral("plain.odt"), "<text:p>plain</text:p>"), next);
    EXPECT_FALSE(after.failure) << text(after.failure->description());
    EXPECT_TRUE(officetest::isWord97File(next));
}

// A long document keeps showing progress while it loads and while its output
// grows: it runs on past the quiet limit to its end.
TEST(QuietLimitTest, ALongDocumentThatWorksIsNotCutOff) {
    OfficeEngine office;
    office.setQuietLimit(3s);
    ASSERT_TRUE(ready(office)) << text(office.startFailure());
    const QString target = sourcePath(QStringLiteral("long.doc"));
    QElapsedTimer clock;
    clock.start();

    const OfficeOutcome outcome = convert(office, longDocument(), target);

    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf(
        "[ figures  ] a document of about 1,600 pages converted in %.1f s (quiet limit "
        "3 s)\n",
        seconds);
    ASSERT_FALSE(outcome.failure) << text(outcome.failure->description());
    EXPECT_TRUE(officetest::isWord97File(target));
    // Shorter than the quiet limit, it would show nothing.
    EXPECT_GT(seconds, 3.0);
}

// Threads that keep every core busy at our own priority while they live, as
// another batch on the same machine does.
class ProcessorHog {
public:
    explicit ProcessorHog(unsigned perCore) {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency()) * perCore;
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~ProcessorHog() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// On a machine busy with other work the office waits for a processor most of
// the time: that is no quiet time, and the long document still converts,
// while a hung office on the same machine is still ended.
TEST(QuietLimitTest, ABusyMachineCutsOffNoWorkingDocumentButStillEndsAHang) {
    OfficeEngine office;
    office.setQuietLimit(3s);
    ASSERT_TRUE(ready(office)) << text(office.startFailure());
    const QString target = sourcePath(QStringLiteral("long on a busy machine.doc"));
    const ProcessorHog hog(3);
    QElapsedTimer clock;
    clock.start();

    const OfficeOutcome outcome = convert(office, longDocument(20000), target);
    const double longSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
    ASSERT_FALSE(outcome.failure) << text(outcome.failure->description());
    EXPECT_TRUE(officetest::isWord97File(target));

    ASSERT_TRUE(ready(office)) << text(office.startFailure());
    clock.restart();
    const OfficeOutcome hung = convert(office, hangingDocument(QStringLiteral("hidden busy.odt")),
                                       sourcePath(QStringLiteral("hidden busy.doc")));
    const double hungSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf(
        "[ figures  ] on a machine busy with %u spinning threads: the long document in %.1f s, "
        "a hang ended after %.1f s (quiet limit 3 s)\n",
        3 * std::max(1u, std::thread::hardware_concurrency()), longSeconds, hungSeconds);
    ASSERT_TRUE(hung.failure);
    EXPECT_TRUE(hung.officeEnded);
    // Its office had converted the long document first.
    EXPECT_TRUE(hung.worthAFreshOffice);
    EXPECT_LT(hungSeconds, 60.0);
}

// The window's route waits for each call under the same quiet limit.
TEST(QuietLimitTest, TheWindowRouteEndsAHungOfficeWithinTheQuietLimitToo) {
    LibreOfficeAutomation office;
    office.setQuietLimit(3s);
    const QString source = hangingDocument(QStringLiteral("hidden in the window.odt"));
    QElapsedTimer clock;
    clock.start();
    std::optional<Failure> failure;
    try {
        officetest::convertLikeTheWindow(office, source, kWriter,
                                         sourcePath(QStringLiteral("hidden in the window.doc")));
    } catch (const Failure& caught) {
        failure = caught;
    }
    std::printf("[ figures  ] the window's route ended a hung office after %.1f s\n",
                static_cast<double>(clock.elapsed()) / 1000.0);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), FailureNumber::kOfficeUnavailable);
    EXPECT_EQ(text(failure->description()),
              "The office stopped making progress on hidden in the window.odt for 3 seconds and "
              "was ended.");
    EXPECT_FALSE(office.isOfficeRunning());
    const QString next = sourcePath(QStringLiteral("after the window's hang.doc"));
    officetest::convertLikeTheWindow(
        office, write(QStringLiteral("plain.odt"), "<text:p>plain</text:p>"), kWriter, next);
    EXPECT_TRUE(officetest::isWord97File(next));
}

struct HiddenCase {
    const char* name;
    QByteArray text;
    // What catdoc reads in the Word file.
    const char* shown;
    // Written as one flat XML file rather than a package.
    bool flat = false;
    // The content.xml's declared encoding and how it is written, when not UTF-8.
    const char* encoding = "";
    const char* writtenAs = "";
};

void PrintTo(const HiddenCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HiddenSectionsTest : public ::testing::TestWithParam<HiddenCase> {};

// Through the command, each document converts within seconds with one office,
// its hidden text kept, and the source file as it was.
TEST_P(HiddenSectionsTest, ConvertWithinSecondsWithTheirHiddenText) {
    const HiddenCase c = GetParam();
    const QString folder = sourcePath(QStringLiteral("hidden %1").arg(c.name));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/out")));
    const QString source =
        folder + (c.flat ? QStringLiteral("/source.fodt") : QStringLiteral("/source.odt"));
    if (c.flat) {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(flatDocument("UTF-8", c.text));
    } else if (*c.encoding) {
        writeContent(source, contentIn(c.encoding, c.text, c.writtenAs));
    } else {
        officetest::writePackage(source, kTextType, "<office:text>" + c.text + "</office:text>");
    }
    const QByteArray sourceBytes = bytesOf(source);
    QProcess command;
    command.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    command.start(QStringLiteral(LARKSPAN_CONVERT),
                  {QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"),
                   folder + QStringLiteral("/out"), source});
    ASSERT_TRUE(command.waitForFinished(60000));
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const QString printed = QString::fromUtf8(command.readAll());
    std::printf("[ figures  ] %s: %.1f s\n", c.name, seconds);
    EXPECT_LT(seconds, 30.0);
    const QString output = folder + QStringLiteral("/out/source.doc");
    EXPECT_EQ(command.exitCode(), 0) << text(printed);
    ASSERT_TRUE(officetest::isWord97File(output));
    EXPECT_TRUE(officetest::catdocText(output).contains(QLatin1String(c.shown)))
        << text(officetest::catdocText(output));
    EXPECT_EQ(bytesOf(source), sourceBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HiddenSectionsTest,
    ::testing::Values(
        HiddenCase{"only_a_hidden_section", hiddenSection("<text:p>secret</text:p>"), "secret"},
        HiddenCase{"two_hidden_sections",
                   hiddenSection("<text:p>one</text:p>") + hiddenSection("<text:p>two</text:p>"),
                   "two"},
        HiddenCase{"shown_on_a_condition",
                   "<text:section text:name=\"C\" text:display=\"condition\" "
                   "text:condition=\"ooow:1==1\"><text:p>maybe</text:p></text:section>",
                   "maybe"},
        HiddenCase{"a_table_inside",
                   hiddenSection("<table:table table:name=\"T\"><table:table-column/>"
                                 "<table:table-row><table:table-cell><text:p>cell</text:p>"
                                 "</table:table-cell></table:table-row></table:table>"),
                   "cell"},
        HiddenCase{"nested_in_a_visible_section",
                   "<text:section text:name=\"V\">" + hiddenSection("<text:p>secret</text:p>") +
                       "</text:section>",
                   "secret"},
        HiddenCase{"a_flat_xml_document", hiddenSection("<text:p>flat secret</text:p>"),
                   "flat secret", true},
        HiddenCase{"content_in_latin1", hiddenSection("<text:p>caf\xc3\xa9 secret</text:p>"),
                   "secret", false, "ISO-8859-1"},
        HiddenCase{"content_in_utf8_spelt_utf8", hiddenSection("<text:p>secret</text:p>"), "secret",
                   false, "utf8", "UTF-8"},
        HiddenCase{"content_in_utf16", hiddenSection("<text:p>secret</text:p>"), "secret", false,
                   "UTF-16", "UTF-16LE"},
        HiddenCase{"a_tracked_deletion_beside",
                   "<text:tracked-changes><text:changed-region text:id=\"ct1\"><text:deletion>"
                   "<office:change-info><dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                   "A</dc:creator><dc:date xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                   "2024-01-01T00:00:00</dc:date></office:change-info><text:p>gone</text:p>"
                   "</text:deletion></text:changed-region></text:tracked-changes>" +
                       hiddenSection("<text:p>secret</text:p>"),
                   "secret"},
        HiddenCase{"a_page_anchored_frame_beside",
                   "<draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                   "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                   "text:anchor-type=\"page\" text:anchor-page-number=\"1\" svg:x=\"2cm\" "
                   "svg:y=\"2cm\" svg:width=\"6cm\" svg:height=\"2cm\"><draw:text-box>"
                   "<text:p>boxed</text:p></draw:text-box></draw:frame>" +
                       hiddenSection("<text:p>secret</text:p>"),
                   "boxed"},
        HiddenCase{"followed_by_text",
                   hiddenSection("<text:p>secret</text:p>") + "<text:p>shown words</text:p>",
                   "shown words"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's route loads through the same door: it converts too.
TEST(HiddenSectionsWindowTest, TheWindowsRouteConvertsOnlyHiddenSections) {
    const QString source =
        write(QStringLiteral("window hidden.odt"), hiddenSection("<text:p>secret</text:p>"));
    const QString output = sourcePath(QStringLiteral("window hidden.doc"));
    officetest::convertLikeTheWindow(officetest::sharedOffice(), source, kWriter, output);
    ASSERT_TRUE(officetest::isWord97File(output));
    EXPECT_TRUE(officetest::catdocText(output).contains(QLatin1String("secret")));
}

}  // namespace
}  // namespace larkspan
