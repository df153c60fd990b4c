#include "ConversionRun.h"

#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <array>
#include <memory>

#include "FileChecks.h"
#include "OutputFile.h"
#include "OutputNames.h"
#include "PropertyValues.h"
#include "filelist/FileList.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"
#include "platform/TextProgressBar.h"
#include "platform/WindowPointer.h"

namespace larkspan {

QString FinalMessage(int failed, int total) {
    if (failed == 0) return QStringLiteral("Done.");
    return QStringLiteral(
               "Done.\r\n\r\n%1 of %2 files could not be converted; the messages "
               "before this one say why.")
        .arg(failed)
        .arg(total);
}

ConversionRun::ConversionRun(Controls controls, WindowPointer& window, Dialogs& dialogs,
                             OfficeAutomation& office, Clock& clock)
    : c_(controls), window_(window), dialogs_(dialogs), office_(office), clock_(clock) {}

void ConversionRun::PushButton2_Click() {
    StepTrap trap(dialogs_, kConversionIdentity);

    if (trap.test(100, [&] { return isConverting_; })) return;
    trap.step(102, [&] { isConverting_ = true; });

    // Held across files; each is replaced only by a step that succeeds.
    OfficeRef serviceManager, desktop, document, dispatcher, controller, frame;
    std::array<PropertyValue, 2> properties;
    OutputClaims claims;
    int failed = 0;
    int count = 0;

    auto convertAll = [&] {
        trap.step(108, [&] { count = ListCount(c_.list); });
        for (int i = 1; i <= count; ++i) {
            // A failed step must never act on the previous file's document.
            document.reset();
            dispatcher.reset();
            controller.reset();
            frame.reset();
            QString source, output;
            std::unique_ptr<OutputFile> outputFile;
            const QDateTime started = QDateTime::currentDateTime();

            trap.step(110, [&] { source = ListEntryText(c_.list, i); });
            trap.step(112, [&] {
                c_.progressBar->setRealValue(static_cast<double>(i) / ListCount(c_.list) * 100.0);
            });
            trap.step(114, [&] {
                c_.progressBar->setCaption(QStringLiteral("Processing: ") +
                                           ExtractFileName(source));
            });
            trap.step(116, [&] { YieldToEventLoop(); });
            trap.step(118, [&] { window_.setMousePointer(PointerShape::kHourglass); });
            trap.step(120, [&] { output = OutputStem(source); });
            if (trap.test(130, [&] { return c_.option1->isChecked(); })) {
                // Relative to the current folder, as the check before the run took it:
                // the office knows no current folder of ours.
                trap.step(132, [&] {
                    output = StemInFolder(AbsoluteFilePath(c_.text1->text()), output);
                });
            } else if (trap.test(134, [&] { return c_.option2->isChecked(); })) {
                trap.step(136, [&] { output = StemInFolder(ExtractFolder(source), output); });
            }
            trap.step(138, [&] { output = OutputFromStem(output); });
            trap.step(140, [&] {
                output = claims.claim(source, output);
                CheckOutputIsNotSource(source, output);
                outputFile = std::make_unique<OutputFile>(output);
            });
            // Without an output of its own the office is not asked about this file.
            if (!outputFile) {
                ++failed;
                continue;
            }
            trap.step(142, [&] { serviceManager = office_.createObject(kOfficeServiceManager); });
            trap.step(144, [&] {
                desktop = office_.createInstance(serviceManager,
                                                 QStringLiteral("com.sun.star.frame.Desktop"));
            });
            trap.step(146, [&] {
                CheckSource(source);
                PropertyList loadProperties;
                if (const QString filter = WriterInputFilter(source); !filter.isEmpty())
                    loadProperties.push_back({QStringLiteral("FilterName"), filter});
                document = office_.loadComponentFromURL(desktop, OfficeSourceUrl(source),
                                                        QStringLiteral("_blank"), 0, loadProperties);
            });
            trap.step(148, [&] {
                dispatcher = office_.createInstance(
                    serviceManager, QStringLiteral("com.sun.star.frame.DispatchHelper"));
            });
            trap.step(150, [&] { controller = office_.getCurrentController(document); });
            trap.step(152,
                      [&] { frame = office_.getFrame(office_.getCurrentController(document)); });
            trap.step(154, [&] { YieldToEventLoop(); });
            trap.step(156, [&] {
                properties[0] = MakePropertyValue(office_, QStringLiteral("URL"),
                                                  FileUrl(outputFile->temporary()));
            });
            trap.step(158, [&] {
                properties[1] = MakePropertyValue(office_, QStringLiteral("FilterName"),
                                                  QStringLiteral("MS Word 97"));
            });
            outputFile->setWriter(office_.officeProcessId());
            bool saved = false;
            trap.step(160, [&] {
                CheckOutputFolder(output);
                office_.executeDispatch(dispatcher, frame, QStringLiteral(".uno:SaveAs"), QString(),
                                        0, PropertyList(properties.begin(), properties.end()));
                saved = true;
            });
            trap.step(162, [&] { WaitSeconds(kSaveWaitSeconds, clock_); });
            trap.step(164, [&] { YieldToEventLoop(); });
            trap.step(166, [&] { YieldToEventLoop(); });
            trap.step(168, [&] { office_.close(document, true); });
            trap.step(170, [&] { document.reset(); });
            // A save that went through is put in place when its output checks out, even
            // when a later step failed: the file then counts as converted.
            if (saved) trap.step(171, [&] { outputFile->commit(started); });
            if (!outputFile->isCommitted()) ++failed;
        }
        trap.step(174, [&] { window_.setMousePointer(PointerShape::kDefault); });
        trap.step(176, [&] { c_.progressBar->setRealValue(0.0); });
        trap.step(178, [&] { c_.progressBar->setCaption(QStringLiteral("Progress Bar")); });
        trap.step(180, [&] { dialogs_.messageBox(FinalMessage(failed, count), MsgBox::kOkOnly); });
    };

    if (!trap.test(104, [&] { return ListCount(c_.list) == 0; })) {
        const bool canStart = trap.test(106, [&] {
            const bool folderExists = IsFolder(c_.text1->text());
            return folderExists || c_.option2->isChecked();
        });
        if (canStart)
            convertAll();
        else
            trap.step(182, [&] {
                dialogs_.messageBox(
                    QStringLiteral("Folder does not exist. Please select another folder."),
                    MsgBox::kOkOnly);
            });
    } else {
        trap.step(184,
                  [&] { dialogs_.messageBox(QStringLiteral("No files added."), MsgBox::kOkOnly); });
    }
    trap.step(186, [&] { isConverting_ = false; });
}

}  // namespace larkspan
