// Documents from strangers, through both routes on a real office: a load-event
// macro, links to local files and to a server on loopback, another machine's
// stale lock and a name too long for a lock file. Nothing may run, be read from
// outside the document, be asked over the network or appear beside a source.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "OfficeTestSupport.h"
#include "app/Form1.h"
#include "conversion/office/engine/NetworkIsolation.h"
#include "conversion/office/engine/OfficeProcess.h"
#include "filelist/FileList.h"
#include "filelist/FileListView.h"
#include "support/TestEnvironment.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace larkspan {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What the linked local files hold; none of it may reach an output.
const QString kLinkedText = QStringLiteral("Linked secret text");
const QString kLinkedHtml = QStringLiteral("Linked secret section");

// An HTTP server on loopback that answers 404 to everything and remembers the
// request line of every connection made to it.
class LoopbackServer {
public:
    // Binds to port zero on loopback, because the zeroed address leaves sin_port at 0, so the
    // kernel picks a free port; getsockname then reads the chosen port back into the same struct.
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The checks short-circuit in order. On any failure port_ stays 0 and no thread starts, so
        // the destructor's joinable() check skips the stop write and the join.
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "the loopback server could not listen";
            return;
        }
        port_ = ntohs(address.sin_port);
        // The pipe's read end is polled beside the listener, so a byte written to stop_[1] wakes
        // serve() and ends it.
        if (::pipe2(stop_, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
        // Started last, once listener_, port_ and stop_ hold their final values, because serve()
        // reads them from the other thread.
        thread_ = std::thread([this] { serve(); });
    }
    // Writing one byte makes stop_[0] readable, serve() returns, and the join finishes before any
    // descriptor is closed. Without this the thread could still be polling descriptors that have
    // been closed.
    ~LoopbackServer() {
        if (thread_.joinable()) {
            (void)::write(stop_[1], "x", 1);
            thread_.join();
        }
        // Each descriptor still at -1 was never opened and is skipped.
        for (const int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }

    int port() const { return port_; }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path);
    }
    // Returns a copy taken under the lock, since serve() appends from its own thread while tests
    // read.
    QStringList log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }

private:
    // Handles one connection at a time until the stop pipe becomes readable.
    void serve() {
        for (;;) {
            pollfd waits[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // A timeout of -1 waits without limit; a failed poll, such as one interrupted by a
            // signal, simply retries.
            if (::poll(waits, 2, -1) < 0) continue;
            // The stop pipe is checked before accept, so shutdown wins even when a connection is
            // also pending.
            if (waits[1].revents) return;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            QByteArray request;
            char buffer[4096];
            pollfd readable{connection, POLLIN, 0};
            // Reads until the blank line that ends the headers, end of stream, or two seconds with
            // no data. Any request body is left unread.
            while (!request.contains("\r\n\r\n") && ::poll(&readable, 1, 2000) > 0) {
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, got);
            }
            {
                std::lock_guard lock(mutex_);
                // Only the request line is kept, the text before the first '\r', such as "GET
                // /picture.png HTTP/1.1". A connection that sends nothing is still logged, so even
                // a bare connect leaves the log non-empty.
                log_ << (request.isEmpty()
                             ? QStringLiteral("(connection without request)")
                             : QString::fromLatin1(request.left(request.indexOf('\r'))));
            }
            // sizeof answer counts the terminating NUL, hence the - 1 in the write.
            const char answer[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            (void)::write(connection, answer, sizeof answer - 1);
            ::close(connection);
        }
    }

    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    // Mutable so the const log() can lock it.
    mutable std::mutex mutex_;
    QStringList log_;
};

// What happened to watched files and folders, read from inotify after the fact:
// the kernel queues the events while the conversion runs.
class FileEvents {
public:
    // Non-blocking, so events() can drain the queue: read returns -1 once nothing is queued
    // instead of waiting.
    FileEvents() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FileEvents() { ::close(fd_); }

