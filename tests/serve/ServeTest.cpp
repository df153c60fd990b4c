// larkspan-serve as a program on a free loopback port, through real offices:
// what a caller gets for each kind of request, and what the service keeps.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "CliTestSupport.h"
#include "OfficeTestSupport.h"

namespace larkspan {
namespace {

using clitest::Tree;

// Three minutes bounds each wait on the service, so a hung service fails the test instead of
// blocking it.
constexpr int kWaitMs = 180000;
// The leading bytes every Word 97 output is checked against.
const QByteArray kWord97Signature("\xD0\xCF\x11\xE0", 4);

// One HTTP answer as the tests see it; readReply stores header names in lower case, so header()
// must be asked in lower case, and it gives an empty array for an absent header.
struct Reply {
    int status = 0;
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so field lookups then give undefined
    // values rather than failing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? QByteArray() : found->second;
    }
};

// Reads one answer from the socket: its head, then Content-Length bytes.
Reply readReply(QTcpSocket& socket) {
    // headEnd is where the blank line after the head starts; length stays -1 until the head is
    // parsed.
    QByteArray bytes;
    Reply reply;
    qsizetype headEnd = -1;
    qint64 length = -1;
    // Reads until the head is in and the body complete: with the head ending at 100 and
    // Content-Length 12, that takes 100 + 4 + 12 = 116 bytes. A wait of kWaitMs with nothing new
    // ends the loop early with what came.
    while (length < 0 || bytes.size() < headEnd + 4 + length) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kWaitMs)) break;
        bytes += socket.readAll();
        // The head is parsed once, the first time the blank line is found; before and after that,
        // the loop only gathers bytes.
        if (headEnd >= 0 || (headEnd = bytes.indexOf("\r\n\r\n")) < 0) continue;
        const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
        // Lines are split on '\n', so each keeps its '\r', which trimmed() removes from header
        // names and values; the status is the second word of the status line.
        reply.status = lines.first().split(' ').value(1).toInt();
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            reply.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
        }
        // A missing Content-Length reads as 0, so an answer without one ends at its head.
        length = reply.headers["content-length"].toLongLong();
    }
    reply.body = bytes.mid(headEnd + 4);
    return reply;
}

