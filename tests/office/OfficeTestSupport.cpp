/*
 * Gives the office tests one lazily made shared LibreOfficeAutomation, a folder that lasts the
 * whole run, and helpers that build documents through the office, convert them the way the window
 * does, and check the results by file signature, by catdoc or by a separate headless office.
 * makeDocument and convertLikeTheWindow both take the same path: service manager, Desktop,
 * loadComponentFromURL, a .uno:SaveAs dispatch through saveAs, then close. The process helpers
 * read /proc to find and inspect processes. killChild waits for a kill without reaping the child.
 * ScopedEnvironment restores or unsets its variable when it goes out of scope.
 */
#include "OfficeTestSupport.h"

#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace larkspan::officetest {
namespace {

// The pointer lives in a function-local static so that sharedOffice and endSharedOffice reach the
// same owner. After a reset it is empty, and the next sharedOffice call starts a new office.
std::unique_ptr<LibreOfficeAutomation>& sharedOfficeSlot() {
    static std::unique_ptr<LibreOfficeAutomation> office;
    return office;
}

// FullyEncoded percent-encodes spaces and other special characters, so the office receives a valid
// file URL.
QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The text is HTML-escaped so that characters such as < and & stay text inside the single
// paragraph rather than breaking the XML; "a<b" is written as "a&lt;b".
QByteArray flatDocument(const QString& text) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "office:version=\"1.3\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
               "<office:body><office:text><text:p>%1</text:p></office:text></office:body>"
               "</office:document>\n")
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

// The save is a dispatch of .uno:SaveAs on the document's frame, which is reached through its
// current controller. It is not a store call on the document. The target URL and the filter travel
// in the arguments.
void saveAs(OfficeAutomation& office, const OfficeRef& serviceManager, const OfficeRef& document,
            const PropertyList& arguments) {
    const OfficeRef dispatcher =
        office.createInstance(serviceManager, QStringLiteral("com.sun.star.frame.DispatchHelper"));
    const OfficeRef controller = office.getCurrentController(document);
    const OfficeRef frame = office.getFrame(controller);
    office.executeDispatch(dispatcher, frame, QStringLiteral(".uno:SaveAs"), QString(), 0,
                           arguments);
}

}  // namespace

// The first call, or the first call after endSharedOffice, starts the office. Later calls return
// the same one.
LibreOfficeAutomation& sharedOffice() {
    auto& office = sharedOfficeSlot();
    if (!office) office = std::make_unique<LibreOfficeAutomation>();
    return *office;
}

void endSharedOffice() {
    sharedOfficeSlot().reset();
}

// The static QTemporaryDir is made on the first call and removed with its contents when the
// program exits. Every call returns the same path.
QString workFolder() {
    static QTemporaryDir folder;
    return folder.path();
}

// The source is a flat XML file written beside the target as path plus ".fodt" and removed after
// the save. ASSERT_TRUE returns only from this function, so a caller that goes on must check
// HasFatalFailure.
void makeDocument(OfficeAutomation& office, const QString& path, const QString& text,
                  const QString& filterName, const PropertyList& saveArguments) {
    const QString flatPath = path + QStringLiteral(".fodt");
    QFile flat(flatPath);
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write(flatDocument(text));
    flat.close();

    const OfficeRef serviceManager = office.createObject(kOfficeServiceManager);
    const OfficeRef desktop =
        office.createInstance(serviceManager, QStringLiteral("com.sun.star.frame.Desktop"));
    const OfficeRef document =
        office.loadComponentFromURL(desktop, fileUrl(flatPath), QStringLiteral("_blank"), 0, {});
    PropertyList arguments{{QStringLiteral("URL"), fileUrl(path)},
                           {QStringLiteral("FilterName"), filterName}};
    // The caller's extra save arguments come after URL and FilterName.
    arguments.insert(arguments.end(), saveArguments.begin(), saveArguments.end());
    saveAs(office, serviceManager, document, arguments);
    office.close(document, true);
    QFile::remove(flatPath);
    // The path is streamed into the failure message, so a missing file is named.
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
}