    // The watch descriptor maps each event back to its path. On failure the ASSERT returns from
    // watch() without recording anything.
    void watch(const QString& path, uint32_t mask) {
        const int wd = ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), mask);
        ASSERT_GE(wd, 0) << path.toStdString();
        paths_[wd] = path;
    }

    // "path/name: what" for every event since the watches were set.
    QStringList events() {
        QStringList seen;
        // Aligned for inotify_event so the casts below point at properly aligned records.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            // With the non-blocking descriptor, an empty queue ends the loop here.
            if (got <= 0) return seen;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event on the watched folder itself carries no name (len 0), which prints as
                // "path/: what".
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                seen << QStringLiteral("%1/%2: %3")
                            .arg(paths_.value(event->wd), name, describe(event->mask));
                // Each record is the fixed header followed by len bytes of padded name, so the
                // next record starts there.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    // Joins every flag set in the mask, in the order of these checks; IN_MODIFY | IN_CLOSE_WRITE
    // gives "written,closed after writing".
    static QString describe(uint32_t mask) {
        QStringList what;
        if (mask & IN_OPEN) what << QStringLiteral("opened");
        if (mask & IN_ACCESS) what << QStringLiteral("read");
        if (mask & IN_CREATE) what << QStringLiteral("created");
        if (mask & IN_MOVED_TO) what << QStringLiteral("moved in");
        if (mask & IN_MODIFY) what << QStringLiteral("written");
        if (mask & IN_ATTRIB) what << QStringLiteral("attributes changed");
        if (mask & IN_CLOSE_WRITE) what << QStringLiteral("closed after writing");
        if (mask & IN_DELETE) what << QStringLiteral("deleted");
        return what.join(u',');
    }

    int fd_;
    QHash<int, QString> paths_;
};

// Escapes &, <, > and ", so the result fits both element text and double-quoted attribute values.
QByteArray xmlEscaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Declares every namespace prefix that Package and the link helpers emit, and ends with the open
// document-content tag that Package::write closes.
const char* const kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0" )"
    R"(xmlns:ooo="http://openoffice.org/2004/office" xmlns:dom="http://www.w3.org/2001/xml-events" )"
    R"(xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3">)";

// The parts of a Writer package made by the test.
struct Package {
    QByteArray scripts;  // inside office:scripts
    QByteArray body;     // inside office:text
    QByteArray meta;     // inside office:meta
    // Extra package entries as (path in the zip, bytes), written after content.xml and meta.xml.
    std::vector<std::pair<QString, QByteArray>> parts;

    // Wraps scripts and body into content.xml and meta into meta.xml, appends the extra parts,
    // then builds a manifest over all of them.
    bool write(const QString& path) const {
        const QByteArray content = QByteArray(kContentStart) + "<office:scripts>" + scripts +
                                   "</office:scripts><office:body><office:text>" + body +
                                   "</office:text></office:body></office:document-content>";
        const QByteArray metaXml =
            R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
            R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
            R"(xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"><office:meta>)" +
            meta + "</office:meta></office:document-meta>";
        std::vector<std::pair<QString, QByteArray>> entries{
            {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
            {QStringLiteral("content.xml"), content},
            {QStringLiteral("meta.xml"), metaXml}};
        // Extra parts go after the three fixed entries, so mimetype stays first in the list.
        entries.insert(entries.end(), parts.begin(), parts.end());
        QByteArray manifest =
            R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>
)";
        // Every entry except mimetype is listed as text/xml, the Basic parts included. The
        // manifest is appended after this loop, so it never lists itself.
        for (const auto& entry : entries)
            if (entry.first != QStringLiteral("mimetype"))
                manifest += "<manifest:file-entry manifest:full-path=\"" + entry.first.toUtf8() +
                            "\" manifest:media-type=\"text/xml\"/>\n";
        manifest += "</manifest:manifest>\n";
        entries.emplace_back(QStringLiteral("META-INF/manifest.xml"), manifest);
        // The result is what SetUp and the macro test assert on.
        return officetest::writeZipPackage(path, entries);
    }
};

QByteArray paragraph(const QString& text) {
    return "<text:p>" + xmlEscaped(text) + "</text:p>";
}