// Builds a whole request with a Content-Length matching the body; each extra header must end in
// CRLF.
QByteArray post(const QByteArray& target, const QByteArray& body, const QByteArray& headers = {}) {
    return "POST " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A request without a body; the last CRLF ends the head.
QByteArray get(const QByteArray& target, const QByteArray& headers = {}) {
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n";
}

// A document of `paragraphs` paragraphs, which takes an office a while.
QByteArray longDocument(int paragraphs) {
    // Each paragraph is numbered; with thousands of them the package keeps an office busy while a
    // test acts on the service.
    QByteArray body = "<office:text>";
    for (int i = 0; i < paragraphs; ++i)
        body += "<text:p>Paragraph " + QByteArray::number(i) + " of a long document.</text:p>";
    Tree tree;
    officetest::writePackage(tree.path("long.odt"), "application/vnd.oasis.opendocument.text",
                             body + "</office:text>");
    return tree.read("long.odt");
}

// A real larkspan-serve on a free loopback port, with a cache of its own.
class Service {
public:
    // Port 0 lets the system choose; the service's output is read until it names the port on a
    // line, and that number becomes port_. If it never does, port_ stays 0 and the failure shows
    // both output streams.
    explicit Service(const QStringList& arguments, const QStringList& environment = {}) {
        // The cache lives in this Service's own tree, so kept() sees only this run's files.
        process_.setEnvironment(clitest::convertEnvironment(tree_.path("cache")) + environment);
        process_.start(QStringLiteral(LARKSPAN_SERVE), QStringList{"--port", "0"} + arguments);
        const QRegularExpression listening(QStringLiteral("port (\\d+)\n"));
        QByteArray said;
        while (!listening.match(QString::fromUtf8(said)).hasMatch() &&
               process_.waitForReadyRead(kWaitMs))
            said += process_.readAllStandardOutput();
        port_ = static_cast<quint16>(listening.match(QString::fromUtf8(said)).captured(1).toUInt());
        EXPECT_NE(port_, 0) << said.toStdString() << process_.readAllStandardError().toStdString();
    }
    // A service already stopped is left alone; one still running is killed and reaped so no
    // process outlives the test.
    ~Service() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }

    // A request sent whole; its answer is read from the socket.
    std::unique_ptr<QTcpSocket> send(const QByteArray& request) const {
        // Each call opens its own connection; the request is written whole and flushed before
        // returning, and the answer is left on the socket, so several requests can be under way
        // before any is read.
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), port_);
        EXPECT_TRUE(socket->waitForConnected(kWaitMs));
        socket->write(request);
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(kWaitMs)) {
        }
        return socket;
    }
    Reply ask(const QByteArray& request) const { return readReply(*send(request)); }
    // Asks until the answer pleases, the way a probe does.
    Reply askUntil(const QByteArray& request,
                   const std::function<bool(const Reply&)>& pleases) const {
        // Each try opens a new connection, 100 ms apart, until the check passes or kWaitMs is
        // over; the last answer comes back either way for the caller to check.
        const QDeadlineTimer deadline(kWaitMs);
        Reply reply = ask(request);
        while (!pleases(reply) && !deadline.hasExpired()) {
            QThread::msleep(100);
            reply = ask(request);
        }
        return reply;
    }
    void waitUntilReady() const {
        // Ready means /health answers 200.
        EXPECT_EQ(askUntil(get("/health"), [](const Reply& r) { return r.status == 200; }).status,
                  200);
    }
    // Waits until the metrics hold the line.
    void waitForMetric(const QByteArray& line, const QByteArray& token = {}) const {
        // The metrics need a bearer token only when the service was given one.
        const QByteArray headers =
            token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n";
        const Reply metrics = askUntil(get("/metrics", headers), [&](const Reply& r) {
            // Compared as whole lines, so a wanted count of 1 is not met by 10.
            return r.body.split('\n').contains(line);
        });
        EXPECT_TRUE(metrics.body.split('\n').contains(line)) << line.toStdString() << '\n'
                                                             << metrics.body.toStdString();
    }
    // SIGTERM: the exit status.
    int stop() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        // SIGTERM asks for a graceful end; the exit code is returned only for a normal exit, -1
        // when a signal ended the process.
        EXPECT_TRUE(process_.waitForFinished(kWaitMs));
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }
    // Whatever the service keeps in its cache: office profiles and its folder of requests.
    QStringList kept(const QString& folder = QStringLiteral("cache/larkspan")) const {
        // Hidden entries count too; an empty list means the service cleaned up after itself.
        return QDir(tree_.path(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What the requests under way left in the service's private folder.
    QStringList requestFiles() const {
        // The private folder is the first entry whose name starts with "serve-"; without one the
        // list holds a single sentence, so a check for emptiness fails rather than passes.
        for (const QString& name : kept())
            if (name.startsWith("serve-")) return kept("cache/larkspan/" + name);
        return {QStringLiteral("no private folder")};
    }
    const Tree& tree() const { return tree_; }

private:
    Tree tree_;
    QProcess process_;
    quint16 port_ = 0;
};

// Offices are found by an argument carrying this service's process id, so offices of other runs
// are not counted.
QList<qint64> officesOf(const Service& service) {
    return officetest::processesWithArgument(
        QStringLiteral("name=larkspan-%1-").arg(service.pid()));
}

// Waits for each process to end: its pidfd turns readable then.
void waitUntilEnded(const QList<qint64>& processes) {
    // One deadline is shared by every process, so the whole wait stays within kWaitMs.
    const QDeadlineTimer deadline(kWaitMs);
    for (const qint64 process : processes) {
        // A pidfd becomes readable once its process ends; poll must report it within the time
        // left.
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(process), 0));
        // Gone already.
        if (fd < 0) continue;
        pollfd watch{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&watch, 1, static_cast<int>(deadline.remainingTime())), 1) << process;
        ::close(fd);
    }
}

// The command's record of the same source, for what must be alike.
QJsonObject commandRecord(const Tree& tree, const QString& source) {
    // Runs the convert command on the same source with its report written to report.json and
    // returns that report's first file record; the tests then read the command's Word file from
    // the tree.
    const clitest::CommandRun run =
        clitest::runConvert({"--report", tree.path("report.json"), source}, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(tree.read("report.json"))
        .object()["files"]
        .toArray()
        .first()
        .toObject();
}

void expectSameContentReport(const QJsonObject& served, const QJsonObject& command) {
    // Only the content fields must match; source and output name the request and the response
    // instead of paths.
    for (const char* key : {"status", "lost", "reshaped", "content", "code", "error"})
        EXPECT_EQ(served[key], command[key]) << key;
    EXPECT_EQ(served["source"], "(request)");
    EXPECT_EQ(served["output"], "(response)");
}

// A letter whose logo is linked, never fetched: the output names it as lost.
QString writeLinkedLogoLetter(const Tree& tree) {
    // The logo file exists but is only linked by its file URL, and the manifest lists content.xml
    // alone, so the package itself holds no picture.
    const QByteArray href = QUrl::fromLocalFile(tree.write("logo.png", "no picture")).toEncoded();
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
        R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
        R"(xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2"><office:body><office:text>)"
        R"(<text:p>A letter with a linked logo <draw:frame draw:name="logo" text:anchor-type="as-char" )"
        R"(svg:width="1cm" svg:height="1cm"><draw:image xlink:type="simple" xlink:show="embed" )"
        R"(xlink:actuate="onLoad" xlink:href=")" +
        href + R"("/></draw:frame></text:p></office:text></office:body></office:document-content>)";
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest )"
        R"(xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/" )"
        R"(manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(</manifest:manifest>)";
    const QString path = tree.path("letter.odt");
    // The mimetype entry goes first, as the package writer expects.
    EXPECT_TRUE(
        officetest::writeZipPackage(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                           {"META-INF/manifest.xml", manifest},
                                           {"content.xml", content}}));
    return path;
}

