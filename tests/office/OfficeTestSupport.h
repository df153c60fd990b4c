#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <utility>
#include <vector>

#include "conversion/OfficeAutomation.h"
#include "conversion/office/LibreOfficeAutomation.h"

namespace larkspan::officetest {

// One office shared by the tests that do not end it on purpose: each start costs
// seconds. It is ended after the last test.
LibreOfficeAutomation& sharedOffice();
void endSharedOffice();

// Ends the shared office after the last test, while the application object
// still exists.
class SharedOfficeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { endSharedOffice(); }
};

// A folder that lives as long as the test program.
QString workFolder();

// Writes a flat Writer document holding `text` and has the office save it at
// `path` with the output filter and any further save arguments.
void makeDocument(OfficeAutomation& office, const QString& path, const QString& text,
                  const QString& filterName, const PropertyList& saveArguments = {});

// The window's route: load with the input filter, then ".uno:SaveAs" as Word 97
// through the dispatch helper, then close.
void convertLikeTheWindow(OfficeAutomation& office, const QString& source,
                          const QString& inputFilter, const QString& output);

// An OLE2 compound file with a WordDocument stream.
::testing::AssertionResult isWord97File(const QString& path);
// The text catdoc reads from a Word file.
QString catdocText(const QString& path);
// What the office shows of a file laid out, its fields computed: its text
// export, by an office of its own.
QString officeText(const QString& path);

// Processes whose command line contains `text`.
QList<qint64> processesWithArgument(const QString& text);
// The command line of a process, its arguments joined by spaces.
QString commandLineOf(qint64 pid);
// Kills a child process of this program and returns once it is dead.
void killChild(qint64 pid);

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();

private:
    const char* name_;
    bool wasSet_;
    QByteArray oldValue_;
};

}  // namespace larkspan::officetest

namespace larkspan::officetest {

// Writes a text document of the automatic styles and body given, and the
// office's settings (config:config-item elements).
void writeText(const QString& path, const QByteArray& automaticStyles, const QByteArray& body,
               const QByteArray& settings = {});
// Writes a text document whose body is `body`, with one automatic paragraph
// style "S" of the paragraph properties given (fo:break-after="page", ...) and
// text properties, and the office's settings (config:config-item elements).
void writeStyledText(const QString& path, const QByteArray& properties, const QByteArray& body,
                     const QByteArray& textProperties = {}, const QByteArray& settings = {});
// `count` paragraphs of that style "S", each of its own words.
QByteArray styledParagraphs(int count);

// Writes an OpenDocument package as an office would: `mimeType` first and
// stored, a manifest, and a content.xml whose body is `body` followed by
// `padding` spaces inside its last element (compressed: a gibibyte of spaces
// makes a file of about a megabyte).
void writePackage(const QString& path, const QByteArray& mimeType, const QByteArray& body,
                  qint64 padding = 0);

// The content.xml body of a text document with one paragraph, and of a
// spreadsheet with one cell.
QByteArray textBody(const QByteArray& paragraph);
QByteArray spreadsheetBody(const QByteArray& cell);

// Writes a zip package of stored entries, in the order given: for an
// OpenDocument file whose every part a test writes itself (its first entry
// should be "mimetype").
bool writeZipPackage(const QString& path,
                     const std::vector<std::pair<QString, QByteArray>>& entries);
// Writes a text document whose content.xml and styles.xml are the ones given.
bool writeTextPackage(const QString& path, const QByteArray& content, const QByteArray& styles);

}  // namespace larkspan::officetest
