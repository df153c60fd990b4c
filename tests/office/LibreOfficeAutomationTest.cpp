/*
 * Runs the office automation against real office processes. LibreOfficeAutomation is the window's
 * route, a chain of createObject, createInstance, loadComponentFromURL, dispatch and close calls,
 * used mostly on the shared office. OfficeEngine is the other route, driven by start and
 * beginConversion and then polled with waitForNews until an outcome arrives; UnoSession and the
 * content collector are reached through an own office. Hangs come from stopping the office with
 * SIGSTOP, crashes from killing it, memory exhaustion from a zip bomb, and abandoned runs from
 * killing a helper program. Tests check the Failure's number and description, whether the office
 * ended or stayed, and that the next conversion still works.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <functional>
#include <future>

#include "OfficeTestSupport.h"
#include "OwnOffice.h"
#include "conversion/FileChecks.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "conversion/office/engine/OfficeCall.h"
#include "conversion/office/engine/OfficeEngine.h"
#include "conversion/office/engine/OfficeProcess.h"
#include "conversion/office/inside/UnoContent.h"
#include "conversion/office/inside/UnoModel.h"
#include "conversion/office/uno/UnoCollectorLink.h"
#include "conversion/office/uno/UnoConnection.h"
#include "conversion/office/uno/UnoDocuments.h"
#include "conversion/office/uno/UnoSession.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

using officetest::OwnOffice;

using namespace std::chrono_literals;
using officetest::catdocText;
using officetest::commandLineOf;
using officetest::convertLikeTheWindow;
using officetest::isWord97File;
using officetest::killChild;
using officetest::makeDocument;
using officetest::processesWithArgument;
using officetest::ScopedEnvironment;
using officetest::sharedOffice;
using officetest::workFolder;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Filter that the source documents are loaded and made with.
const QString kWriter = QStringLiteral("writer8");
const QString kDesktop = QStringLiteral("com.sun.star.frame.Desktop");

// Runs the statement and returns the Failure it threw; a test failure when none.
Failure failureOf(const std::function<void()>& statement) {
    // Returns the caught Failure; when none is thrown it records a test failure and returns an
    // empty Failure numbered 0.
    try {
        statement();
    } catch (const Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no Failure was thrown";
    return Failure(0, QString());
}

// Converted for gmock matchers and messages, which print std::string readably.
std::string text(const QString& value) {
    return value.toStdString();
}

QString sourcePath(const QString& name) {
    return workFolder() + u'/' + name;
}

QString fileUrl(const QString& path) {
    // FullyEncoded percent-encodes spaces, '#' and '%', so a name such as "#1 100%" is read
    // neither as a fragment nor as a broken escape.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The document the recovery tests convert; made once.
QString plainSource() {
    // A function-local static: the shared office makes the document on the first call only, and
    // every later call answers the same path.
    static const QString path = [] {
        const QString p = sourcePath(QStringLiteral("plain source.odt"));
        makeDocument(sharedOffice(), p, QStringLiteral("plain marker"), kWriter);
        return p;
    }();
    return path;
}

void expectConversionWorks(OfficeAutomation& office) {
    const QString output = sourcePath(QStringLiteral("recovered.doc"));
    // Removing the old output first keeps a file from an earlier test from passing the check.
    QFile::remove(output);
    convertLikeTheWindow(office, plainSource(), kWriter, output);
    EXPECT_TRUE(isWord97File(output));
}

OfficeRef loadPlainSource(OfficeAutomation& office) {
    // Service manager, then desktop, then the document in a new frame ("_blank"); the caller gets
    // the open document and closes it where later tests need that.
    const OfficeRef desktop =
        office.createInstance(office.createObject(kOfficeServiceManager), kDesktop);
    return office.loadComponentFromURL(desktop, fileUrl(plainSource()), QStringLiteral("_blank"), 0,
                                       {{QStringLiteral("FilterName"), kWriter}});
}

// Lets a stopped office go on when a test ends early; harmless once it is dead.
class ResumeAtExit {
public:
    explicit ResumeAtExit(qint64 pid) : pid_(static_cast<pid_t>(pid)) {}
    // SIGCONT to a process that is running does nothing, so leaving the scope is harmless whether
    // or not the process was stopped.
    ~ResumeAtExit() { ::kill(pid_, SIGCONT); }

private:
    pid_t pid_;
};

// Sets one limit of the shared office for a scope and puts its default back at
// the scope's end, also when an assertion ends the test early.
template <typename Value>
class ScopedLimit {
public:
    // Applies value at once and byDefault at destruction; copying is deleted so that the default
    // is put back exactly once.
    ScopedLimit(std::function<void(Value)> set, Value value, Value byDefault)
        : set_(std::move(set)), default_(byDefault) {
        set_(value);
    }
    ~ScopedLimit() { set_(default_); }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    std::function<void(Value)> set_;
    Value default_;
};

// Stops the process and waits until it stands still: the signal is delivered
// after kill() returns, and a quick call could still be answered before it.
void stopProcess(qint64 pid) {
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    // The state in /proc/<pid>/stat is "T" once the process is stopped; 200 tries 10 ms apart give
    // it about two seconds.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    for (int i = 0; i < 200; ++i) {
        // A stat file that cannot be opened means the process is gone, which ends the wait without
        // a failure.
        if (!stat.open(QIODevice::ReadOnly)) return;
        const QByteArray line = stat.readAll();
        stat.close();
        // The command name in parentheses may itself hold ')' or spaces, so the state is read
        // after the last ')': in "812 (soffice.bin) T 1", mid(end + 2, 1) is "T".
        const qsizetype end = line.lastIndexOf(')');
        if (end >= 0 && line.mid(end + 2, 1) == "T") return;
        ::usleep(10'000);
    }
    ADD_FAILURE() << "process " << pid << " did not stop";
}

// ---------------------------------------------------------------- conversion

struct ConversionCase {
    const char* name;
    QString fileName;
    QString filter;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Makes a document holding a marker in the case's format, converts it as the window does, and
// checks that the output is a Word 97 file whose text, as catdocText reads it, holds the marker.
TEST_P(ConversionTest, TheWindowRouteWritesAWord97FileWithTheSourceText) {
    const ConversionCase& row = GetParam();
    const QString source = sourcePath(row.fileName);
    // Putting the case name in the marker keeps the outputs of different cases apart.
    const QString marker = QStringLiteral("Larkspan marker %1").arg(QString::fromLatin1(row.name));
    makeDocument(sharedOffice(), source, marker, row.filter);
    const QString output = sourcePath(row.fileName + QStringLiteral(".doc"));

    convertLikeTheWindow(sharedOffice(), source, row.filter, output);

    EXPECT_TRUE(isWord97File(output));
    EXPECT_THAT(text(catdocText(output)), HasSubstr(text(marker)));
}

// A plain document; a name with spaces, '#', '%', dots and accented letters; and a template with
// its own filter. Test names come from the name field, hence the underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, ConversionTest,
    ::testing::Values(ConversionCase{"plain_document", QStringLiteral("plain.odt"), kWriter},
                      ConversionCase{
                          "name_with_spaces_hash_percent_dots_and_accents",
                          QStringLiteral("name with spaces #1 100% v1.2.final Åsa Ölund ü.odt"),
                          kWriter},
                      ConversionCase{"template", QStringLiteral("letter.ott"),
                                     QStringLiteral("writer8_template")}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's output check reads the temporary back in the office: an output
// that holds none of the text of the source loaded last is refused by name.
TEST(OutputContentCheckTest, AnOutputWithNoneOfTheSourceTextIsRefused) {
    OfficeAutomation& office = sharedOffice();
    const QString empty = sourcePath(QStringLiteral("no text.doc"));
    // An empty text saved with the Word 97 filter gives an output that holds none of the source's
    // words.
    makeDocument(office, empty, QString(), QStringLiteral("MS Word 97"));
    const QString own = sourcePath(QStringLiteral("own text.doc"));
    QFile::remove(own);
    convertLikeTheWindow(office, plainSource(), kWriter, own);
    ASSERT_TRUE(isWord97File(own));

    // outputContentCheck(source) answers a check, which is then applied to an output path.
    EXPECT_NO_THROW(office.outputContentCheck(plainSource())(own));
    try {
        // The empty output must be refused with a description that names the source's file name.
        office.outputContentCheck(plainSource())(empty);
        ADD_FAILURE() << "an output without the source's text passed";
    } catch (const Failure& failure) {
        EXPECT_EQ(text(failure.description()),
                  "The output of plain source.odt holds none of its text: nothing was put in "
                  "place.");
    }
}

// The window reads its Word file with Larkspan's own reader, as the command
// does: an office stopped meanwhile, which could answer nothing, has no part
// in the check, which reads the output all the same and keeps that office.
TEST(OutputContentCheckTest, TheWordFileIsReadWithoutTheOffice) {
    LibreOfficeAutomation& office = sharedOffice();
    const QString output = sourcePath(QStringLiteral("read without the office.doc"));
    QFile::remove(output);
    convertLikeTheWindow(office, plainSource(), kWriter, output);
    ASSERT_TRUE(isWord97File(output));
    // The office stays stopped around the check; passing, finding no losses and keeping the same
    // process id show that the check needed no answer from it.
    const qint64 stopped = office.officeProcessId();
    {
        // Resumes the office on leaving the block, before the conversion that follows relies on
        // it.
        ResumeAtExit resume(stopped);
        stopProcess(stopped);

        std::vector<ContentLoss> losses;
        EXPECT_NO_THROW(losses = office.outputContentCheck(plainSource())(output));
        EXPECT_TRUE(losses.empty());
        EXPECT_EQ(office.officeProcessId(), stopped);
    }
    expectConversionWorks(office);
}

// The summary is taken by the collector inside the office: its library is
// mapped into the office's process once a source has been summarised.
TEST(OutputContentCheckTest, TheOfficeTakesTheSummaryInItsOwnProcess) {
    LibreOfficeAutomation& office = sharedOffice();
    const QString output = sourcePath(QStringLiteral("collected.doc"));
    QFile::remove(output);
    convertLikeTheWindow(office, plainSource(), kWriter, output);
    EXPECT_NO_THROW(office.outputContentCheck(plainSource())(output));

    // /proc/<pid>/maps lists the files mapped into the office, so finding the collector's library
    // there shows the summary was taken inside it.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(office.officeProcessId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("/larkspan-office-content.so"));
}

TEST(ConversionFailureTest, SavingWhereNoFileCanBeMadeFails) {
    OfficeAutomation& office = sharedOffice();
    const OfficeRef serviceManager = office.createObject(kOfficeServiceManager);
    const OfficeRef document = loadPlainSource(office);
    const OfficeRef dispatcher =
        office.createInstance(serviceManager, QStringLiteral("com.sun.star.frame.DispatchHelper"));
    const OfficeRef frame = office.getFrame(office.getCurrentController(document));
    // A file stands where the output's folder should be.
    const QString output = plainSource() + QStringLiteral("/out.doc");

    // The output's folder would be plainSource() itself, which is a file, so SaveAs can make
    // nothing and fails with an automation error naming the command.
    const Failure failure = failureOf([&] {
        office.executeDispatch(dispatcher, frame, QStringLiteral(".uno:SaveAs"), QString(), 0,
                               {{QStringLiteral("URL"), fileUrl(output)},
                                {QStringLiteral("FilterName"), QStringLiteral("MS Word 97")}});
    });
    // Closed right after the call, so that the shared office keeps no open document for later
    // tests.
    office.close(document, true);

    EXPECT_EQ(failure.number(), FailureNumber::kAutomationError);
    EXPECT_EQ(text(failure.description()), "The office could not carry out .uno:SaveAs.");
}

// ---------------------------------------------------------------- load failures

struct LoadFailureCase {
    const char* name;
    QString fileName;
    // The source's bytes; null for the password-protected document the office makes.
    QByteArray bytes;
    // A piece that the failure's description must contain.
    const char* expected;
};

// Prints a case by its name instead of dumping its 4096 bytes.
void PrintTo(const LoadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

// An empty source never gets here: the fronts' checks refuse it before the office.
class LoadFailureTest : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailureTest, FailsAtLoadWithoutADialog) {
    const LoadFailureCase& row = GetParam();
    const QString source = sourcePath(row.fileName);
    LibreOfficeAutomation& office = sharedOffice();
    // A null byte array, unlike an empty one, selects the password-protected document made with
    // the Password property.
    if (row.bytes.isNull()) {
        makeDocument(office, source, QStringLiteral("secret"), kWriter,
                     {{QStringLiteral("Password"), QStringLiteral("larkspan")}});
    } else {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.bytes);
    }
    const OfficeRef desktop =
        office.createInstance(office.createObject(kOfficeServiceManager), kDesktop);

    const Failure failure = failureOf([&] {
        office.loadComponentFromURL(desktop, fileUrl(source), QStringLiteral("_blank"), 0,
                                    {{QStringLiteral("FilterName"), kWriter}});
    });

    // Either source fails at load with an automation error instead of a dialog, and the office
    // keeps running for the next test.
    EXPECT_EQ(failure.number(), FailureNumber::kAutomationError);
    EXPECT_THAT(text(failure.description()), HasSubstr(row.expected));
    EXPECT_TRUE(office.isOfficeRunning());
}

QByteArray randomBytes() {
    // A fixed seed gives the same 4096 bytes in every run.
    QRandomGenerator generator(4711);
    QByteArray bytes(4096, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, LoadFailureTest,
    ::testing::Values(LoadFailureCase{"random_bytes", QStringLiteral("corrupt.odt"), randomBytes(),
                                      "could not load"},
                      LoadFailureCase{"password_protected", QStringLiteral("password.odt"),
                                      QByteArray(), "password.odt is password-protected"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- objects

class ForeignObject : public OfficeObject {};

struct InvalidCallCase {
    const char* name;
    std::function<void(OfficeAutomation&)> call;
    int number;
};

class InvalidCallTest : public ::testing::TestWithParam<InvalidCallCase> {};

TEST_P(InvalidCallTest, FailsWithoutStartingAnOffice) {
    // A fresh object with no office: each invalid call must fail with its own number, and none may
    // start an office.
    LibreOfficeAutomation office;

    const Failure failure = failureOf([&] { GetParam().call(office); });

    EXPECT_EQ(failure.number(), GetParam().number) << text(failure.description());
    EXPECT_FALSE(office.isOfficeRunning());
}

const OfficeRef kForeign = std::make_shared<ForeignObject>();

// An unknown program name cannot be created, and a null or foreign object handed to any call fails
// as an unset object variable.
INSTANTIATE_TEST_SUITE_P(
    Objects, InvalidCallTest,
    ::testing::Values(
        InvalidCallCase{
            "unknown_program",
            [](OfficeAutomation& o) { o.createObject(QStringLiteral("Excel.Application")); },
            FailureNumber::kCannotCreateObject},
        InvalidCallCase{"createInstance_on_nothing",
                        [](OfficeAutomation& o) { o.createInstance(nullptr, kDesktop); },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"createInstance_on_a_foreign_object",
                        [](OfficeAutomation& o) { o.createInstance(kForeign, kDesktop); },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"load_on_nothing",
                        [](OfficeAutomation& o) {
                            o.loadComponentFromURL(nullptr, QStringLiteral("file:///a.odt"),
                                                   QStringLiteral("_blank"), 0, {});
                        },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"controller_of_a_foreign_object",
                        [](OfficeAutomation& o) { o.getCurrentController(kForeign); },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"frame_of_nothing", [](OfficeAutomation& o) { o.getFrame(nullptr); },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"dispatch_on_nothing",
                        [](OfficeAutomation& o) {
                            o.executeDispatch(nullptr, kForeign, QStringLiteral(".uno:SaveAs"),
                                              QString(), 0, {});
                        },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"close_nothing", [](OfficeAutomation& o) { o.close(nullptr, true); },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"struct_from_a_foreign_object",
                        [](OfficeAutomation& o) {
                            o.getStruct(kForeign,
                                        QStringLiteral("com.sun.star.beans.PropertyValue"));
                        },
                        FailureNumber::kObjectVariableNotSet},
        InvalidCallCase{"quit_nothing", [](OfficeAutomation& o) { o.quit(nullptr); },
                        FailureNumber::kObjectVariableNotSet}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StructTest, OnlyPropertyValueIsKnown) {
    OfficeAutomation& office = sharedOffice();
    const OfficeRef serviceManager = office.createObject(kOfficeServiceManager);

    // The only struct known comes back with an empty name and an invalid value; any other struct
    // name is an automation error.
    const PropertyValue value =
        office.getStruct(serviceManager, QStringLiteral("com.sun.star.beans.PropertyValue"));
    EXPECT_TRUE(value.name.isEmpty());
    EXPECT_FALSE(value.value.isValid());

    EXPECT_EQ(failureOf([&] {
                  office.getStruct(serviceManager, QStringLiteral("com.sun.star.awt.Point"));
              }).number(),
              FailureNumber::kAutomationError);
}

// ---------------------------------------------------------------- office process

TEST(OfficeRecoveryTest, AnOfficeKilledBetweenFilesIsReplacedAtTheNextCreateObject) {
    LibreOfficeAutomation& office = sharedOffice();
    expectConversionWorks(office);
    const qint64 killed = office.officeProcessId();
    ASSERT_NE(killed, 0);

    killChild(killed);

    // The next createObject finds the office dead and starts another, which gets a new, non-zero
    // process id.
    office.createObject(kOfficeServiceManager);
    EXPECT_NE(office.officeProcessId(), killed);
    EXPECT_NE(office.officeProcessId(), 0);
    expectConversionWorks(office);
}

TEST(OfficeRecoveryTest, AnOfficeKilledDuringACallFailsThatCallOnly) {
    LibreOfficeAutomation& office = sharedOffice();
    const OfficeRef desktop =
        office.createInstance(office.createObject(kOfficeServiceManager), kDesktop);
    const qint64 killed = office.officeProcessId();
    ResumeAtExit resume(killed);
    // Stopped, the office cannot finish the call before it is killed.
    stopProcess(killed);
    // The timer fires only once the event loop runs, and that happens while the load below waits,
    // so the office dies during that call.
    QTimer::singleShot(0, [killed] { ::kill(static_cast<pid_t>(killed), SIGKILL); });

    const Failure failure = failureOf([&] {
        office.loadComponentFromURL(desktop, fileUrl(plainSource()), QStringLiteral("_blank"), 0,
                                    {{QStringLiteral("FilterName"), kWriter}});
    });

    EXPECT_EQ(failure.number(), FailureNumber::kOfficeUnavailable);
    EXPECT_THAT(text(failure.description()), StartsWith("The office ended unexpectedly"));
    EXPECT_FALSE(office.isOfficeRunning());
    // The desktop belonged to the killed office, so a call on it fails the same way instead of
    // reaching a new office.
    EXPECT_EQ(failureOf([&] { office.createInstance(desktop, kDesktop); }).number(),
              FailureNumber::kOfficeUnavailable);
    // The next conversion starts a fresh office.
    expectConversionWorks(office);
    EXPECT_NE(office.officeProcessId(), killed);
}

TEST(OfficeRecoveryTest, AnOfficeThatDoesNotAnswerIsEndedAfterTheTimeLimit) {
    LibreOfficeAutomation& office = sharedOffice();
    const OfficeRef document = loadPlainSource(office);
    const qint64 hung = office.officeProcessId();
    ResumeAtExit resume(hung);
    const Failure failure = [&] {
        // The 3 s limit lives only inside the lambda, so the default is back before
        // expectConversionWorks runs.
        const ScopedLimit<std::chrono::milliseconds> limit(
            [&](std::chrono::milliseconds value) { office.setCallTimeLimit(value); }, 3s,
            OfficeLimits::kCallTimeLimit);
        stopProcess(hung);
        // The office is stopped, so the controller call waits out the limit; the failure says so,
        // and the process is ended with its /proc entry gone.
        return failureOf([&] { office.getCurrentController(document); });
    }();

    EXPECT_EQ(failure.number(), FailureNumber::kOfficeUnavailable);
    EXPECT_EQ(text(failure.description()),
              "The office did not answer within 3 seconds and was ended.");
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(hung)));
    EXPECT_FALSE(office.isOfficeRunning());
    expectConversionWorks(office);
}

TEST(OfficeRecoveryTest, AnOldOfficeIsReplacedOnceNoDocumentIsOpen) {
    LibreOfficeAutomation& office = sharedOffice();
    qint64 old = 0;
    {
        // With one document per office, the office is used up after one load, but it is replaced
        // only by a createObject made once no document is open.
        const ScopedLimit<int> limit([&](int value) { office.setDocumentsPerOffice(value); }, 1,
                                     OfficeLimits::kDocumentsPerOffice);
        const OfficeRef document = loadPlainSource(office);
        old = office.officeProcessId();

        office.createObject(kOfficeServiceManager);
        EXPECT_EQ(office.officeProcessId(), old) << "replaced while a document was open";

        office.close(document, true);
        // Now the document is closed, so this call ends the old office and starts a new one.
        office.createObject(kOfficeServiceManager);
    }
    EXPECT_NE(office.officeProcessId(), old);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(old)));
    expectConversionWorks(office);
}

// The pipe and the profile folder of a running office, from its command line.
struct OfficeTraces {
    QString pipe;
    QString profile;
};

// The pipe name runs up to ';' or a space after "pipe,name="; the profile is the file URL after
// -env:UserInstallation=, turned into a local path.
OfficeTraces tracesOf(qint64 pid) {
    const QString commandLine = commandLineOf(pid);
    static const QRegularExpression pipe(QStringLiteral("pipe,name=([^; ]+)"));
    static const QRegularExpression profile(QStringLiteral("-env:UserInstallation=(\\S+)"));
    return {pipe.match(commandLine).captured(1),
            QUrl(profile.match(commandLine).captured(1)).toLocalFile()};
}

TEST(OfficeEndTest, ShutdownAndTheDestructorLeaveNoOfficeAndNoProfile) {
    OfficeTraces first;
    OfficeTraces second;
    {
        // A private office, so that its shutdown and destruction touch no other test.
        LibreOfficeAutomation office;
        office.createObject(kOfficeServiceManager);
        first = tracesOf(office.officeProcessId());
        ASSERT_FALSE(first.pipe.isEmpty());
        ASSERT_TRUE(QFileInfo(first.profile).isDir()) << text(first.profile);

        // Shutdown ends the process, so none is left with its pipe name, and removes its profile
        // folder; a second call is harmless.
        office.shutdown();
        EXPECT_THAT(processesWithArgument(first.pipe), IsEmpty());
        EXPECT_FALSE(QFileInfo::exists(first.profile));
        EXPECT_FALSE(office.isOfficeRunning());
        office.shutdown();

        // After shutdown the object can start a new office, which gets a different pipe name;
        // leaving the block destroys it, and it must clean up in the same way.
        office.createObject(kOfficeServiceManager);
        second = tracesOf(office.officeProcessId());
        ASSERT_FALSE(second.pipe.isEmpty());
        EXPECT_NE(second.pipe, first.pipe);
    }
    EXPECT_THAT(processesWithArgument(second.pipe), IsEmpty());
    EXPECT_FALSE(QFileInfo::exists(second.profile));
}

// A new profile would make the office start twice and run its graphics
// self-tests, which then repeat at every start: most of the time a start takes.
TEST(OfficeStartTest, ANewProfileStartsTheOfficeOnceWithoutItsSelfTests) {
    OwnOffice office;
    ASSERT_TRUE(office.session);
    // Not ending with a restart request and having no GraphicsRenderTests.log in the new profile
    // show that the office started once and without self-tests.
    EXPECT_FALSE(office.process.endedAskingForRestart());
    const QString profile = tracesOf(office.process.processId()).profile;
    ASSERT_TRUE(QFileInfo(profile + QStringLiteral("/user")).isDir()) << text(profile);
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/user/GraphicsRenderTests.log")));
}

// The command line's route loads every document into one hidden frame.
TEST(HiddenConversionTest, EachDocumentReachesItsOwnOutputAndNoneStaysOpen) {
    // The corrupt source fails and writes no output, later sources still convert, the second
    // output carries none of the first's text, and no document stays open afterwards.
    OwnOffice office;
    ASSERT_TRUE(office.session);
    const QString first = sourcePath(QStringLiteral("hidden first.odt"));
    const QString second = sourcePath(QStringLiteral("hidden second.odt"));
    const QString corrupt = sourcePath(QStringLiteral("hidden corrupt.odt"));
    makeDocument(sharedOffice(), first, QStringLiteral("first marker"), kWriter);
    makeDocument(sharedOffice(), second, QStringLiteral("second marker"), kWriter);
    QFile broken(corrupt);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Bytes that form no zip package, so loading them fails.
    broken.write("no zip package");
    broken.close();
    const QString word = QStringLiteral("MS Word 97");
    auto convert = [&](const QString& source) {
        office.session->convertHidden(fileUrl(source), kWriter, fileUrl(source + ".doc"), word);
    };

    convert(first);
    EXPECT_THROW(convert(corrupt), Failure);
    convert(second);
    convert(first);

    EXPECT_THAT(text(catdocText(first + ".doc")), HasSubstr("first marker"));
    EXPECT_THAT(text(catdocText(second + ".doc")), HasSubstr("second marker"));
    EXPECT_THAT(text(catdocText(second + ".doc")), Not(HasSubstr("first marker")));
    EXPECT_FALSE(QFileInfo::exists(corrupt + ".doc"));
    EXPECT_FALSE(office.session->hasOpenDocuments());
}

// A text document whose only header is on a page style that no page uses.
QString writeUnusedHeaderDocument(const QString& path) {
    // A minimal ODF text package. content.xml holds the paragraph "bodyword", and styles.xml holds
    // a "Standard" page style and an "Unused" one whose header holds "unusedheaderword". The
    // manifest lists both files.
    const QByteArray namespaces =
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3")";
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )" + namespaces +
        "><office:body><office:text><text:p>bodyword</text:p>"
        "</office:text></office:body></office:document-content>";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )" + namespaces +
        R"(><office:automatic-styles><style:page-layout style:name="pm1"/></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>)"
        R"(<style:master-page style:name="Unused" style:page-layout-name="pm1"><style:header>)"
        R"(<text:p>unusedheaderword</text:p></style:header></style:master-page>)"
        "</office:master-styles></office:document-styles>";
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest )"
        R"(xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
        "</manifest:manifest>";
    EXPECT_TRUE(officetest::writeZipPackage(
        path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
               {QStringLiteral("content.xml"), content},
               {QStringLiteral("styles.xml"), styles},
               {QStringLiteral("META-INF/manifest.xml"), manifest}}));
    return path;
}

// The collector counts the headers of every page style when asked, whether it
// loads the document itself or is handed one loaded: an output's page styles
// are the format's making.
TEST(CollectorTest, EveryPageStyleCountsAnUnusedStylesHeaderOnBothOfItsRoutes) {
    // Path of the collector component, which loadContentCollector loads into the office's context.
    const QString component = qEnvironmentVariable("LARKSPAN_OFFICE_COMPONENT");
    ASSERT_FALSE(component.isEmpty());
    const QString source =
        writeUnusedHeaderDocument(sourcePath(QStringLiteral("unused header.odt")));
    OwnOffice office;
    ASSERT_TRUE(office.session);
    uno::UnoConnection& connection = office.session->connection();
    const uno::Reference<uno::css::task::XJob> collector =
        uno::loadContentCollector(connection.context, component);
    ASSERT_TRUE(collector.is());
    const QString filter = QStringLiteral("writer8");
    uno::css::beans::PropertyValue filterName;
    filterName.Name = "FilterName";
    filterName.Value <<= rtl::OUString("writer8");
    // In one route readBack loads the document itself; in the other the document is loaded without
    // a view and handed to summaryByCollector, so both ways into the collector are covered.
    const std::pair<const char*, std::function<ContentSummary(bool)>> routes[] = {
        {"loaded by the collector",
         [&](bool every) { return office.session->readBack(fileUrl(source), filter, every); }},
        {"handed to it loaded", [&](bool every) {
             const uno::DocumentCloser closer{
                 uno::loadWithoutView(connection.context, uno::kTextDocumentService,
                                      fileUrl(source), {filterName}, *connection.handler)};
             return uno::summaryByCollector(collector, closer.document, false, every, {});
         }}};
    // Sorted, so that only the set of words matters and not the order they were collected in.
    const auto wordsOf = [](const ContentSummary& summary) {
        QStringList words = summary.words;
        words.sort();
        return text(words.join(u' '));
    };
    for (const auto& [name, summaryOf] : routes) {
        SCOPED_TRACE(name);
        // Without every, only the body's word; with every, the unused page style's header word as
        // well.
        EXPECT_EQ(wordsOf(summaryOf(false)), "bodyword");
        EXPECT_EQ(wordsOf(summaryOf(true)), "bodyword unusedheaderword");
    }
}

// The front decides when a worn-out office goes; the engine ends it and starts
// a fresh one on the same profile.
TEST(OfficeEngineTest, AWornOutOfficeIsEndedAndAFreshOneConverts) {
    OfficeEngine office;
    // With two documents per office, the office is worn out before the third conversion and is
    // ended and replaced: offices[0] equals offices[1], offices[2] differs, and the old process is
    // gone.
    office.setDocumentsPerOffice(2);
    std::vector<qint64> offices;
    for (int i = 0; i < 3; ++i) {
        // Ending and starting do not block; each is polled through waitForNews until the engine
        // leaves that state.
        if (office.isWornOut()) {
            office.beginEnd();
            while (office.isEnding()) office.waitForNews();
        }
        if (office.isIdle()) office.start();
        while (office.isStarting()) office.waitForNews();
        ASSERT_TRUE(office.isReady()) << text(office.startFailure());
        offices.push_back(office.officeProcessId());
        const QString target = sourcePath(QStringLiteral("replaced %1.doc").arg(i));
        office.beginConversion(plainSource(), target, kWriter, QStringLiteral("MS Word 97"));
        // The loop polls until waitForNews answers an outcome, that is, until the conversion has
        // finished.
        std::optional<OfficeOutcome> outcome;
        while (!outcome) outcome = office.waitForNews();
        ASSERT_FALSE(outcome->failure) << text(outcome->failure->description());
        EXPECT_TRUE(isWord97File(target));
    }
    EXPECT_EQ(offices[0], offices[1]);
    EXPECT_NE(offices[1], offices[2]);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(offices[1])));
}

// A second conversion given while the first runs starts as soon as it ends, on
// the same office, unless it was taken back first.
TEST(OfficeEngineTest, AWaitingConversionFollowsTheFirstUnlessTakenBack) {
    OfficeEngine office;
    office.start();
    while (office.isStarting()) office.waitForNews();
    ASSERT_TRUE(office.isReady()) << text(office.startFailure());
    const qint64 pid = office.officeProcessId();
    const QString word = QStringLiteral("MS Word 97");
    const QString first = sourcePath(QStringLiteral("waiting first.doc"));
    const QString taken = sourcePath(QStringLiteral("waiting taken back.doc"));
    const QString second = sourcePath(QStringLiteral("waiting second.doc"));
    {
        // Stopped, the office cannot end the first before the second is taken back.
        ResumeAtExit resume(pid);
        stopProcess(pid);
        office.beginConversion(plainSource(), first, kWriter, word);
        // One conversion may wait behind the running one. Taking a second one makes
        // canTakeFollowUp false, withdrawing frees the place once, and a further withdraw finds
        // nothing.
        ASSERT_TRUE(office.canTakeFollowUp());
        office.beginConversion(plainSource(), taken, kWriter, word);
        EXPECT_FALSE(office.canTakeFollowUp());
        EXPECT_TRUE(office.withdrawFollowUp());
        EXPECT_FALSE(office.withdrawFollowUp());
        ASSERT_TRUE(office.canTakeFollowUp());
        office.beginConversion(plainSource(), second, kWriter, word);
    }
    // Two outcomes, both from the same process. After the first, the follow-up runs and the engine
    // is still busy; after the second it is not, and the withdrawn target was never written.
    for (int i = 0; i < 2; ++i) {
        std::optional<OfficeOutcome> outcome;
        while (!outcome) outcome = office.waitForNews();
        ASSERT_FALSE(outcome->failure) << text(outcome->failure->description());
        EXPECT_EQ(outcome->officeProcessId, pid);
        EXPECT_EQ(office.isBusy(), i == 0);
    }
    EXPECT_TRUE(office.isReady());
    EXPECT_TRUE(isWord97File(first));
    EXPECT_TRUE(isWord97File(second));
    EXPECT_FALSE(QFileInfo::exists(taken));
}

// An office that hangs drops the conversion waiting behind its call with it.
TEST(OfficeEngineTest, AHungOfficeDropsTheWaitingConversion) {
    OfficeEngine office;
    // With a 2 s limit the stopped office is ended. The single outcome reports a failure and an
    // ended office, the engine is idle with no more news, and the waiting conversion is dropped
    // unwritten.
    office.setCallTimeLimit(2s);
    office.start();
    while (office.isStarting()) office.waitForNews();
    ASSERT_TRUE(office.isReady()) << text(office.startFailure());
    const qint64 hung = office.officeProcessId();
    ResumeAtExit resume(hung);
    stopProcess(hung);
    const QString first = sourcePath(QStringLiteral("hung first.doc"));
    const QString waiting = sourcePath(QStringLiteral("hung waiting.doc"));
    office.beginConversion(plainSource(), first, kWriter, QStringLiteral("MS Word 97"));
    office.beginConversion(plainSource(), waiting, kWriter, QStringLiteral("MS Word 97"));

    std::optional<OfficeOutcome> outcome;
    while (!outcome) outcome = office.waitForNews();

    ASSERT_TRUE(outcome->failure);
    EXPECT_TRUE(outcome->officeEnded);
    EXPECT_TRUE(office.isIdle());
    EXPECT_FALSE(office.hasNews());
    EXPECT_FALSE(QFileInfo::exists(waiting));
}

// A killed office's follow-up never runs, even when the work it waited for goes
// on past the kill and ends afterwards.
TEST(OfficeEngineTest, AKilledOfficesFollowUpNeverRuns) {
    OfficeEngine office;
    office.start();
    while (office.isStarting()) office.waitForNews();
    ASSERT_TRUE(office.isReady()) << text(office.startFailure());
    // Shared pointers keep the promise and the flag alive for the calls, which run off the test
    // thread; the first call blocks on the future until set_value.
    auto release = std::make_shared<std::promise<void>>();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    office.begin([released = release->get_future().share()](UnoSession&) { released.wait(); },
                 false);
    ASSERT_TRUE(office.canTakeFollowUp());
    office.giveFollowUp([ran](UnoSession&) { *ran = true; }, false);

    // The kill comes while the first call blocks; releasing it afterwards lets that call end, but
    // the follow-up must not start. waitForAllCalls gives the calls up to 30 s before the flag is
    // read.
    office.kill();
    release->set_value();

    ASSERT_TRUE(OfficeCall::waitForAllCalls(QDeadlineTimer(30s)));
    EXPECT_FALSE(*ran);
}

// ---------------------------------------------------------------- hostile sources

constexpr qint64 kMiB = qint64(1) << 20;
const QByteArray kTextType = "application/vnd.oasis.opendocument.text";
const QByteArray kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

// A megabyte-sized document whose content.xml holds a gibibyte of spaces.
QString zipBomb() {
    // Made on first use and reused by every test that needs it.
    static const QString path = [] {
        const QString p = sourcePath(QStringLiteral("zip bomb.odt"));
        officetest::writePackage(p, kTextType, officetest::textBody("bomb"), qint64(1) << 30);
        return p;
    }();
    return path;
}

struct MemoryCase {
    const char* name;
    // 0: the engine's default.
    qint64 limit;
};

class MemoryLimitTest : public ::testing::TestWithParam<MemoryCase> {};

// Past its memory limit the office is ended like a hung one: that file fails
// saying so, and a fresh office converts the next.
TEST_P(MemoryLimitTest, AZipBombEndsTheOfficeAndTheNextFileConverts) {
    OfficeEngine office;
    // A zero limit leaves the engine's default in place and only supplies the number for the
    // message.
    const qint64 limit = GetParam().limit ? GetParam().limit : OfficeLimits::kMemoryLimitBytes;
    if (GetParam().limit) office.setMemoryLimit(limit);
    // Starts the office when idle and polls until it is ready or its start has failed.
    auto ready = [&] {
        if (office.isIdle()) office.start();
        while (office.isStarting()) office.waitForNews();
        return office.isReady();
    };
    auto convert = [&](const QString& source, const QString& target) {
        office.beginConversion(source, target, kWriter, QStringLiteral("MS Word 97"));
        std::optional<OfficeOutcome> outcome;
        while (!outcome) outcome = office.waitForNews();
        return *outcome;
    };
    ASSERT_TRUE(ready()) << text(office.startFailure());
    const qint64 bombed = office.officeProcessId();
    const QString bomb = zipBomb();
    QElapsedTimer clock;
    clock.start();

    const OfficeOutcome outcome = convert(bomb, sourcePath(QStringLiteral("bomb.doc")));

    // Prints the document's size in KiB (>> 10), the seconds until the office was ended and the
    // limit in MiB, as figures outside the checks.
    std::printf(
        "[ figures  ] %s: a %lld KiB document; the office was ended after %.1f s at "
        "%lld MiB\n",
        GetParam().name, static_cast<long long>(QFileInfo(bomb).size() >> 10),
        static_cast<double>(clock.elapsed()) / 1000.0, static_cast<long long>(limit / kMiB));
    ASSERT_TRUE(outcome.failure);
    // The description gives the limit in MiB: a limit of 512 * kMiB gives "512 MiB".
    EXPECT_EQ(text(outcome.failure->description()),
              text(QStringLiteral("The office used more than %1 MiB of memory and was ended.")
                       .arg(limit / kMiB)));
    EXPECT_TRUE(outcome.officeEnded);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(bombed)));
    // The second ready() starts a fresh office, with a new process id, which converts the plain
    // source.
    ASSERT_TRUE(ready()) << text(office.startFailure());
    EXPECT_NE(office.officeProcessId(), bombed);
    const QString next = sourcePath(QStringLiteral("after the bomb.doc"));
    EXPECT_FALSE(convert(plainSource(), next).failure);
    EXPECT_TRUE(isWord97File(next));
}

INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimitTest,
                         ::testing::Values(MemoryCase{"lowered_limit", 512 * kMiB},
                                           MemoryCase{"default_limit", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryLimitWindowTest, TheWindowRouteEndsTheOfficeAtItsLimitToo) {
    LibreOfficeAutomation office;
    // The same limit on the window route: the load fails with the office reported unavailable, and
    // the next conversion starts the office anew.
    office.setMemoryLimit(512 * kMiB);
    const OfficeRef desktop =
        office.createInstance(office.createObject(kOfficeServiceManager), kDesktop);

    const Failure failure = failureOf([&] {
        office.loadComponentFromURL(desktop, fileUrl(zipBomb()), QStringLiteral("_blank"), 0,
                                    {{QStringLiteral("FilterName"), kWriter}});
    });

    EXPECT_EQ(failure.number(), FailureNumber::kOfficeUnavailable);
    EXPECT_EQ(text(failure.description()),
              "The office used more than 512 MiB of memory and was ended.");
    EXPECT_FALSE(office.isOfficeRunning());
    expectConversionWorks(office);
}

// A spreadsheet named .odt would be saved as a Word file: the check both fronts
// make before the office refuses a whole package of that kind, while the same
// package as a text document is what the office converts.
TEST(ForeignPackageTest, ASpreadsheetNamedOdtIsRefusedAndItsTextTwinConverts) {
    const QString source = sourcePath(QStringLiteral("figures.odt"));
    officetest::writePackage(source, kSpreadsheetType, officetest::spreadsheetBody("42"));
    // CheckSource reads the package type and refuses a spreadsheet named .odt, naming both the
    // path and the media type.
    EXPECT_EQ(text(failureOf([&] { CheckSource(source); }).description()),
              text(QStringLiteral("The document %1 is no Writer text document: it is a spreadsheet "
                                  "(application/vnd.oasis.opendocument.spreadsheet).")
                       .arg(source)));

    LibreOfficeAutomation& window = sharedOffice();
    // The same package as a text document is what the office converts.
    const QString text = sourcePath(QStringLiteral("words.odt"));
    officetest::writePackage(text, kTextType, officetest::textBody("package marker"));
    const QString output = sourcePath(QStringLiteral("words.doc"));
    convertLikeTheWindow(window, text, kWriter, output);
    // The local QString text hides the function text(), so the output's text is converted with
    // toStdString here.
    EXPECT_THAT(catdocText(output).toStdString(), HasSubstr("package marker"));
}

// Waits for any process to end, ours or not.
bool endsWithin(qint64 pid, std::chrono::milliseconds limit) {
    // pidfd_open lets poll wait for a process that is not this one's child; the descriptor becomes
    // readable when the process ends. Any failure to open counts as ended.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0) return true;  // already gone
    pollfd waiting{descriptor, POLLIN, 0};
    // One ready descriptor means the process ended within the limit; 0 means the time ran out.
    const bool ended = ::poll(&waiting, 1, static_cast<int>(limit.count())) == 1;
    ::close(descriptor);
    return ended;
}

TEST(OfficeEndTest, TheOfficeDiesWithAKilledLarkspanWhoseLeftoversTheNextOneRemoves) {
    QProcess larkspan;
    // In "office" mode the helper starts an office and writes that office's process id as its
    // first line.
    larkspan.start(QStringLiteral(LARKSPAN_OFFICE_TEST_HELPER), {QStringLiteral("office")});
    ASSERT_TRUE(larkspan.waitForReadyRead(60000)) << larkspan.readAllStandardError().toStdString();
    const qint64 pid = larkspan.readLine().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    const OfficeTraces traces = tracesOf(pid);
    // The office's pipe file, built from the user id and the pipe name.
    const QString pipeFile = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(traces.pipe);
    ASSERT_TRUE(QFileInfo(traces.profile).isDir());
    ASSERT_TRUE(QFileInfo::exists(pipeFile));

    larkspan.kill();
    larkspan.waitForFinished();

    // Generous: the signal is already on its way when Larkspan's end is reported.
    EXPECT_TRUE(endsWithin(pid, 30s));
    // The killed run could not remove its profile. The next object that starts an office must
    // remove it, along with the pipe file.
    EXPECT_TRUE(QFileInfo(traces.profile).isDir());
    LibreOfficeAutomation next;
    next.createObject(kOfficeServiceManager);
    EXPECT_FALSE(QFileInfo::exists(traces.profile)) << "an abandoned profile was kept";
    EXPECT_FALSE(QFileInfo::exists(pipeFile)) << "an abandoned pipe was kept";
}

// The hidden files an office run can leave in a folder: our temporaries, the
// office's lock files and its own temporaries.
QStringList leftoversIn(const QString& folder) {
    // Hidden is included because QDir leaves out names starting with '.' unless asked for them.
    return QDir(folder).entryList({QStringLiteral(".~*"), QStringLiteral("lu*.tmp")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// A window route killed in the middle of a save leaves its temporary (and
// whatever its dying office wrote) for the next start to remove.
TEST(OfficeEndTest, AKilledWindowRouteLeavesNoTemporaryAfterTheNextStart) {
    const QString source = plainSource();  // made by the shared office, outside this cache
    QTemporaryDir cache;
    QTemporaryDir out;
    // A private cache folder keeps this run's journal of temporaries apart from any other.
    ScopedEnvironment cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QProcess larkspan;
    larkspan.start(QStringLiteral(LARKSPAN_OFFICE_TEST_HELPER),
                   {QStringLiteral("convert"), source, out.path(), QStringLiteral("50")});
    QByteArray said;
    // Reading on until "saving 2" puts the kill after the first file and during the second save.
    while (!said.contains("saving 2") && larkspan.waitForReadyRead(60000))
        said += larkspan.readAllStandardOutput();
    ASSERT_TRUE(said.contains("saving 2")) << said.toStdString();
    // The offices this helper started carry its process id in their pipe name argument.
    const QList<qint64> offices =
        processesWithArgument(QStringLiteral("name=larkspan-%1-").arg(larkspan.processId()));
    larkspan.kill();
    larkspan.waitForFinished();
    for (const qint64 office : offices) EXPECT_TRUE(endsWithin(office, 30s));
    const QString journals = cache.path() + QStringLiteral("/larkspan");
    // Exactly one journal of temporaries remains from the killed run.
    ASSERT_EQ(QDir(journals).entryList({QStringLiteral("temporaries-*.list")}).size(), 1)
        << "the killed run listed no temporary";

    QProcess next;
    next.start(QStringLiteral(LARKSPAN_OFFICE_TEST_HELPER), {QStringLiteral("office")});
    ASSERT_TRUE(next.waitForReadyRead(60000)) << next.readAllStandardError().toStdString();
    // The helper is expected to finish once its input is closed, by which time its start has
    // removed the leftovers.
    next.closeWriteChannel();
    EXPECT_TRUE(next.waitForFinished(60000));

    // No temporary or office leftover may remain in the output folder, the finished 1.doc must
    // stay intact, and no journal may be left.
    EXPECT_THAT(leftoversIn(out.path()), IsEmpty());
    EXPECT_TRUE(isWord97File(out.filePath(QStringLiteral("1.doc"))));
    EXPECT_THAT(QDir(journals).entryList({QStringLiteral("temporaries-*")}), IsEmpty());
}

struct ProgramCase {
    const char* name;
    // The program to start, made in the folder when it is a script.
    std::function<QByteArray(const QString& folder)> program;
    // Empty when the office starts.
    const char* failure;
    // Most cases use the default call time limit; the hanging one sets 2 s.
    std::chrono::milliseconds timeLimit = OfficeLimits::kCallTimeLimit;
};

QByteArray script(const QString& folder, const QByteArray& body) {
    // Writes office.sh with a shell line first and makes it executable by its owner; the answer is
    // empty when the file cannot be written.
    const QString path = folder + QStringLiteral("/office.sh");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("#!/bin/sh\n" + body);
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path.toLocal8Bit();
}

class OfficeProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(OfficeProgramTest, CreatingTheServiceManagerStartsTheNamedProgram) {
    QTemporaryDir folder;
    // LARKSPAN_SOFFICE names the program the office is started from.
    ScopedEnvironment program("LARKSPAN_SOFFICE", GetParam().program(folder.path()));
    LibreOfficeAutomation office;
    office.setCallTimeLimit(GetParam().timeLimit);

    // An empty expected failure means that the office must start.
    if (*GetParam().failure == 0) {
        office.createObject(kOfficeServiceManager);
        EXPECT_TRUE(office.isOfficeRunning());
        return;
    }
    const Failure failure = failureOf([&] { office.createObject(kOfficeServiceManager); });
    EXPECT_EQ(failure.number(), FailureNumber::kCannotCreateObject);
    EXPECT_THAT(text(failure.description()), HasSubstr(GetParam().failure));
    EXPECT_FALSE(office.isOfficeRunning());
}

// A missing program and one that ends at once fail with their reason, and one that never answers
// is ended at the 2 s limit. A program that asks again and again to be restarted fails with its
// exit code. One that asks only once, marked by a $0.started file, is started again and runs the
// real office.
INSTANTIATE_TEST_SUITE_P(
    Programs, OfficeProgramTest,
    ::testing::Values(
        ProgramCase{"no_such_file",
                    [](const QString&) { return QByteArray("/nonexistent/soffice"); },
                    "/nonexistent/soffice named by LARKSPAN_SOFFICE does not exist"},
        ProgramCase{"program_that_ends_at_once",
                    [](const QString&) { return QByteArray("/bin/false"); },
                    "ended with exit code 1"},
        ProgramCase{"office_that_never_answers",
                    [](const QString& folder) { return script(folder, "exec sleep 600\n"); },
                    "The office did not answer within 2 seconds and was ended.", 2s},
        ProgramCase{"office_always_asking_to_be_started_again",
                    [](const QString& folder) { return script(folder, "exit 81\n"); },
                    "ended with exit code 81"},
        ProgramCase{"office_asking_once_to_be_started_again",
                    [](const QString& folder) {
                        // The first run creates the marker and exits with 81; the second finds the
                        // marker and execs soffice.bin with the same arguments.
                        return script(
                            folder,
                            "[ -e \"$0.started\" ] || { touch \"$0.started\"; exit 81; }\n"
                            "exec " LARKSPAN_LIBREOFFICE_PROGRAM_DIR "/soffice.bin \"$@\"\n");
                    },
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