// What was lost is reported alike, and counted by kind.
TEST(Serve, NamesWhatWasLostAsTheCommandDoes) {
    Tree tree;
    const QJsonObject command = commandRecord(tree, writeLinkedLogoLetter(tree));
    // Exactly one loss, the logo, is what the comparison below rests on.
    ASSERT_EQ(command["lost"].toArray().size(), 1) << QJsonDocument(command).toJson().toStdString();
    Service service({"--jobs", "1"});
    // report=envelope answers with JSON carrying the document in base64 beside the report.
    const Reply reply = service.ask(post("/convert?report=envelope", tree.read("letter.odt")));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    expectSameContentReport(reply.json()["report"].toObject(), command);
    EXPECT_EQ(QByteArray::fromBase64(reply.json()["document"].toString().toLatin1()),
              tree.read("letter.doc"));
    const QString kind = command["lost"].toArray().first().toObject()["kind"].toString();
    // The loss kind is taken from the command's report, so the metric label matches whatever the
    // converter calls it.
    service.waitForMetric("larkspan_losses_total{kind=\"" + kind.toUtf8() + "\"} 1");
    service.waitForMetric("larkspan_requests_total{outcome=\"lost\"} 1");
}

// Cells named by column: "c70".
QByteArray wideTableDocument(int columns) {
    // The column element repeats for all columns and one row fills each with its own text; 100
    // columns make the wide table used below.
    QByteArray table =
        R"(<table:table table:name="Wide"><table:table-column table:number-columns-repeated=")" +
        QByteArray::number(columns) + R"("/><table:table-row>)";
    for (int i = 0; i < columns; ++i)
        table +=
            "<table:table-cell><text:p>c" + QByteArray::number(i) + "</text:p></table:table-cell>";
    Tree tree;
    officetest::writePackage(
        tree.path("wide.odt"), "application/vnd.oasis.opendocument.text",
        "<office:text><text:p>Before</text:p>" + table +
            "</table:table-row></table:table><text:p>After</text:p></office:text>");
    return tree.read("wide.odt");
}

// One request's choices and what its envelope must show: status, error code, the counts of lost
// and reshaped items, and whether content.output is an object, which needs a read-back.
struct ChoiceCase {
    const char* name;
    // A letter that loses its linked logo, or a table wider than a Word 97 file holds.
    bool wideTable;
    const char* query;
    int status;
    const char* code;
    qsizetype lost;
    qsizetype reshaped;
    bool readBack;
};

// Each request is converted with its own choices, also as the follow-up its
// office holds behind another's: one office, the requests sent at once.
TEST(Serve, EachRequestIsConvertedWithItsOwnChoices) {
    Tree tree;
    writeLinkedLogoLetter(tree);
    const QByteArray letter = tree.read("letter.odt");
    const QByteArray wide = wideTableDocument(100);
    // The service's own --on-loss fail applies where the query says nothing, so the letter fails
    // with 422; on-loss=keep keeps the loss with 200, and verify=none reads nothing back and names
    // no loss. The wide table is reshaped by default and loses nothing; with reshape=none its
    // columns are lost, kept or failed as asked.
    const ChoiceCase cases[] = {
        {"TheServicesOwnFailsALoss", false, "", 422, "content_lost", 1, 0, true},
        {"KeepingKeepsTheLoss", false, "&on-loss=keep", 200, "", 1, 0, true},
        {"NotReadBackNamesNoLoss", false, "&verify=none", 200, "", 0, 0, false},
        {"ReshapedLosesNothing", true, "", 200, "", 0, 1, true},
        {"NotReshapedLosesColumnsKept", true, "&reshape=none&on-loss=keep", 200, "", 1, 0, true},
        {"NotReshapedFailsItsLoss", true, "&reshape=none", 422, "content_lost", 1, 0, true},
    };
    // One office and room for eight waiting, so all six requests are taken: one converts while the
    // others queue behind it.
    Service service({"--jobs", "1", "--queue", "8", "--on-loss", "fail"});
    service.waitUntilReady();
    std::vector<std::unique_ptr<QTcpSocket>> callers;
    // All requests are sent before any answer is read, so they are under way together.
    for (const ChoiceCase& c : cases)
        callers.push_back(service.send(
            post(QByteArray("/convert?report=envelope") + c.query, c.wideTable ? wide : letter)));
    for (std::size_t i = 0; i < callers.size(); ++i) {
        const ChoiceCase& c = cases[i];
        // Answers are read in the order sent, each from its own connection.
        const Reply reply = readReply(*callers[i]);
        const QJsonObject report = reply.json()["report"].toObject();
        EXPECT_EQ(reply.status, c.status) << c.name << ' ' << reply.body.left(600).toStdString();
        EXPECT_EQ(report["code"].toString(), QLatin1String(c.code)) << c.name;
        EXPECT_EQ(report["lost"].toArray().size(), c.lost) << c.name;
        EXPECT_EQ(report["reshaped"].toArray().size(), c.reshaped) << c.name;
        EXPECT_EQ(report["content"].toObject()["output"].isObject(), c.readBack) << c.name;
    }
}