// The image points outside the package by URL, to be embedded on load, so converting the document
// alone must not open or fetch it.
QByteArray linkedImage(const QString& url) {
    return R"(<text:p><draw:frame draw:name="picture" text:anchor-type="as-char" svg:width="1cm" svg:height="1cm">)"
           R"(<draw:image xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad" xlink:href=")" +
           xmlEscaped(url) + R"("/></draw:frame></text:p>)";
}

// Same shape as linkedImage, but for an embedded object at an external URL.
QByteArray linkedObject(const QString& url) {
    return R"(<text:p><draw:frame draw:name="object" text:anchor-type="as-char" svg:width="2cm" svg:height="2cm">)"
           R"(<draw:object xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad" xlink:href=")" +
           xmlEscaped(url) + R"("/></draw:frame></text:p>)";
}

// The section's visible content is the cached "cached section" paragraph, and its source names url
// and a filter. The name and filter are inserted without escaping, so callers pass plain literals.
QByteArray linkedSection(const QString& name, const QString& url, const QString& filter) {
    return "<text:section text:name=\"" + name.toUtf8() +
           "\"><text:section-source xlink:type=\"simple\" xlink:href=\"" + xmlEscaped(url) +
           "\" text:filter-name=\"" + filter.toUtf8() + "\"/>" +
           paragraph(QStringLiteral("cached section")) + "</text:section>";
}

// A Basic module run by the document's load event; it writes `markerPath`.
Package macroPackage(const QString& ownText, const QString& markerPath) {
    // The load listener names Standard.Module1.Main in the document. script-lc.xml lists the
    // library, script-lb.xml lists the module, and Module1.xml holds code that writes "ran" to
    // markerPath. The path is escaped because it sits inside XML.
    Package package;
    package.scripts =
        R"(<office:event-listeners><script:event-listener script:language="ooo:script" )"
        R"(script:event-name="dom:load" xlink:type="simple" )"
        R"(xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"/>)"
        R"(</office:event-listeners>)";
    package.body = paragraph(ownText);
    package.parts = {
        {QStringLiteral("Basic/script-lc.xml"),
         R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:libraries PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">
<library:library library:name="Standard" library:link="false"/></library:libraries>)"},
        {QStringLiteral("Basic/Standard/script-lb.xml"),
         R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" )"
         R"(library:readonly="false" library:passwordprotected="false">)"
         R"(<library:element library:name="Module1"/></library:library>)"},
        {QStringLiteral("Basic/Standard/Module1.xml"),
         R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" )"
         R"(script:language="StarBasic">Sub Main
  Dim n As Integer
  n = FreeFile
  Open ")" + xmlEscaped(markerPath) +
             R"(" For Output As #n
  Print #n, "ran"
  Close #n
End Sub
</script:module>)"},
    };
    return package;
}

// The hostile documents, the files they point at and the folders they live in.
// Sources sit alone in their folder so that anything new there shows.
class Strangers {
public:
    // Makes the source, linked, output and cache folders, plus the linked files the hostile
    // documents point at. The cache folder later serves as XDG_CACHE_HOME for the command and
    // holds the profile in the macro test.
    Strangers() {
        for (const char* folder : {"in", "linked", "out", "cache"})
            QDir(root.path()).mkpath(folder);
        writeFile(linked("secret.txt"), kLinkedText.toUtf8());
        writeFile(linked("secret.html"),
                  "<html><body><p>" + kLinkedHtml.toUtf8() + "</p></body></html>");
        writeFile(linked("secret.png"),
                  QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4n"
                                         "GP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"));
    }

    // in(QString()) yields the folder itself with a trailing slash; it is used as the watched path
    // and as the command's input argument.
    QString in(const QString& name) const { return root.filePath(QStringLiteral("in/") + name); }
    QString linked(const QString& name) const {
        return root.filePath(QStringLiteral("linked/") + name);
    }
    QString out(const QString& name) const { return root.filePath(QStringLiteral("out/") + name); }
    // The marker lies in the root, outside the watched folders; only whether it exists is checked.
    QString macroMarker() const { return root.filePath(QStringLiteral("macro-ran")); }

    // Static so the source lambdas can write a side file, the foreign lock, without a Strangers of
    // their own. The ASSERT only returns from this function.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    QTemporaryDir root;
    // The server lives as long as the Strangers, so its log covers every conversion a test runs.
    LoopbackServer server;
};

