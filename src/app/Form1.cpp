/*
 * Builds the main window and connects its controls to one handler object per subsystem. The
 * constructor lays out the look and controls, sets the tab order and creates the pointer feedback.
 * Each wire step then builds a subsystem from the controls it needs and connects button signals or
 * FileListView hooks to that subsystem's handlers. Several subsystems receive the window itself as
 * their WindowPointer, so they all share the pointer shape kept in mousePointer_. Form_Load runs
 * the start-up steps one by one through a StepTrap. Closing the window always goes through
 * endProgram.
 */
#include "Form1.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QtMath>

#include "ApplySkin.h"
#include "DesignUnits.h"
#include "PointerFeedback.h"
#include "PresenceCheck.h"
#include "Startup.h"
#include "conversion/ConversionRun.h"
#include "conversion/OfficeAutomation.h"
#include "conversion/OutputOptions.h"
#include "filelist/AddAllInFolder.h"
#include "filelist/AddFilesDialog.h"
#include "filelist/DropIntake.h"
#include "filelist/FileListView.h"
#include "filelist/ListDragReorder.h"
#include "filelist/ListRemoval.h"
#include "filelist/SampleFiles.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"
#include "platform/TextProgressBar.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace larkspan {
namespace {

const QString kListColumn = QStringLiteral("ODT/OpenOffice Writer Files");
constexpr int kListColumnTwips = 7000;

}  // namespace

// The window flags give a title bar, system menu, minimise and close buttons, but no maximise
// button. CommonDialog1 is declared before services_, so it binds to the parameter's dialogs
// reference before that parameter is moved.
Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      CommonDialog1(services.dialogs),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setDesignLook();
    createControls();
    setTabOrder();
    // Must exist before any mouse move reaches eventFilter, which calls it without a null check.
    // The filters are installed during createControls.
    pointerFeedback_ = std::make_unique<PointerFeedback>(*this);
    // Every wire step runs after createControls, because each one hands the subsystem control
    // pointers that must already be set.
    wireOutputOptions();
    wireListIntake();
    wireConversionRun();
    wireListEditing();
    wireSampleFiles();
}

void Form1::wireOutputOptions() {
    outputOptions_ = std::make_unique<OutputOptions>(
        OutputOptions::Controls{Option1, Option2, Frame4, Text1}, services_.dialogs);
    connect(PushButton4, &QPushButton::clicked, this,
            [this] { outputOptions_->PushButton4_Click(); });
}

void Form1::wireListIntake() {
    addFilesDialog_ =
        std::make_unique<AddFilesDialog>(AddFilesDialog::Controls{ListView1}, services_.dialogs);
    connect(PushButton3, &QPushButton::clicked, this,
            [this] { addFilesDialog_->PushButton3_Click(); });
    addAllInFolder_ = std::make_unique<AddAllInFolder>(AddAllInFolder::Controls{ListView1},
                                                       services_.dialogs, *this);
    connect(PushButton6, &QPushButton::clicked, this,
            [this] { addAllInFolder_->PushButton6_Click(); });
    dropIntake_ = std::make_unique<DropIntake>(DropIntake::Controls{ListView1}, services_.dialogs);
    // Each hook's return value decides whether the list goes on with its own handling. The
    // onMouseDown and onMouseUp hooks return false for that reason.
    ListView1->onDragOver = [this](QDragMoveEvent* event) {
        return dropIntake_->ListView1_OLEDragOver(event);
    };
    ListView1->onDrop = [this](QDropEvent* event) {
        return dropIntake_->ListView1_OLEDragDrop(event);
    };
}

void Form1::wireConversionRun() {
    conversionRun_ = std::make_unique<ConversionRun>(
        ConversionRun::Controls{ListView1, Option1, Option2, Text1, ProgressBar1}, *this,
        services_.dialogs, services_.office, services_.clock);
    connect(PushButton2, &QPushButton::clicked, this,
            [this] { conversionRun_->PushButton2_Click(); });
}