TEST(Serve, GivesTheCommandsFileAndReportInEveryFormAndEndsCleanly) {
    Tree tree;
    const QString source = tree.sample("a.odt");
    // The command converts the same sample first, giving the Word file and report each served form
    // must match.
    const QJsonObject command = commandRecord(tree, source);
    const QByteArray word = tree.read("a.doc");
    ASSERT_TRUE(word.startsWith(kWord97Signature));

    Service service({"--jobs", "1"});
    service.waitUntilReady();
    const QByteArray document = tree.read("a.odt");
    // The plain form answers with the Word file itself; its report travels base64-encoded in the
    // x-larkspan-report header.
    const Reply plain = service.ask(post("/convert?to=doc", document));
    ASSERT_EQ(plain.status, 200) << plain.body.toStdString();
    EXPECT_EQ(plain.body, word);
    EXPECT_EQ(plain.header("content-type"), "application/msword");
    expectSameContentReport(
        QJsonDocument::fromJson(QByteArray::fromBase64(plain.header("x-larkspan-report"))).object(),
        command);

    const Reply envelope = service.ask(post("/convert?report=envelope", document));
    ASSERT_EQ(envelope.status, 200);
    EXPECT_EQ(QByteArray::fromBase64(envelope.json()["document"].toString().toLatin1()), word);
    expectSameContentReport(envelope.json()["report"].toObject(), command);

    // A multipart form whose one file part holds the document answers like the plain form.
    const Reply multipart = service.ask(post(
        "/convert",
        "--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.odt\"\r\n\r\n" +
            document + "\r\n--b0undary--\r\n",
        "Content-Type: multipart/form-data; boundary=b0undary\r\n"));
    ASSERT_EQ(multipart.status, 200) << multipart.body.toStdString();
    EXPECT_EQ(multipart.body, word);
    // The three forms each count as converted.
    service.waitForMetric("larkspan_requests_total{outcome=\"converted\"} 3");
    // Answered requests leave nothing in the private folder.
    EXPECT_TRUE(service.requestFiles().isEmpty()) << service.requestFiles().join(' ').toStdString();

    // After SIGTERM the service exits 0, has ended its offices and has emptied its cache.
    EXPECT_EQ(service.stop(), 0);
    EXPECT_TRUE(officesOf(service).isEmpty());
    EXPECT_TRUE(service.kept().isEmpty()) << service.kept().join(' ').toStdString();
}

// A --to value with the media type and leading bytes its output must have.
struct FormatCase {
    const char* name;
    const char* to;
    const char* contentType;
    QByteArray signature;
};

class ServeFormats : public ::testing::TestWithParam<FormatCase> {};

// The output comes with the media type a caller's program opens it by.
TEST_P(ServeFormats, AnswerWithTheirMediaType) {
    Tree tree;
    tree.sample("a.odt");
    // The format is the service's --to choice; the request names none.
    Service service({"--jobs", "1", "--to", GetParam().to});
    const Reply reply = service.ask(post("/convert", tree.read("a.odt")));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.header("content-type"), GetParam().contentType);
    EXPECT_TRUE(reply.body.startsWith(GetParam().signature))
        << reply.body.left(16).toHex().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    To, ServeFormats,
    ::testing::Values(
        FormatCase{"Word97", "doc", "application/msword", kWord97Signature},
        FormatCase{"WordXml", "docx",
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                   "PK\x03\x04"},
        FormatCase{"RichText", "rtf", "application/rtf", "{\\rtf"},
        FormatCase{"OpenDocument", "odt", "application/vnd.oasis.opendocument.text", "PK\x03\x04"},
        FormatCase{"Pdf", "pdf", "application/pdf", "%PDF-"}),
    [](const auto& info) { return std::string(info.param.name); });

// A request the service must refuse: a function builds its raw bytes, beside the status and a
// piece of the error text.
struct Refusal {
    const char* name;
    QByteArray (*request)();
    int status;
    const char* text;
};

// A valid package that holds a spreadsheet, so it is refused as no text document rather than as no
// package.
QByteArray spreadsheet() {
    Tree tree;
    officetest::writePackage(tree.path("s.ods"), "application/vnd.oasis.opendocument.spreadsheet",
                             officetest::spreadsheetBody("42"));
    return post("/convert", tree.read("s.ods"));
}