// One hostile source: how it is made and what its output must show.
struct Source {
    QString name;
    QString ownText;  // the document's own words, which the output keeps
    // Builds the package and may also write side files next to the source.
    std::function<Package(const Strangers&, const QString& ownText)> make;
    // Only these names are checked for in the output; the content behind them must stay absent.
    QStringList linksKept;  // link targets the output still names, not their content
};

// 246 + 4 = 250 bytes. The lock name adds ".~lock." and "#", giving 258, longer than the usual
// 255-byte limit on a file name.
QString longName() {
    return QString(246, u'n') + QStringLiteral(".odt");  // 250 bytes
}

// Five sources, the count behind the "2 of 5 files" message. Each call builds the list afresh, so
// tests and SetUp can call it repeatedly.
std::vector<Source> hostileSources() {
    return {
        {QStringLiteral("macro.odt"),
         QStringLiteral("Stranger with a load macro"),
         [](const Strangers& s, const QString& text) {
             return macroPackage(text, s.macroMarker());
         },
         {}},
        {QStringLiteral("file links.odt"),
         QStringLiteral("Stranger linking local files"),
         [](const Strangers& s, const QString& text) {
             Package package;
             // A file URL ending in a slash, so appending "secret.png" yields that file's URL.
             const QString folder = QUrl::fromLocalFile(s.linked(QString())).toString();
             // The picture comes first: catdoc reads no text from a Word file
             // whose picture follows a section.
             package.body = paragraph(text) + linkedImage(folder + "secret.png") +
                            linkedSection(QStringLiteral("Text"), folder + "secret.txt",
                                          QStringLiteral("Text")) +
                            linkedSection(QStringLiteral("Page"), folder + "secret.html",
                                          QStringLiteral("HTML (StarWriter)"));
             return package;
         },
         {QStringLiteral("secret.png")}},
        {QStringLiteral("remote links.odt"),
         QStringLiteral("Stranger linking a server"),
         [](const Strangers& s, const QString& text) {
             // Four chances to reach the server: picture, object, section source, and the template
             // named in meta.xml.
             Package package;
             package.body = paragraph(text) + linkedImage(s.server.url("picture.png")) +
                            linkedObject(s.server.url("object.odt")) +
                            linkedSection(QStringLiteral("Remote"), s.server.url("section.html"),
                                          QStringLiteral("HTML (StarWriter)"));
             package.meta =
                 R"(<meta:template xlink:type="simple" xlink:actuate="onRequest" )"
                 R"(xlink:title="Letterhead" meta:date="2000-01-01T00:00:00" xlink:href=")" +
                 xmlEscaped(s.server.url("template.ott")) + "\"/>";
             return package;
         },
         {QStringLiteral("picture.png")}},
        {QStringLiteral("locked elsewhere.odt"),
         QStringLiteral("Stranger locked by another machine"),
         [](const Strangers& s, const QString& text) {
             // The foreign lock is written before SetUp sets the watches, so it is no event; the
             // test later checks it is still there.
             Strangers::writeFile(s.in(QStringLiteral(".~lock.locked elsewhere.odt#")),
                                  "Somebody Else,someone,faraway-host,01.02.2026 09:15,"
                                  "file:///home/someone/.config/libreoffice/4;");
             Package package;
             package.body = paragraph(text);
             return package;
         },
         {}},
        {longName(),
         QStringLiteral("Stranger with a very long name"),
         [](const Strangers&, const QString& text) {
             Package package;
             package.body = paragraph(text);
             return package;
         },
         {}},
    };
}

// completeBaseName drops only the last suffix: "file links.odt" becomes "file links.doc".
QString outputName(const QString& source) {
    return QFileInfo(source).completeBaseName() + QStringLiteral(".doc");
}

