#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "SkinFramework.h"
#include "platform/WindowPointer.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace larkspan {

class AddAllInFolder;
class AddFilesDialog;
class Clock;
class ConversionRun;
class Dialogs;
class DropIntake;
class FileListView;
class ListDragReorder;
class ListRemoval;
class OfficeAutomation;
class OutputOptions;
class PointerFeedback;
class RandomSource;
class SampleFiles;
class TextProgressBar;

// What the main window is given from outside: the real things in the program,
// fakes in tests.
struct Form1Services {
    Dialogs& dialogs;
    OfficeAutomation& office;
    Clock& clock;
    RandomSource& random;
    // The folder whose files ship beside the program.
    QString programFolder;
    // Ends the process at once with the given code.
    std::function<void(int)> endProcess;
};

// The main window. It lays out the controls and wires their events to the
// handlers of each subsystem; the handlers themselves live with their subsystem.
class Form1 : public QWidget, public WindowPointer {
    Q_OBJECT
public:
    explicit Form1(Form1Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence; runs once, before the window is shown.
    void Form_Load();
    // Closing the window ends the program at once.
    void Form_Unload(int& cancel);

    int mousePointer() const override { return mousePointer_; }
    void setMousePointer(int shape) override;

    const QString& programFolder() const { return services_.programFolder; }
    const ConversionRun& conversionRun() const { return *conversionRun_; }

    // Designer names: members and object names alike.
    FileListView* ListView1 = nullptr;
    TextProgressBar* ProgressBar1 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    Dialogs& CommonDialog1;
    SkinFramework SkinFramework1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The look and the controls, as the designer laid them out.
    void setDesignLook();
    void createControls();
    void createList();
    void createButtons();
    void createSaveOption();
    void nameForScreenReaders();
    void trackPointerMoves();
    void setTabOrder();
    // Each subsystem's handlers, wired to the controls they serve.
    void wireOutputOptions();
    void wireListIntake();
    void wireConversionRun();
    void wireListEditing();
    void wireListDragReorder();
    void wireSampleFiles();
    void loadHandCursor();
    void endProgram();

    Form1Services services_;
    int mousePointer_ = PointerShape::kDefault;
    std::optional<QCursor> handCursor_;
    std::unique_ptr<OutputOptions> outputOptions_;
    std::unique_ptr<AddFilesDialog> addFilesDialog_;
    std::unique_ptr<AddAllInFolder> addAllInFolder_;
    std::unique_ptr<DropIntake> dropIntake_;
    std::unique_ptr<ConversionRun> conversionRun_;
    std::unique_ptr<PointerFeedback> pointerFeedback_;
    std::unique_ptr<ListRemoval> listRemoval_;
    std::unique_ptr<ListDragReorder> listDragReorder_;
    std::unique_ptr<SampleFiles> sampleFiles_;
    bool centred_ = false;
};

}  // namespace larkspan