// All are judged by one service started with --max-size 1, which the bound message shows as
// 1048576 bytes; 2097153 is twice that plus one. A request asking to=pdf is refused, the message
// naming to=doc.
const Refusal kRefusals[] = {
    {"NoDocument", [] { return post("/convert", "this is no zip package"); }, 400,
     "(request) is no OpenDocument file."},
    {"NothingSent", [] { return post("/convert", ""); }, 400, "The document (request) is empty."},
    {"Spreadsheet", spreadsheet, 400, "is no Writer text document: it is a spreadsheet"},
    {"BrokenPackage", [] { return post("/convert", "PK\x03\x04 and nothing a package holds"); },
     422, "The office could not load (request)."},
    {"AnotherFormat", [] { return post("/convert?to=pdf", "PK"); }, 400, "converts with to=doc"},
    {"NoSuchMode", [] { return post("/convert?verify=maybe", "PK"); }, 400,
     "--verify: \"maybe\" is none of content, office, none"},
    {"TwoFiles",
     [] {
         // Two file parts in one form are refused instead of one being picked.
         const QByteArray part =
             "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a\"\r\n\r\nPK\r\n";
         return post("/convert", part + part + "--b--\r\n",
                     "Content-Type: multipart/form-data; boundary=b\r\n");
     },
     400, "brings 2"},
    // Refused on the head alone: the body is never sent.
    {"PastTheSizeBound",
     [] {
         // Only the head is sent; the refusal must come from the announced length alone.
         return QByteArray("POST /convert HTTP/1.1\r\nHost: x\r\nContent-Length: 2097153\r\n\r\n");
     },
     413, "larger than 1048576 bytes"},
    {"InChunks",
     [] {
         // A chunked body has no length up front, so the service asks for Content-Length with 411.
         return QByteArray(
             "POST /convert HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
             "chunked\r\n\r\n2\r\nPK\r\n0\r\n\r\n");
     },
     411, "Content-Length"},
    {"TwoLengths",
     [] {
         // Two different lengths leave the body's end unclear, so the request is refused.
         return QByteArray(
             "POST /convert HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: "
             "40\r\n\r\nPK");
     },
     400, "length is unclear"},
    {"EndlessHead", [] { return "GET /health HTTP/1.1\r\nX-Pad: " + QByteArray(70000, 'a'); }, 431,
     "too long"},
    {"NoSuchPlace", [] { return get("/convert/elsewhere"); }, 404, "POST /convert"},
};

class Refusals : public ::testing::TestWithParam<Refusal> {
protected:
    // One service answers every refusal case in turn, so each case also shows the earlier ones did
    // not break it.
    static void SetUpTestSuite() {
        service_ = std::make_unique<Service>(QStringList{"--jobs", "1", "--max-size", "1"});
    }
    // Runs after all cases: a real document must still convert, and a graceful stop must exit 0
    // and leave the cache empty.
    static void TearDownTestSuite() {
        // Still serving after them all.
        Tree tree;
        tree.sample("a.odt");
        EXPECT_EQ(service_->ask(post("/convert", tree.read("a.odt"))).status, 200);
        EXPECT_EQ(service_->stop(), 0);
        EXPECT_TRUE(service_->kept().isEmpty()) << service_->kept().join(' ').toStdString();
        service_.reset();
    }
    // Shared by the suite's static setup and teardown; reset after the last check.
    static inline std::unique_ptr<Service> service_;
};