// An unreadable or missing file gives an empty array, which then fails the byte comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The office's Word export keeps a link as a field naming its target, in UTF-16.
bool namesInUtf16(const QByteArray& bytes, const QString& text) {
    // Searches for the raw UTF-16 code units in the host's byte order; "secret.png" is 10 units,
    // so 20 bytes are searched.
    return bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

// Asked of util-linux, not of the code under test: as root, or as a user who may
// map himself into a user namespace of his own.
bool systemAllowsNetworkNamespaces() {
    // Exit status 0 means unshare made the namespace and ran "true" inside it.
    const auto works = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("unshare"), arguments + QStringList{"true"}) == 0;
    };
    // The plain form covers root; the mapped form covers a user allowed his own user namespace.
    return works({QStringLiteral("--net")}) ||
           works({QStringLiteral("--map-current-user"), QStringLiteral("--net")});
}

enum class Route { kWindow, kCommand };

struct Variant {
    const char* name;
    Route route;
    bool sharedNetwork;  // the office's own settings alone, as where no namespace can be made
};

void PrintTo(const Variant& variant, std::ostream* os) {
    *os << variant.name;
}

class StrangerDocumentsTest : public ::testing::TestWithParam<Variant> {
protected:
    // Writes every source and snapshots its bytes, then sets the watches, so only what happens
    // after this point is reported.
    void SetUp() override {
        for (const Source& source : hostileSources()) {
            ASSERT_TRUE(source.make(s, source.ownText).write(s.in(source.name)))
                << source.name.toStdString();
            sources[source.name] = readAll(s.in(source.name));
        }
        // The source folder is watched for anything created, moved in, written, changed or
        // deleted; the linked folder only for opens and reads.
        events.watch(s.in(QString()),
                     IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE);
        events.watch(s.linked(QString()), IN_OPEN | IN_ACCESS);
    }

    // Every source through the window's run; returns its last message.
    QString convertInTheWindow() {
        // Runs the real Form1 against fakes for dialogs, clock and randomness, with settings
        // scoped and HOME in a temporary folder.
        LibreOfficeAutomation office;
        test::ScopedSettings settings;
        QTemporaryDir home;
        officetest::ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
        test::FakeDialogs dialogs;
        test::FakeClock clock(1000.0, 1.0);  // the wait after each save passes at once
        test::FakeRandom random;
        Form1 form(Form1Services{dialogs, office, clock, random,
                                 QStringLiteral(LARKSPAN_PROGRAM_DIR), [](int) {}});
        form.Form_Load();
        form.Text1->setText(s.out(QString()));
        for (const Source& source : hostileSources())
            AddListEntry(form.ListView1, s.in(source.name));
        QTest::mouseClick(form.PushButton2, Qt::LeftButton);
        // The namespace check runs only when the variant does not share the network and this
        // system can make namespaces at all.
        if (!GetParam().sharedNetwork && systemAllowsNetworkNamespaces()) {
            EXPECT_TRUE(NetworkIsolation::hasOwnNetwork(office.officeProcessId()));
        }
        for (const auto& report : dialogs.errorReports())
            ADD_FAILURE() << report.prompt.toStdString();
        // The office is ended here, before `home` is removed at scope end; `office` is declared
        // first and so would be destroyed last.
        office.shutdown();
        // value(-1) yields an empty QString when no prompt was shown, which fails the
        // exact-message check.
        return dialogs.prompts().value(dialogs.prompts().size() - 1);
    }

    // Every source through larkspan-convert; returns what it printed.
    QString convertWithTheCommand() {
        QProcess command;
        QStringList environment = QProcess::systemEnvironment();
        // Puts the command's cache, and with it anything the office keeps there, under the test's
        // root.
        environment << QStringLiteral("XDG_CACHE_HOME=") + s.root.filePath(QStringLiteral("cache"));
        command.setEnvironment(environment);
        // Given the source folder, the command finds all five sources itself.
        command.start(QStringLiteral(LARKSPAN_CONVERT),
                      {QStringLiteral("--out"), s.out(QString()), s.in(QString())});
        EXPECT_TRUE(command.waitForFinished(240000));
        // Both streams are joined, since warnings may go to either.
        const QString printed =
            QString::fromUtf8(command.readAllStandardOutput() + command.readAllStandardError());
        // The EXPECT lets the printed text still be returned and checked by the parity test.
        EXPECT_EQ(command.exitCode(), 0) << printed.toStdString();
        return printed;
    }