void Form1::wireListEditing() {
    listRemoval_ =
        std::make_unique<ListRemoval>(ListRemoval::Controls{ListView1}, *this, services_.dialogs);
    ListView1->onKeyDown = [this](QKeyEvent* event) {
        return listRemoval_->ListView1_KeyDown(*event);
    };
    // A double-click always counts as handled, whatever the removal handler did.
    ListView1->onDoubleClick = [this](QMouseEvent*) {
        listRemoval_->ListView1_DblClick();
        return true;
    };
    connect(PushButton8, &QPushButton::clicked, this,
            [this] { listRemoval_->PushButton8_Click(); });
    wireListDragReorder();
}

void Form1::wireListDragReorder() {
    listDragReorder_ = std::make_unique<ListDragReorder>(ListDragReorder::Controls{ListView1},
                                                         *this, programFolder());
    ListView1->onMouseDown = [this](QMouseEvent*) {
        listDragReorder_->ListView1_MouseDown();
        // The list still selects the entry; its press then raises the item click.
        return false;
    };
    connect(ListView1, &QTreeWidget::itemPressed, this,
            [this] { listDragReorder_->ListView1_ItemClick(); });
    ListView1->onMouseMove = [this](QMouseEvent* event) {
        // The local position is passed as a whole point. The global y is floored to an int, so
        // 120.7 becomes 120.
        listDragReorder_->ListView1_MouseMove(event->position().toPoint(),
                                              qFloor(event->globalPosition().y()));
        // The move is fully handled: no drag-selection of the list's own, and no
        // second pointer reset by the window.
        event->accept();
        return true;
    };
    ListView1->onMouseUp = [this](QMouseEvent*) {
        listDragReorder_->ListView1_MouseUp();
        return false;
    };
}

void Form1::wireSampleFiles() {
    sampleFiles_ = std::make_unique<SampleFiles>(SampleFiles::Controls{ListView1},
                                                 services_.dialogs, programFolder());
    connect(PushButton9, &QPushButton::clicked, this,
            [this] { sampleFiles_->PushButton9_Click(); });
}

Form1::~Form1() = default;