TEST_P(Refusals, AnswerTheirStatusWithTheSentence) {
    // Each case builds its request afresh and sends it on a new connection.
    const Reply reply = service_->ask(GetParam().request());
    EXPECT_EQ(reply.status, GetParam().status) << reply.body.toStdString();
    // Every refusal answers in JSON with an error field.
    EXPECT_EQ(reply.header("content-type"), "application/json");
    EXPECT_TRUE(reply.json()["error"].toString().contains(QLatin1String(GetParam().text)))
        << reply.body.toStdString();
    // No refused request leaves a file behind.
    EXPECT_TRUE(service_->requestFiles().isEmpty())
        << service_->requestFiles().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Requests, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A second request sent behind the first on one connection has its head
// looked at too: its body is never read past the bound.
TEST(Serve, ARequestBehindAnotherIsHeldToTheBound) {
    Service service({"--jobs", "1", "--max-size", "1"});
    // Both requests go on one connection, the second right behind the live probe, so the service
    // must read the second head on its own and refuse it by its length.
    const auto socket =
        service.send(get("/health/live") +
                     "POST /convert HTTP/1.1\r\nHost: x\r\nContent-Length: 2097153\r\n\r\n");
    const Reply first = readReply(*socket);
    // If the first answer is not the probe's 200, it is checked as the refusal itself.
    const Reply second = first.status == 200 ? readReply(*socket) : first;
    EXPECT_EQ(second.status, 413) << first.status << ' ' << second.body.toStdString();
}

TEST(Serve, AFullQueueAsksToComeAgainAndLosesNothing) {
    Tree tree;
    tree.sample("a.odt");
    // No waiting room: a second request while the one office works is turned away at once.
    Service service({"--jobs", "1", "--queue", "0"});
    service.waitUntilReady();
    // The one office works on a long document meanwhile.
    const auto working = service.send(post("/convert", longDocument(3000)));
    // Waits until the long document is really converting, so the refusal cannot come from a free
    // office.
    service.waitForMetric("larkspan_conversions_in_progress 1");
    const Reply refused = service.ask(post("/convert", tree.read("a.odt")));
    EXPECT_EQ(refused.status, 503) << refused.body.toStdString();
    // The refusal tells the caller to try again in 5 seconds.
    EXPECT_EQ(refused.header("retry-after"), "5");
    // The long conversion is not harmed by the refused request.
    EXPECT_EQ(readReply(*working).status, 200);
    // Come again, as told: there is room now.
    EXPECT_EQ(service.ask(post("/convert", tree.read("a.odt"))).status, 200);
    // The refused request is counted apart as queue_full.
    service.waitForMetric("larkspan_requests_total{outcome=\"queue_full\"} 1");
}

// Every caller of a burst gets its Word file or is told to come again; none
// waits forever or gets anything else, and no office outlives the service.
TEST(Serve, ABurstIsConvertedOrToldToComeAgain) {
    Tree tree;
    tree.sample("a.odt");
    const QByteArray request = post("/convert", tree.read("a.odt"));
    // One office and two waiting places, so at least three of the twelve callers are taken: one
    // converting and two queued.
    Service service({"--jobs", "1", "--queue", "2"});
    service.waitUntilReady();
    std::vector<std::unique_ptr<QTcpSocket>> callers;
    // All twelve requests are sent before any answer is read.
    for (int i = 0; i < 12; ++i) callers.push_back(service.send(request));
    int converted = 0;
    for (const auto& caller : callers) {
        const Reply reply = readReply(*caller);
        if (reply.status == 200) {
            EXPECT_TRUE(reply.body.startsWith(kWord97Signature));
            ++converted;
        } else {
            EXPECT_EQ(reply.status, 503) << reply.body.toStdString();
            EXPECT_EQ(reply.header("retry-after"), "5");
        }
    }
    EXPECT_GE(converted, 3);
    // After the burst a graceful stop exits 0 and leaves no office or cache entry.
    EXPECT_EQ(service.stop(), 0);
    EXPECT_TRUE(officesOf(service).isEmpty());
    EXPECT_TRUE(service.kept().isEmpty()) << service.kept().join(' ').toStdString();
}

// One way to cut a long conversion short, the service arguments it needs, and the status and error
// code its caller must get when it waits.
struct CutShortCase {
    const char* name;
    QStringList arguments;
    // Cuts the long conversion short; answers whether its caller waits for an answer.
    bool (*cut)(const Service& service, QTcpSocket& caller);
    int status;
    const char* code;
};

class CutShort : public ::testing::TestWithParam<CutShortCase> {};

// A long conversion cut short costs only its request: its office is ended,
// a fresh one serves the next, and nothing of it is left.
TEST_P(CutShort, CostsOnlyItsRequest) {
    Tree tree;
    tree.sample("a.odt");
    Service service(QStringList{"--jobs", "1"} + GetParam().arguments);
    service.waitUntilReady();
    // With --jobs 1 and the service ready, exactly one office runs; its pid is kept to show it
    // gets replaced.
    const QList<qint64> before = officesOf(service);
    ASSERT_EQ(before.size(), 1);
    const auto caller = service.send(post("/convert", longDocument(30000)));
    // The cut comes only once the conversion is under way.
    service.waitForMetric("larkspan_conversions_in_progress 1");
    if (GetParam().cut(service, *caller)) {
        const Reply reply = readReply(*caller);
        EXPECT_EQ(reply.status, GetParam().status) << reply.body.toStdString();
        EXPECT_EQ(reply.json()["code"], QLatin1String(GetParam().code));
    }
    // Exactly one office is counted as ended, and the one seen before is no longer among the
    // service's offices.
    service.waitForMetric("larkspan_offices_ended_total 1");
    EXPECT_FALSE(officesOf(service).contains(before.first()));
    // A fresh office converts the next request.
    EXPECT_EQ(service.ask(post("/convert", tree.read("a.odt"))).status, 200);
    EXPECT_TRUE(service.requestFiles().isEmpty()) << service.requestFiles().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, CutShort,
    ::testing::Values(CutShortCase{"PastTheTimeLimit",
                                   {"--timeout", "3"},
                                   [](const Service&, QTcpSocket&) { return true; },
                                   504,
                                   "time_limit"},
                      // A caller that goes need not be answered: its conversion is dropped.
                      CutShortCase{"ByTheCallerGoing",
                                   {},
                                   [](const Service& service, QTcpSocket& caller) {
                                       // Aborting closes the connection at once; the service must
                                       // count the request as cancelled, and there is nobody left
                                       // to answer.
                                       caller.abort();
                                       service.waitForMetric(
                                           "larkspan_requests_total{outcome=\"cancelled\"} 1");
                                       return false;
                                   },
                                   0,
                                   ""},
                      CutShortCase{"ByItsOfficeKilled",
                                   {},
                                   [](const Service& service, QTcpSocket&) {
                                       // Kills every office of the service; with --jobs 1 that is
                                       // the one converting, so its caller gets office_ended.
                                       for (const qint64 office : officesOf(service))
                                           ::kill(static_cast<pid_t>(office), SIGKILL);
                                       return true;
                                   },
                                   422,
                                   "office_ended"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    const char* name;
    QStringList arguments;
    // Signals after the first: a second one ends the service at once.
    bool secondSignal;
    // What the conversion under way and the one queued behind it get; 0: no
    // answer, the connection closes.
    int status;
    // The exit status; -1 when the signal ended it.
    int exitCode;
};

class Stopping : public ::testing::TestWithParam<StopCase> {};

// Told to stop, the service takes nothing new and says so to a load balancer,
// answers what it took, ends its offices and exits; bounded by the drain limit
// and by a second signal.
TEST_P(Stopping, AnswersWhatItTookThenEnds) {
    const StopCase& c = GetParam();
    Tree tree;
    tree.sample("a.odt");
    // One office and room to queue, so the second request waits behind the long one.
    Service service(QStringList{"--jobs", "1", "--queue", "4"} + c.arguments);
    service.waitUntilReady();
    const QList<qint64> offices = officesOf(service);
    ASSERT_EQ(offices.size(), 1);
    const auto working = service.send(post("/convert", longDocument(30000)));
    const auto queued = service.send(post("/convert", tree.read("a.odt")));
    service.waitForMetric("larkspan_conversions_in_progress 1");
    // Both gauges are awaited before the signal: one request converting, one queued.
    service.waitForMetric("larkspan_queue_length 1");
    ::kill(static_cast<pid_t>(service.pid()), SIGTERM);

    // Not ready once it has seen the signal; still live, and new work is sent away.
    EXPECT_EQ(
        service.askUntil(get("/health"), [](const Reply& r) { return r.status != 200; }).status,
        503);
    // Liveness stays 200 while the service drains.
    EXPECT_EQ(service.ask(get("/health/live")).status, 200);
    const Reply refused = service.ask(post("/convert", tree.read("a.odt")));
    EXPECT_EQ(refused.status, 503) << refused.body.toStdString();
    EXPECT_EQ(refused.header("retry-after"), "5");
    // A refusal while stopping also closes the connection.
    EXPECT_EQ(refused.header("connection"), "close");
    if (c.secondSignal) ::kill(static_cast<pid_t>(service.pid()), SIGTERM);

    // The request converting and the one queued are answered the same way in each case.
    for (QTcpSocket* caller : {working.get(), queued.get()}) {
        const Reply reply = readReply(*caller);
        EXPECT_EQ(reply.status, c.status) << reply.body.left(600).toStdString();
        if (reply.status == 200) {
            EXPECT_TRUE(reply.body.startsWith(kWord97Signature));
            EXPECT_EQ(reply.header("connection"), "close");
        }
    }
    // The service must exit on its own within kWaitMs.
    ASSERT_TRUE(service.process().waitForFinished(kWaitMs));
    const bool signalled = service.process().exitStatus() != QProcess::NormalExit;
    // A service ended by a signal counts as -1.
    EXPECT_EQ(signalled ? -1 : service.process().exitCode(), c.exitCode);
    // Waits on the offices seen at the start, then finds none left of this service.
    waitUntilEnded(offices);
    EXPECT_TRUE(officesOf(service).isEmpty());
    // Ended at once, it leaves its folder to the next run's sweep.
    if (!c.secondSignal) {
        EXPECT_TRUE(service.kept().isEmpty()) << service.kept().join(' ').toStdString();
    }
}

// Without a bound both requests get their Word file and the exit is 0; a drain limit of 1 cuts
// them short with 503 yet still exits 0; a second SIGTERM ends the service by signal with no
// answers.
INSTANTIATE_TEST_SUITE_P(
    BySignal, Stopping,
    ::testing::Values(
        StopCase{"FinishesWhatItTook", {}, false, 200, 0},
        StopCase{"CutsTheRestShortPastTheDrainLimit", {"--drain-limit", "1"}, false, 503, 0},
        StopCase{"EndsAtOnceOnASecondSignal", {}, true, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// One Authorization header, or none, with the status /metrics must give.
struct TokenCase {
    const char* name;
    QByteArray headers;
    int status;
};

TEST(Serve, AsksTheTokenOfEveryRequestButTheHealthProbe) {
    // The token comes from the environment variable rather than a token file.
    Service service({"--jobs", "1"}, {"LARKSPAN_SERVE_TOKEN=s3cret-token"});
    // A token off in its last character, one with a character added, and the right token under
    // another scheme are all refused.
    const TokenCase cases[] = {
        {"None", "", 401},
        {"Wrong", "Authorization: Bearer s3cret-tokem\r\n", 401},
        {"Longer", "Authorization: Bearer s3cret-token2\r\n", 401},
        {"NotBearer", "Authorization: Basic s3cret-token\r\n", 401},
        {"Right", "Authorization: Bearer s3cret-token\r\n", 200},
    };
    for (const TokenCase& c : cases) {
        const Reply metrics = service.ask(get("/metrics", c.headers));
        EXPECT_EQ(metrics.status, c.status) << c.name;
        // The same header is tried on /convert, whose token check comes before the body is looked
        // at.
        const Reply convert = service.ask(post("/convert", "no document", c.headers));
        // With the token the body is looked at, and this one is no document.
        EXPECT_EQ(convert.status, c.status == 200 ? 400 : 401) << c.name;
    }
    // A refusal names Bearer as the scheme to use.
    EXPECT_EQ(service.ask(get("/metrics")).header("www-authenticate"), "Bearer");
    // The liveness and readiness probes answer without any token.
    EXPECT_EQ(service.ask(get("/health/live")).status, 200);
    service.waitUntilReady();
}

struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* message;
};

class ServeUsage : public ::testing::TestWithParam<UsageCase> {};

// Refused before anything listens or any office starts.
TEST_P(ServeUsage, EndsWithStatusTwoAndSaysWhatWasWrong) {
    Tree tree;
    QProcess process;
    // The cache is this test's own, so the check at the end sees only what this run left.
    process.setEnvironment(clitest::convertEnvironment(tree.path("cache")));
    process.start(QStringLiteral(LARKSPAN_SERVE), GetParam().arguments);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String(GetParam().message))) << err.toStdString();
    // A usage error writes nothing to standard output and makes no entry in the cache folder.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QDir(tree.path("cache/larkspan")).isEmpty());
}

// Listening beyond loopback needs a token, and an empty token file counts as none; each value
// check names the option and the value given, and a path argument is refused outright.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServeUsage,
    ::testing::Values(
        UsageCase{
            "ElsewhereWithoutToken", {"--listen", "0.0.0.0"}, "give a token with --token-file"},
        UsageCase{
            "EmptyTokenFile", {"--listen", "::", "--token-file", "/dev/null"}, "give a token"},
        UsageCase{
            "MissingTokenFile", {"--token-file", "/no/such/token"}, "--token-file: /no/such/token"},
        UsageCase{"NoAddress",
                  {"--listen", "localhost:80"},
                  "--listen: \"localhost:80\" is no IP address"},
        UsageCase{"PortTooLarge", {"--port", "65536"}, "--port: \"65536\""},
        UsageCase{"NegativeQueue", {"--queue", "-1"}, "--queue: \"-1\""},
        UsageCase{"NoSize", {"--max-size", "0"}, "--max-size: \"0\""},
        UsageCase{"NegativeDrainLimit", {"--drain-limit", "-1"}, "--drain-limit: \"-1\""},
        UsageCase{"CommandsOwnCheck", {"--timeout", "0"}, "--timeout: \"0\""},
        UsageCase{"UnknownFormat", {"--to", "wpd"}, "--to: \"wpd\""},
        UsageCase{"APath", {"a.odt"}, "no path is taken"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Serve, HelpNamesEveryOption) {
    QProcess process;
    process.start(QStringLiteral(LARKSPAN_SERVE), {"--help"});
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // The manual page is read from the source tree with its backslashes removed, since roff writes
    // an option's hyphens escaped.
    QFile page(QStringLiteral(LARKSPAN_SOURCE_DIR "/packaging/larkspan-serve.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll()).remove(u'\\');
    for (const char* option :
         {"--listen", "--port", "--token-file", "--queue", "--max-size", "--drain-limit", "--to",
          "--reshape", "--verify", "--on-loss", "--timeout", "--quiet-limit", "--memory-limit",
          "--jobs", "LARKSPAN_SERVE_TOKEN", "/health", "/metrics", "/convert"}) {
        // Each option, the token variable and each endpoint must appear in both the --help text
        // and the manual page.
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
        EXPECT_TRUE(manual.contains(QLatin1String(option))) << option;
    }
}

}  // namespace
}  // namespace larkspan