    Strangers s;
    FileEvents events;
    std::map<QString, QByteArray> sources;
};

TEST_P(StrangerDocumentsTest, ConvertWithoutRunningFetchingOrLeavingAnything) {
    // The empty value asks for the office's own network namespace; "shared" leaves only its own
    // settings.
    officetest::ScopedEnvironment network("LARKSPAN_OFFICE_NETWORK",
                                          GetParam().sharedNetwork ? "shared" : "");
    // Converted, with the links it never followed named as the command names them.
    if (GetParam().route == Route::kWindow)
        EXPECT_EQ(convertInTheWindow(),
                  QStringLiteral("Done.\r\n\r\n2 of 5 files lost content in the Word format: "
                                 "file links.odt (1 linked image and 2 linked sections), remote "
                                 "links.odt (1 linked image and 1 linked section)."));
    else
        convertWithTheCommand();

    for (const Source& source : hostileSources()) {
        SCOPED_TRACE(source.name.toStdString());
        const QString output = s.out(outputName(source.name));
        ASSERT_TRUE(officetest::isWord97File(output));
        const QString text = officetest::catdocText(output);
        EXPECT_THAT(text.toStdString(), HasSubstr(source.ownText.toStdString()));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr(kLinkedText.toStdString())));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr(kLinkedHtml.toStdString())));
        const QByteArray bytes = readAll(output);
        // Each kept link target must appear as text in the Word bytes, even though nothing behind
        // it was fetched.
        for (const QString& link : source.linksKept)
            EXPECT_TRUE(namesInUtf16(bytes, link)) << link.toStdString();
        // Byte for byte the same as in SetUp: no source is rewritten.
        EXPECT_EQ(readAll(s.in(source.name)), sources[source.name]);
    }
    EXPECT_FALSE(QFile::exists(s.macroMarker()));
    const QStringList requests = s.server.log();
    // Any connection at all fails this, even one without a request.
    EXPECT_TRUE(requests.isEmpty()) << requests.join(u'\n').toStdString();
    // No lock or other file of ours beside a source, no source written, no
    // linked file opened.
    const QStringList seen = events.events();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u'\n').toStdString();
    // Another machine's lock is left as found.
    EXPECT_TRUE(QFile::exists(s.in(QStringLiteral(".~lock.locked elsewhere.odt#"))));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, StrangerDocumentsTest,
    ::testing::Values(Variant{"Window", Route::kWindow, false},
                      Variant{"WindowOnSharedNetwork", Route::kWindow, true},
                      Variant{"Command", Route::kCommand, false},
                      Variant{"CommandOnSharedNetwork", Route::kCommand, true}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// What each output lost, as the window's last message names it: file name -> brief.
std::map<QString, QString> windowLosses(const QString& message) {
    std::map<QString, QString> losses;
    // From "...format: file links.odt (1 linked image and 2 linked sections), remote links.odt
    // (...)." this maps "file links.odt" to "1 linked image and 2 linked sections". The name must
    // follow ": " or ", " and contain no comma, colon or parenthesis.
    static const QRegularExpression named(QStringLiteral("(?:: |, )([^,:(]+\\.odt) \\(([^)]+)\\)"));
    for (auto match = named.globalMatch(message); match.hasNext();) {
        const QRegularExpressionMatch one = match.next();
        losses[one.captured(1)] = one.captured(2);
    }
    return losses;
}

// The same, as the command's warnings name it.
std::map<QString, QString> commandLosses(const QString& printed) {
    std::map<QString, QString> losses;
    // From "larkspan-convert: warning: /x/out/file links.doc lost 1 linked image" the greedy .*
    // leaves the last path part, so the key is "file links.odt". It assumes each source ends in
    // .odt.
    static const QRegularExpression warning(
        QStringLiteral("^larkspan-convert: warning: .*/([^/]+)\\.doc lost (.+)$"),
        QRegularExpression::MultilineOption);
    for (auto match = warning.globalMatch(printed); match.hasNext();) {
        const QRegularExpressionMatch one = match.next();
        losses[one.captured(1) + QStringLiteral(".odt")] = one.captured(2);
    }
    return losses;
}

// Reuses the SetUp of StrangerDocumentsTest: one set of sources, watches and server for both
// fronts.
class StrangerParityTest : public StrangerDocumentsTest {};

// Both fronts judge the same source the same way, from the document as the
// office loaded it, and write the same text.
TEST_P(StrangerParityTest, TheWindowAndTheCommandGiveTheSameVerdictAndText) {
    // The window converts first; its texts are kept and its outputs removed, so the command writes
    // fresh ones into the same folder.
    const std::map<QString, QString> byWindow = windowLosses(convertInTheWindow());
    std::map<QString, QString> windowTexts;
    for (const Source& source : hostileSources()) {
        const QString output = s.out(outputName(source.name));
        windowTexts[source.name] = officetest::catdocText(output);
        ASSERT_TRUE(QFile::remove(output));
    }

    const std::map<QString, QString> byCommand = commandLosses(convertWithTheCommand());

    // Only the two link documents lose anything.
    EXPECT_EQ(byWindow.size(), 2u);
    EXPECT_EQ(byWindow, byCommand);
    for (const Source& source : hostileSources())
        EXPECT_EQ(officetest::catdocText(s.out(outputName(source.name))).toStdString(),
                  windowTexts[source.name].toStdString())
            << source.name.toStdString();
}

// One variant only; its route is unused here because the test runs both fronts.
INSTANTIATE_TEST_SUITE_P(Routes, StrangerParityTest,
                         ::testing::Values(Variant{"BothFronts", Route::kWindow, false}),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(info.param.name);
                         });