// While the run holds the hourglass, every other shape is ignored and mousePointer_ keeps its
// hourglass value. For example, kDefault set at the end of an "Add All" returns here and the wait
// cursor stays.
void Form1::setMousePointer(int shape) {
    // A handler that ends during a run (an "Add All") must not take the run's
    // hourglass away: it is what keeps the removal handlers out.
    if (shape != PointerShape::kHourglass && conversionRun_ && conversionRun_->holdsHourglass())
        return;
    mousePointer_ = shape;
    switch (shape) {
        case PointerShape::kHourglass:
            setCursor(Qt::WaitCursor);
            // The folder box has a pointer of its own that would hide the hourglass.
            Text1->setCursor(Qt::WaitCursor);
            // Returns early, so the folder box keeps its wait cursor instead of getting the I-beam
            // back.
            return;
        case PointerShape::kCustom:
            // The custom shape falls back to the arrow when the hand cursor was never loaded, for
            // example when HAND-M.CUR was absent at start-up.
            if (handCursor_)
                setCursor(*handCursor_);
            else
                setCursor(Qt::ArrowCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
            break;
    }
    // Every shape except the hourglass gives the folder box its text cursor back.
    Text1->setCursor(Qt::IBeamCursor);
}

void Form1::loadHandCursor() {
    const QPixmap picture(programFolder() + QStringLiteral("/HAND-M.CUR"));
    // A missing file or an unreadable image both leave the pixmap null and end here in a Failure.
    if (picture.isNull())
        throw Failure(FailureNumber::kInvalidPicture, QStringLiteral("Invalid picture"));
    // Qt ignores the hotspot stored in a .cur file; ours points with the fingertip.
    handCursor_ = QCursor(picture, 11, 1);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Return and Enter press the focused button, as Space does: what users of
        // this kind of program and of GTK desktops expect.
        auto* button = qobject_cast<QPushButton*>(watched);
        // The filter is installed on the window, its push buttons, both frames and Text1. Only
        // push buttons take this key path.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter comes with the keypad modifier.
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!key->isAutoRepeat()) button->click();
            // Returning true swallows the key, held repeats included, so the button never sees it.
            // A held Return therefore clicks once only.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseMove) return QWidget::eventFilter(watched, event);
    if (qobject_cast<QPushButton*>(watched)) {
        // Returns false, so the button still receives the move itself.
        pointerFeedback_->PushButton_MouseMove();
        return false;
    }
    if (watched == this || watched == Frame3 || watched == Frame4 || watched == Text1) {
        pointerFeedback_->Surface_MouseMove();
        // A move a child ignores travels up to its parent; it must not reset twice.
        event->accept();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// Each step carries a number for the trap, and the test and the step it guards can share a number,
// as 108 does. Settings are read with defaults: the desktop folder, 1 for Option1 and 0 for
// Option2.
void Form1::Form_Load() {
    StepTrap trap(services_.dialogs, kFormLoadIdentity);
    const QString app = settings::kAppName;
    const QString section = settings::kSection;

    trap.step(100, [&] {
        ApplySkin(SkinFramework1, this,
                  {ListView1, ProgressBar1, PushButton3, PushButton6, PushButton2, PushButton8,
                   PushButton9, Frame3, Frame4, Text1, PushButton4, Option1, Option2},
                  programFolder());
    });
    // The hand cursor is loaded only when its file is present beside the program.
    if (trap.test(102,
                  [&] { return IsFilePresent(programFolder() + QStringLiteral("/HAND-M.CUR")); }))
        trap.step(104, [&] { loadHandCursor(); });
    trap.step(106,
              [&] { OpenMakerSiteByChance(services_.random, services_.clock, services_.dialogs); });
    // An empty snapshot setting means the sample files have not been recorded yet, so they are
    // recorded now.
    if (trap.test(108, [&] {
            return ReadSetting(app, section, settings::kSnapshot, QString()).isEmpty();
        }))
        trap.step(108, [&] { sampleFiles_->RecordSampleFiles(); });
    trap.step(130, [&] {
        setWindowTitle(kProductName);
        setWindowIcon(QGuiApplication::windowIcon());
        SetApplicationTitle();
    });
    trap.step(132, [&] {
        // createList left the list with no columns, so this adds the single file column.
        ListView1->setColumnCount(ListView1->columnCount() + 1);
        ListView1->setHeaderLabels({kListColumn});
    });
    // px(7000) = (7000 + 7) / 15 = 467 pixels. The header's last section does not stretch, so this
    // width stays as set.
    trap.step(134, [&] { ListView1->header()->resizeSection(0, px(kListColumnTwips)); });
    trap.step(136, [&] {
        outputOptions_->setFolderText(
            ReadSetting(app, section, settings::kText1, GetDesktopFolder()));
    });
    trap.step(138, [&] {
        outputOptions_->setOption(Option1,
                                  ToBoolean(ReadSetting(app, section, settings::kOption1, 1)));
    });
    trap.step(140, [&] {
        outputOptions_->setOption(Option2,
                                  ToBoolean(ReadSetting(app, section, settings::kOption2, 0)));
    });
    // The folder frame is enabled only when "save to this folder" is the chosen option as loaded.
    if (trap.test(142, [&] { return Option1->isChecked(); }))
        trap.step(144, [&] { Frame4->setEnabled(true); });
    else
        trap.step(146, [&] { Frame4->setEnabled(false); });
    // Starts true and becomes false only when a presence check itself returns false.
    bool present = true;
    trap.step(148,
              [&] { present = CheckOpenOfficeInstalled(services_.office, services_.dialogs); });
    // OpenOffice is checked before Word. Either one missing ends the program, and Word is not
    // checked if OpenOffice fails.
    if (!present) return endProgram();
    trap.step(150, [&] { present = CheckWordInstalled(services_.office, services_.dialogs); });
    if (!present) return endProgram();
}

void Form1::endProgram() {
    // The office automation is shut down before the process ends, with exit code 0.
    services_.office.shutdown();
    services_.endProcess(0);
}

void Form1::Form_Unload(int& cancel) {
    // cancel is always left at 0, and the program ends before this returns.
    cancel = 0;
    endProgram();
}

void Form1::closeEvent(QCloseEvent* event) {
    int cancel = 0;
    // Qt's close request goes through the same unload path as the designer's Form_Unload.
    Form_Unload(cancel);
    if (cancel != 0) event->ignore();
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centres only on the first show, so a later show keeps the place the user chose. centred_ is
    // set even when there is no screen.
    if (centred_) return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        // The frame geometry includes the title bar, so the whole window, decorations included, is
        // centred on the screen's available area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace larkspan
