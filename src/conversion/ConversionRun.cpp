#include "ConversionRun.h"

#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <array>
#include <memory>
#include <optional>

#include "FileChecks.h"
#include "OutputFile.h"
#include "OutputNames.h"
#include "PropertyValues.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/office/OfficeSourceUrl.h"
#include "conversion/office/OfficeTexts.h"
#include "filelist/FileList.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"
#include "platform/TextProgressBar.h"
#include "platform/WindowPointer.h"

namespace larkspan {

// One run of the start button: the entries as they stood when it began and what
// it holds across them.
class ConversionRun::Run {
public:
    Run(ConversionRun& owner, StepTrap& trap) : owner_(owner), c_(owner.c_), trap_(trap) {}

    // Step 108. Every listed source is reserved, so no output lands on one.
    void takeEntries() {
        entries_ = ListEntryTexts(c_.list);
        for (const QString& entry : std::as_const(entries_)) {
            claims_.reserve(entry);
            claims_.reserve(NormalizeBackslashes(entry));
        }
    }
    int count() const { return static_cast<int>(entries_.size()); }
    bool hasStopped() const { return !officeFailure_.isEmpty(); }

    void convertFile(int i);
    void finish();

private:
    std::optional<QString> announce(int i);
    std::unique_ptr<OutputFile> claimOutput(const QString& source);
    QString outputFor(const QString& source);
    bool reachOffice();
    bool loadAndSave(const QString& source, OutputFile& outputFile, bool& officeEnded);
    void loadSource(const QString& source, OutputFile& outputFile, bool& officeEnded);
    bool saveAs(const QString& source, OutputFile& outputFile, bool& officeEnded);
    void closeAndCommit(const QString& source, OutputFile& outputFile, const QDateTime& started,
                        bool saved);
    template <typename Call>
    void officeCall(bool& ended, Call call);