// The macro document is a real threat: an office whose profile allows macros
// runs it as soon as it opens the document, which is what the tests above rely
// on not happening.
TEST(StrangerMacroDocument, RunsItsMacroWhereMacrosAreAllowed) {
    // Runs the office directly, with no engine or front between it and the document.
    Strangers s;
    const QString source = s.in(QStringLiteral("macro.odt"));
    ASSERT_TRUE(macroPackage(QStringLiteral("macro"), s.macroMarker()).write(source));
    const QString profile = s.root.filePath(QStringLiteral("cache/profile"));
    QDir().mkpath(profile + QStringLiteral("/user"));
    // The registry file sits in the profile before the office first starts, so the first start
    // already reads the security setting.
    Strangers::writeFile(profile + QStringLiteral("/user/registrymodifications.xcu"),
                         R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
    // Each change in the root folder checks for the marker and ends the wait once it exists.
    QFileSystemWatcher watcher({s.root.path()});
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (QFile::exists(s.macroMarker())) loop.quit();
    });
    QProcess office;
    office.setProgram(OfficeProcess::findProgram());
    // The profile path goes in as a fully encoded file URL, and the source is opened straight from
    // the command line.
    office.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("--nolockcheck"),
                         QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                         source});
    // A new profile makes the office start twice; then it opens the document.
    QObject::connect(&office, &QProcess::finished, &loop, [&](int code) {
        // A finish with code 81 is the first of the two starts, so the office is started again.
        // Any other finish ends the wait, and the marker check below then decides.
        if (code == 81)
            office.start();
        else
            loop.quit();
    });
    office.start();
    // Two minutes at most, so a macro that never runs fails the test instead of hanging it.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(QFile::exists(s.macroMarker()));
    // The office keeps running with the document open, so it is killed and reaped before Strangers
    // removes its folders.
    office.kill();
    office.waitForFinished();
}

}  // namespace
}  // namespace larkspan
