/*
 * Builds the English messages the office conversion shows: each function fills a fixed sentence
 * with its arguments and returns it. ReshapedTexts turns a ReshapeCounts into one sentence per
 * kind of change through addCounted, which picks the singular or numbered plural form. Durations
 * are shown as seconds through secondsText, and byte sizes as whole MiB by shifting right 20 bits.
 * NoSpaceLeftText asks MountPointOf for the folder's file system so that the message can name it.
 */
#include "OfficeTexts.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "platform/Paths.h"

namespace larkspan {
// Strips the source locations that office messages carry, then trims. For example "Load failed at
// sw/source/x.cxx:42" becomes "Load failed".
QString WithoutSourceLocations(const QString& message) {
    // The leading \s+ takes the space before "at" too, so no double space is left where a location
    // is removed mid-sentence; only the listed C and C++ extensions count as a location.
    static const QRegularExpression location(
        QStringLiteral("\\s+at \\S+\\.(?:cxx|hxx|cpp|hpp|c|h):\\d+"));
    // The copy is needed because remove changes the string it is called on, and message is const.
    return QString(message).remove(location).trimmed();
}

namespace {

// The sentence for one, or the one for `count` with its number; none for none.
void addCounted(QStringList& texts, int count, const char* one, const char* many) {
    // A count of zero or less adds nothing; for more than one, %1 in the plural text takes the
    // count, so 3 gives "3 lists that start again kept their numbers".
    if (count == 1)
        texts << QString::fromUtf8(one);
    else if (count > 1)
        texts << QString::fromUtf8(many).arg(count);
}

}  // namespace

// Sentences come out in the order of the calls below, so that order is the order the user reads;
// an empty list means nothing was reshaped.
QStringList ReshapedTexts(const ReshapeCounts& reshaped) {
    QStringList texts;
    // Split tables have no singular or plural form: each gets its own sentence, e.g. columns 12
    // and pieces 3 give "1 table of 12 columns split into 3 tables".
    for (const ReshapeCounts::SplitTable& table : reshaped.splitTables)
        texts << QStringLiteral("1 table of %1 columns split into %2 tables")
                     .arg(table.columns)
                     .arg(table.pieces);
    addCounted(texts, reshaped.openedFrames,
               "1 frame holding a frame opened so that what it holds arrives",
               "%1 frames holding frames opened so that what they hold arrives");
    addCounted(texts, reshaped.freedTables,
               "1 table in a frame taken out of its section so that it arrives",
               "%1 tables in frames taken out of their sections so that they arrive");
    addCounted(texts, reshaped.restartedLists, "1 list that starts again kept its numbers",
               "%1 lists that start again kept their numbers");
    // keptLineHeights is tested as a flag, so its sentence carries no number.
    if (reshaped.keptLineHeights)
        texts << QStringLiteral("line spacing fixed so that pages keep their length");
    addCounted(texts, reshaped.droppedBreaks,
               "1 page break in a table cell dropped, as the source's pages have none there",
               "%1 page breaks in table cells dropped, as the source's pages have none there");
    addCounted(texts, reshaped.indexLinksStyled, "1 link in a table of contents kept its look",
               "%1 links in tables of contents kept their look");
    addCounted(texts, reshaped.keptHeaderRules,
               "1 rule of a header or footer kept as a border of its paragraph",
               "%1 rules of headers and footers kept as borders of their paragraphs");
    addCounted(texts, reshaped.droppedTopSpaces,
               "1 paragraph at the top of a page set without space above, as in the source",
               "%1 paragraphs at the tops of pages set without space above, as in the source");
    addCounted(texts, reshaped.keptParagraphGaps,
               "1 paragraph kept its distance from the next, as the source's older line "
               "spacing sets it",
               "%1 paragraphs kept their distance from the next, as the source's older line "
               "spacing sets them");
    addCounted(texts, reshaped.hiddenPlaceholders,
               "1 placeholder kept off the printed page, as in the source",
               "%1 placeholders kept off the printed page, as in the source");
    addCounted(texts, reshaped.picturesSetApart,
               "1 picture in a frame set above the text of its paragraph, as in the source",
               "%1 pictures in frames set above the text of their paragraphs, as in the source");
    return texts;
}

namespace {

// Milliseconds become seconds as a decimal number: 1500 gives "1.5" and 30000 gives "30", with no
// trailing zeros.
QString secondsText(std::chrono::milliseconds duration) {
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

}  // namespace

QString NotAnsweredText(std::chrono::milliseconds limit) {
    return QStringLiteral("The office did not answer within %1 seconds and was ended.")
        .arg(secondsText(limit));
}

// With no document name the sentence says "a document" in its place, so it still reads whole.
QString QuietText(const QString& document, std::chrono::milliseconds limit) {
    return QStringLiteral("The office stopped making progress on %1 for %2 seconds and was ended.")
        .arg(document.isEmpty() ? QStringLiteral("a document") : document, secondsText(limit));
}

// The shift rounds down to whole MiB: 1610612736 bytes give 1536, and any limit under 1 MiB shows
// as 0.
QString MemoryLimitText(qint64 bytes) {
    return QStringLiteral("The office used more than %1 MiB of memory and was ended.")
        .arg(QString::number(bytes >> 20));
}

// The trim drops the trailing space when how is empty, leaving "The office ended unexpectedly.".
QString EndedUnexpectedlyText(const QString& how) {
    return QStringLiteral("The office ended unexpectedly. %1").arg(how).trimmed();
}

// A full stop is added only when seen lacks one, so "it crashed." is not followed by a second
// stop.
QString EndedWhileWorkingText(const QString& seen) {
    return QStringLiteral("The office ended unexpectedly: %1%2")
        .arg(seen, seen.endsWith(u'.') ? QString() : QStringLiteral("."));
}

QString ObjectOfEndedOfficeText() {
    return QStringLiteral("The office that made this object has ended.");
}

QString UnknownErrorText() {
    return QStringLiteral("Unknown error.");
}

QString ProgramNotFoundText() {
    return QStringLiteral(
        "No office program was found: install LibreOffice or name its soffice.bin in "
        "LARKSPAN_SOFFICE.");
}

QString NamedProgramMissingText(const QString& program) {
    return QStringLiteral("The office program %1 named by LARKSPAN_SOFFICE does not exist.")
        .arg(program);
}

QString ProgramNotStartedText(const QString& program, const QString& why) {
    return QStringLiteral("The office program %1 could not be started: %2").arg(program, why);
}

QString ProgramCrashedText(const QString& program) {
    return QStringLiteral("The office program %1 crashed.").arg(program);
}

QString ProgramExitCodeText(const QString& program, int code) {
    return QStringLiteral("The office program %1 ended with exit code %2.").arg(program).arg(code);
}

QString ProfileFolderNotMadeText(const QString& folder) {
    return QStringLiteral("The office profile folder %1 could not be made.").arg(folder);
}

QString UnoNotStartedText(const QString& why) {
    return QStringLiteral("UNO could not be started: ") + why;
}

QString NotReachedText(const QString& pipe) {
    return QStringLiteral("The office could not be reached on pipe %1.").arg(pipe);
}

// The CRLF pairs put a blank line around the reason; failed and total fill the last sentence, e.g.
// 2 and 10 give "2 of 10 files could not be converted.".
QString RunStoppedText(const QString& why, int failed, int total) {
    return QStringLiteral(
               "The run stopped: the office cannot be started.\r\n\r\n%1\r\n\r\n%2 of %3 "
               "files could not be converted.")
        .arg(why)
        .arg(failed)
        .arg(total);
}

QString NoReasonGivenText() {
    return QStringLiteral("The office gave no reason.");
}

QString NoOfficeStartedText(const QString& why) {
    return QStringLiteral("No office could be started: %1").arg(why);
}

QString OfficesBusyText() {
    return QStringLiteral("Every office is busy and the queue is full.");
}

QString NoServiceText(const QString& service) {
    return QStringLiteral("The office has no service %1.").arg(service);
}

QString NoStructureTypeText(const QString& type) {
    return QStringLiteral("The office has no structure type %1.").arg(type);
}

QString NoControllerText() {
    return QStringLiteral("The document has no controller: it has no view.");
}

QString NoFrameText() {
    return QStringLiteral("The controller is in no frame.");
}

QString NotCarriedOutText(const QString& command) {
    return QStringLiteral("The office could not carry out %1.").arg(command);
}

QString NotLoadedText(const QString& document) {
    return QStringLiteral("The office could not load %1.").arg(document);
}

QString PasswordProtectedText(const QString& document) {
    return QStringLiteral("The document %1 is password-protected.").arg(document);
}

// The limit is shown in whole MiB, rounded down like MemoryLimitText.
QString HiddenBodyTooLargeText(const QString& document, qint64 limit) {
    return QStringLiteral(
               "The text of %1 lies only in hidden sections, which the office cannot store as "
               "they stand; Larkspan gives such a document the paragraph it needs only up to "
               "%2 MiB, and this one is larger.")
        .arg(document, QString::number(limit >> 20));
}

QString DuplicateEntryText(const QString& document) {
    return QStringLiteral(
               "The package %1 holds two parts of the same name; which of them would be read "
               "cannot be told, so it is not converted.")
        .arg(document);
}

// Lowercase and with no full stop, so that it can be set into a longer sentence.
QString NoSpaceLeftText(const QString& folder) {
    const QString mountPoint = MountPointOf(folder);
    // When the mount point is unknown, or is the folder itself, naming it adds nothing, so the
    // short form is used.
    if (mountPoint.isEmpty() || mountPoint == folder)
        return QStringLiteral("no space left on the device holding %1").arg(folder);
    // For example /home/u/out on a file system mounted at /home gives "no space left on the device
    // holding /home/u/out (the file system mounted at /home)".
    return QStringLiteral("no space left on the device holding %1 (the file system mounted at %2)")
        .arg(folder, mountPoint);
}

// The code is written in lowercase hex with no padding, so 255 shows as "0xff".
QString ReportedErrorText(const QString& meaning, quint32 code) {
    return QStringLiteral("The office reported %1 (error code 0x%2).")
        .arg(meaning)
        .arg(code, 0, 16);
}

QString RefusedQuestionText(const QString& asked) {
    return QStringLiteral("The office asked %1 and was refused.").arg(asked);
}

QString BadFileNameText(const QString& path) {
    return QStringLiteral("Bad file name: the office cannot open %1").arg(path);
}

QString TypeMismatchText(const QString& type, const QString& property) {
    return QStringLiteral("Type mismatch: the office takes no %1 for %2.").arg(type, property);
}

QString DidNotWriteText(const QString& output) {
    return QStringLiteral("The office did not write %1").arg(output);
}

QString DidNotWriteDuringRunText(const QString& output) {
    return QStringLiteral("The office did not write %1 during this run").arg(output);
}

QString NotWrittenAsText(const QString& output, const QString& format) {
    return QStringLiteral("The office wrote %1, but not as a %2 document").arg(output, format);
}

QString ObjectNotSetText() {
    return QStringLiteral("Object variable or With block variable not set");
}

QString NotSupportedText() {
    return QStringLiteral("Object doesn't support this property or method");
}

QString CannotCreateObjectText(const QString& progId) {
    return QStringLiteral("ActiveX component can't create object: %1").arg(progId);
}

// The reason is passed as the object name, giving "ActiveX component can't create object: no
// application is set up to open Word documents (x)." for the type x.
QString NoWordApplicationText(const QString& documentType) {
    return CannotCreateObjectText(
        QStringLiteral("no application is set up to open Word documents (%1).").arg(documentType));
}

}  // namespace larkspan