    ConversionRun& owner_;
    const Controls& c_;
    StepTrap& trap_;
    QStringList entries_;
    // Held across files; each is replaced only by a step that succeeds.
    OfficeRef serviceManager_, desktop_, document_, dispatcher_, frame_;
    std::array<PropertyValue, 2> properties_;
    OutputClaims claims_;
    int tried_ = 0;
    int failed_ = 0;
    int unreachableInARow_ = 0;
    // A file whose office was ended for making no progress after other
    // documents gets one more try on a fresh office.
    enum class FreshTry { kAllowed, kDue, kTaken } freshTry_ = FreshTry::kAllowed;
    QString officeFailure_;
    std::vector<LossyFile> lossy_;
    int reshaped_ = 0;
    QHash<QString, std::optional<FolderIdentity>> folders_;
};

// Steps 110 to 171 for entry i of the run.
void ConversionRun::Run::convertFile(int i) {
    ++tried_;
    // A failed step must never act on the previous file's document.
    document_.reset();
    dispatcher_.reset();
    frame_.reset();
    const QDateTime started = QDateTime::currentDateTime();
    const std::optional<QString> source = announce(i);
    // Without a source the office would be given an empty name.
    if (!source) {
        ++failed_;
        return;
    }
    const std::unique_ptr<OutputFile> outputFile = claimOutput(*source);
    // Without an output of its own, or an office, the office is not asked about this file.
    if (!outputFile || !reachOffice()) {
        ++failed_;
        return;
    }
    bool officeEnded = false;
    freshTry_ = FreshTry::kAllowed;
    bool saved = loadAndSave(*source, *outputFile, officeEnded);
    if (officeEnded && freshTry_ == FreshTry::kDue) {
        // Nothing of the first try was reported: the file starts again.
        freshTry_ = FreshTry::kTaken;
        officeEnded = false;
        document_.reset();
        dispatcher_.reset();
        frame_.reset();
        RemoveOfficeStoreFiles(outputFile->storeFiles());
        if (!reachOffice()) {
            ++failed_;
            return;
        }
        saved = loadAndSave(*source, *outputFile, officeEnded);
    }
    // An office ended on this file (it hung, crashed or grew too large) took the
    // file's document with it: its report is the file's only one.
    if (officeEnded) {
        ++failed_;
        return;
    }
    closeAndCommit(*source, *outputFile, started, saved);
}

// Steps 144 to 160; answers whether the save went through.
bool ConversionRun::Run::loadAndSave(const QString& source, OutputFile& outputFile,
                                     bool& officeEnded) {
    loadSource(source, outputFile, officeEnded);
    return !officeEnded && saveAs(source, outputFile, officeEnded);
}

// Steps 110 to 118: the entry's source, shown as the one under way.
std::optional<QString> ConversionRun::Run::announce(int i) {
    std::optional<QString> source;
    trap_.step(110, [&] {
        if (i < 1 || i > count())
            throw Failure(FailureNumber::kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
        source = entries_[i - 1];
    });
    trap_.step(112,
               [&] { c_.progressBar->setRealValue(static_cast<double>(i) / count() * 100.0); });
    trap_.step(114, [&] {
        c_.progressBar->setCaption(QStringLiteral("Processing: ") +
                                   ExtractFileName(source.value_or(QString())));
    });
    trap_.step(116, [&] { YieldToEventLoop(); });
    trap_.step(118, [&] {
        owner_.holdsHourglass_ = true;
        owner_.window_.setMousePointer(PointerShape::kHourglass);
    });
    return source;
}

// Steps 120 to 140: an output of the source's own; null when it has none.
std::unique_ptr<OutputFile> ConversionRun::Run::claimOutput(const QString& source) {
    QString output = outputFor(source);
    std::unique_ptr<OutputFile> outputFile;
    trap_.step(140, [&] {
        CheckOutputIsNotSource(source, output);
        output = claims_.claim(source, output);
        outputFile = std::make_unique<OutputFile>(output);
        // The folder as this run first saw it: one removed since is not made again.
        const QString folder = ExtractFolder(output);
        if (!folders_.contains(folder)) folders_.insert(folder, FolderIdentityOf(folder));
        outputFile->expectFolder(folders_.value(folder));
    });
    return outputFile;
}

// Steps 144 and 146.
void ConversionRun::Run::loadSource(const QString& source, OutputFile& outputFile,
                                    bool& officeEnded) {
    trap_.step(144, [&] {
        desktop_ = owner_.office_.createInstance(serviceManager_,
                                                 QStringLiteral("com.sun.star.frame.Desktop"));
    });
    trap_.step(146, [&] {
        CheckSource(source);
        if (const auto identity = IdentityOf(source)) outputFile.carryTimeOf(*identity);
        PropertyList loadProperties;
        if (const QString filter = WriterInputFilter(source); !filter.isEmpty())
            loadProperties.push_back({QStringLiteral("FilterName"), filter});
        officeCall(officeEnded, [&] {
            document_ = owner_.office_.loadComponentFromURL(
                desktop_, OfficeSourceUrl(source), QStringLiteral("_blank"), 0, loadProperties);
        });
    });
}

// Steps 148 to 160; answers whether the save went through.
bool ConversionRun::Run::saveAs(const QString& source, OutputFile& outputFile, bool& officeEnded) {
    trap_.step(148, [&] {
        dispatcher_ = owner_.office_.createInstance(
            serviceManager_, QStringLiteral("com.sun.star.frame.DispatchHelper"));
    });
    // Its answer is not kept: the frame's step asks again, so a failure at either
    // step is reported as that step's own.
    trap_.step(150, [&] { owner_.office_.getCurrentController(document_); });
    trap_.step(152, [&] {
        frame_ = owner_.office_.getFrame(owner_.office_.getCurrentController(document_));
    });
    trap_.step(154, [&] { YieldToEventLoop(); });
    trap_.step(156, [&] {
        properties_[0] = MakePropertyValue(owner_.office_, QStringLiteral("URL"),
                                           FileUrl(outputFile.temporary()));
    });
    trap_.step(158, [&] {
        properties_[1] = MakePropertyValue(owner_.office_, QStringLiteral("FilterName"),
                                           QStringLiteral("MS Word 97"));
    });
    outputFile.setWriter(owner_.office_.officeProcessId());
    bool saved = false;
    trap_.step(160, [&] {
        CheckOutputFolder(outputFile.output());
        outputFile.checkFolder();
        try {
            officeCall(officeEnded, [&] {
                owner_.office_.executeDispatch(
                    dispatcher_, frame_, QStringLiteral(".uno:SaveAs"), QString(), 0,
                    PropertyList(properties_.begin(), properties_.end()));
            });
        } catch (const Failure& failure) {
            throw ExplainedOfficeFailure(failure, source, outputFile.output(),
                                         outputFile.temporary());
        }
        saved = !officeEnded;
    });
    return saved;
}

// Steps 162 to 171, and what the file counts as.
void ConversionRun::Run::closeAndCommit(const QString& source, OutputFile& outputFile,
                                        const QDateTime& started, bool saved) {
    trap_.step(162, [&] { WaitSeconds(kSaveWaitSeconds, owner_.clock_); });
    trap_.step(164, [&] { YieldToEventLoop(); });
    trap_.step(166, [&] { YieldToEventLoop(); });
    trap_.step(168, [&] { owner_.office_.close(document_, true); });
    trap_.step(170, [&] { document_.reset(); });
    // A save that went through is put in place when its output checks out, even
    // when a later step failed: the file then counts as converted.
    std::vector<ContentLoss> losses;
    if (saved)
        trap_.step(171, [&] {
            const auto check = owner_.office_.outputContentCheck(source);
            outputFile.commit(started, [&](const QString& temporary) {
                if (check) losses = check(temporary);
            });
        });
    // The office has returned and holds nothing else: its store files can go.
    RemoveOfficeStoreFiles(outputFile.storeFiles());
    if (!outputFile.isCommitted()) {
        ++failed_;
        return;
    }
    if (!losses.empty()) lossy_.push_back({ExtractFileName(source), LossesBrief(losses)});
    if (!owner_.office_.lastReshaped().isEmpty()) ++reshaped_;
}

// Runs an office call; a failure that says the office was ended sets `ended`.
template <typename Call>
void ConversionRun::Run::officeCall(bool& ended, Call call) {
    try {
        call();
    } catch (const Failure& failure) {
        ended = failure.number() == FailureNumber::kOfficeUnavailable;
        if (ended && freshTry_ == FreshTry::kAllowed && owner_.office_.worthAFreshOffice()) {
            freshTry_ = FreshTry::kDue;
            return;
        }
        throw;
    }
}

// Steps 120 to 138: the output path, before any claim on it.
QString ConversionRun::Run::outputFor(const QString& source) {
    QString output;
    trap_.step(120, [&] { output = OutputStem(source); });
    if (trap_.test(130, [&] { return c_.option1->isChecked(); })) {
        // Relative to the current folder, as the check before the run took it:
        // the office knows no current folder of ours.
        trap_.step(132, [&] { output = StemInFolder(AbsoluteFilePath(c_.text1->text()), output); });
    } else if (trap_.test(134, [&] { return c_.option2->isChecked(); })) {
        trap_.step(136, [&] { output = StemInFolder(ExtractFolder(source), output); });
    }
    trap_.step(138, [&] { output = OutputFromStem(output); });
    return output;
}

// Step 142. An office that cannot be reached for several files in a row will not
// be reached for the rest either: the run stops, saying why in the office's words.
bool ConversionRun::Run::reachOffice() {
    bool reached = false;
    QString failure;
    trap_.step(142, [&] {
        try {
            serviceManager_ = owner_.office_.createObject(kOfficeServiceManager);
            reached = true;
        } catch (const Failure& error) {
            failure = error.description();
            throw;
        }
    });
    if (reached) {
        unreachableInARow_ = 0;
        return true;
    }
    if (++unreachableInARow_ >= OfficeLimits::kUnreachableOfficeFiles)
        officeFailure_ = failure.isEmpty() ? NoReasonGivenText() : failure;
    return false;
}

// Steps 174 to 180. The files a stopped run did not try count as not converted.
void ConversionRun::Run::finish() {
    owner_.holdsHourglass_ = false;
    trap_.step(174, [&] { owner_.window_.setMousePointer(PointerShape::kDefault); });
    trap_.step(176, [&] { c_.progressBar->setRealValue(0.0); });
    trap_.step(178, [&] { c_.progressBar->setCaption(QStringLiteral("Progress Bar")); });
    const int failed = failed_ + (count() - tried_);
    trap_.step(180, [&] {
        owner_.dialogs_.messageBox(FinalMessage(failed, count(), officeFailure_, lossy_, reshaped_),
                                   MsgBox::kOkOnly);
    });
}

ConversionRun::ConversionRun(Controls controls, WindowPointer& window, Dialogs& dialogs,
                             OfficeAutomation& office, Clock& clock)
    : c_(controls), window_(window), dialogs_(dialogs), office_(office), clock_(clock) {}

void ConversionRun::PushButton2_Click() {
    StepTrap trap(dialogs_, kConversionIdentity);

    if (trap.test(100, [&] { return isConverting_; })) return;
    trap.step(102, [&] { isConverting_ = true; });

    if (!trap.test(104, [&] { return ListCount(c_.list) == 0; })) {
        const bool canStart = trap.test(106, [&] {
            const bool folderExists = IsFolder(c_.text1->text());
            return folderExists || c_.option2->isChecked();
        });
        if (canStart) {
            // Reordering, removing and clearing during the run change the list
            // shown, not what the run converts.
            Run run(*this, trap);
            trap.step(108, [&] { run.takeEntries(); });
            for (int i = 1; i <= run.count() && !run.hasStopped(); ++i) run.convertFile(i);
            run.finish();
        } else {
            trap.step(182, [&] {
                dialogs_.messageBox(
                    QStringLiteral("Folder does not exist. Please select another folder."),
                    MsgBox::kOkOnly);
            });
        }
    } else {
        trap.step(184,
                  [&] { dialogs_.messageBox(QStringLiteral("No files added."), MsgBox::kOkOnly); });
    }
    trap.step(186, [&] { isConverting_ = false; });
}

}  // namespace larkspan