// Loading names the input filter instead of leaving the type to detection. The output is always
// the "MS Word 97" filter.
void convertLikeTheWindow(OfficeAutomation& office, const QString& source,
                          const QString& inputFilter, const QString& output) {
    const OfficeRef serviceManager = office.createObject(kOfficeServiceManager);
    const OfficeRef desktop =
        office.createInstance(serviceManager, QStringLiteral("com.sun.star.frame.Desktop"));
    const OfficeRef document =
        office.loadComponentFromURL(desktop, fileUrl(source), QStringLiteral("_blank"), 0,
                                    {{QStringLiteral("FilterName"), inputFilter}});
    saveAs(office, serviceManager, document,
           {{QStringLiteral("URL"), fileUrl(output)},
            {QStringLiteral("FilterName"), QStringLiteral("MS Word 97")}});
    office.close(document, true);
}

::testing::AssertionResult isWord97File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "cannot read " << path.toStdString();
    const QByteArray bytes = file.readAll();
    // A file shorter than the eight signature bytes also fails here.
    static const QByteArray oleSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (!bytes.startsWith(oleSignature))
        return ::testing::AssertionFailure() << path.toStdString() << " is no OLE2 file";
    // This is a byte search anywhere in the file, not a directory parse. It looks for the name as
    // UTF-16 from QString::utf16(): "WordDocument" has 12 characters, so 24 bytes.
    const QString streamName = QStringLiteral("WordDocument");
    const QByteArray utf16Name(reinterpret_cast<const char*>(streamName.utf16()),
                               streamName.size() * 2);
    if (!bytes.contains(utf16Name))
        return ::testing::AssertionFailure() << path.toStdString() << " has no WordDocument stream";
    return ::testing::AssertionSuccess();
}

// waitForFinished uses Qt's default 30-second limit. If catdoc cannot start or takes too long, the
// function returns a marker string, so an assertion message shows it in place of text.
QString catdocText(const QString& path) {
    QProcess catdoc;
    catdoc.start(QStringLiteral("catdoc"), {QStringLiteral("-d"), QStringLiteral("utf-8"), path});
    if (!catdoc.waitForFinished()) return QStringLiteral("<catdoc did not run>");
    return QString::fromUtf8(catdoc.readAllStandardOutput());
}

// The separate soffice uses its own profile in a temporary folder and waits up to 120000 ms, two
// minutes. The output name is the input's complete base name plus ".txt"; /a/report.v2.doc gives
// report.v2.txt.
QString officeText(const QString& path) {
    const QTemporaryDir dir;
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=") +
                      QUrl::fromLocalFile(dir.path() + QStringLiteral("/profile")).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("txt:Text"), QStringLiteral("--outdir"), dir.path(), path});
    if (!office.waitForFinished(120000)) return QStringLiteral("<the office did not run>");
    QFile text(dir.path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".txt"));
    if (!text.open(QIODevice::ReadOnly)) return QStringLiteral("<the office wrote no text>");
    return QString::fromUtf8(text.readAll());
}

// /proc/PID/cmdline separates arguments with NUL bytes, and each one becomes a space. A process
// that has ended or cannot be read gives an empty string.
QString commandLineOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readAll().replace('\0', ' '));
}

// toLongLong skips non-numeric entries such as "self". The match is a substring test over every
// process, this test program included.
QList<qint64> processesWithArgument(const QString& text) {
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && commandLineOf(pid).contains(text)) found.append(pid);
    }
    return found;
}

// waitid works only on a child of this process. For any other pid it returns at once, and its
// result is ignored.
void killChild(qint64 pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Waits for the death without reaping: the child's owner still learns of it.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}

// Whether the variable was set is kept apart from its value, because an unset variable and an
// empty one both read as an empty QByteArray. name_ keeps the caller's pointer, so that string
// must outlive the object.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), oldValue_(qgetenv(name)) {
    qputenv(name, value);
}

// Puts back the earlier value, or removes the variable if it did not exist before.
ScopedEnvironment::~ScopedEnvironment() {
    if (wasSet_)
        qputenv(name_, oldValue_);
    else
        qunsetenv(name_);
}

}  // namespace larkspan::officetest
