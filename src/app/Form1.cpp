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

// Designer positions and sizes are in twips; 15 twips make a pixel at 96 dpi.
constexpr int px(int twips) {
    return (twips + 7) / 15;
}

const QColor kDesignBackground(0xFF, 0xFF, 0xFF);
const QColor kDesignAlternateBase(0xF5, 0xF5, 0xF5);
const QColor kDesignButtonFace(0xF0, 0xF0, 0xF0);
const QColor kDesignText(0x00, 0x00, 0x00);
const QColor kDesignDisabledText(0x6D, 0x6D, 0x6D);
const QString kListTooltip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");
const QString kListColumn = QStringLiteral("ODT/OpenOffice Writer Files");
constexpr int kListColumnTwips = 7000;

QFont windowFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

template <typename W>
W* place(QWidget* container, const char* name, int left, int top, int width, int height) {
    auto* widget = new W(container);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(px(left), px(top), px(width), px(height));
    return widget;
}

// The window sets its own light colours, so it sets the text colours that go with
// them too: a dark desktop theme would otherwise put light text on white.
void setDesignColours(QWidget* window) {
    QPalette palette = window->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, kDesignBackground);
        palette.setColor(group, QPalette::Base, kDesignBackground);
        palette.setColor(group, QPalette::AlternateBase, kDesignAlternateBase);
        palette.setColor(group, QPalette::Button, kDesignButtonFace);
        for (const QPalette::ColorRole text :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, text, disabled ? kDesignDisabledText : kDesignText);
        palette.setColor(group, QPalette::PlaceholderText, kDesignDisabledText);
    }
    window->setPalette(palette);
}

void paintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    // Buttons fill with their Button role, everything else with Window.
    palette.setColor(widget->backgroundRole(), kDesignBackground);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      CommonDialog1(services.dialogs),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(px(8040), px(6690));
    setFont(windowFont());
    setDesignColours(this);
    paintWhite(this);
    createControls();
    setTabOrder();

    outputOptions_ = std::make_unique<OutputOptions>(
        OutputOptions::Controls{Option1, Option2, Frame4, Text1}, services_.dialogs);
    pointerFeedback_ = std::make_unique<PointerFeedback>(*this);

    connect(PushButton4, &QPushButton::clicked, this,
            [this] { outputOptions_->PushButton4_Click(); });
    addFilesDialog_ =
        std::make_unique<AddFilesDialog>(AddFilesDialog::Controls{ListView1}, services_.dialogs);
    connect(PushButton3, &QPushButton::clicked, this,
            [this] { addFilesDialog_->PushButton3_Click(); });
    addAllInFolder_ = std::make_unique<AddAllInFolder>(AddAllInFolder::Controls{ListView1},
                                                       services_.dialogs, *this);
    connect(PushButton6, &QPushButton::clicked, this,
            [this] { addAllInFolder_->PushButton6_Click(); });
    dropIntake_ = std::make_unique<DropIntake>(DropIntake::Controls{ListView1}, services_.dialogs);
    ListView1->onDragOver = [this](QDragMoveEvent* event) {
        return dropIntake_->ListView1_OLEDragOver(event);
    };
    ListView1->onDrop = [this](QDropEvent* event) {
        return dropIntake_->ListView1_OLEDragDrop(event);
    };

    conversionRun_ = std::make_unique<ConversionRun>(
        ConversionRun::Controls{ListView1, Option1, Option2, Text1, ProgressBar1}, *this,
        services_.dialogs, services_.office, services_.clock);
    connect(PushButton2, &QPushButton::clicked, this,
            [this] { conversionRun_->PushButton2_Click(); });

    listRemoval_ =
        std::make_unique<ListRemoval>(ListRemoval::Controls{ListView1}, *this, services_.dialogs);
    ListView1->onKeyDown = [this](QKeyEvent* event) {
        return listRemoval_->ListView1_KeyDown(*event);
    };
    ListView1->onDoubleClick = [this](QMouseEvent*) {
        listRemoval_->ListView1_DblClick();
        return true;
    };
    connect(PushButton8, &QPushButton::clicked, this,
            [this] { listRemoval_->PushButton8_Click(); });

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

    sampleFiles_ = std::make_unique<SampleFiles>(SampleFiles::Controls{ListView1},
                                                 services_.dialogs, programFolder());
    connect(PushButton9, &QPushButton::clicked, this,
            [this] { sampleFiles_->PushButton9_Click(); });
}

Form1::~Form1() = default;

void Form1::createControls() {
    ListView1 = place<FileListView>(this, "ListView1", 120, 120, 7800, 2535);
    ListView1->setColumnCount(0);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setToolTip(kListTooltip);
    // Files come in from the desktop; the list itself starts no drag.
    ListView1->setDragDropMode(QAbstractItemView::DropOnly);
    ListView1->setAcceptDrops(true);
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->setFont(windowFont());
    // A deep path keeps its file name in sight; the whole path is there to scroll to.
    ListView1->setTextElideMode(Qt::ElideMiddle);

    ProgressBar1 = place<TextProgressBar>(this, "ProgressBar1", 120, 6170, 7800, 405);
    ProgressBar1->setCaption(QStringLiteral("Progress Bar"));

    PushButton3 = place<QPushButton>(this, "PushButton3", 120, 2750, 3840, 405);
    PushButton3->setText(QStringLiteral("Add Writer File(s)"));
    PushButton6 = place<QPushButton>(this, "PushButton6", 4080, 2750, 3840, 405);
    PushButton6->setText(QStringLiteral("Add All Writer File(s) In Folder"));
    PushButton2 = place<QPushButton>(this, "PushButton2", 120, 5650, 7800, 405);
    PushButton2->setText(QStringLiteral("Start Converting To Doc"));
    PushButton8 = place<QPushButton>(this, "PushButton8", 120, 3260, 3840, 405);
    PushButton8->setText(QStringLiteral("Clear List"));
    PushButton9 = place<QPushButton>(this, "PushButton9", 4080, 3260, 3840, 405);
    PushButton9->setText(QStringLiteral("Load Sample/Example Files"));

    Frame3 = place<QGroupBox>(this, "Frame3", 120, 3720, 7800, 1815);
    Frame3->setTitle(QStringLiteral("Save Option"));
    Frame4 = place<QGroupBox>(Frame3, "Frame4", 480, 510, 6840, 810);
    Text1 = place<QLineEdit>(Frame4, "Text1", 240, 300, 5670, 345);
    PushButton4 = place<QPushButton>(Frame4, "PushButton4", 6000, 300, 600, 345);
    PushButton4->setText(QStringLiteral("..."));
    Option1 = place<QRadioButton>(Frame3, "Option1", 240, 300, 3615, 255);
    Option1->setText(QStringLiteral("Save results to this folder:"));
    Option1->setChecked(true);
    Option2 = place<QRadioButton>(Frame3, "Option2", 240, 1410, 3615, 255);
    Option2->setText(QStringLiteral("Save results in folder of original file"));

    for (QWidget* widget : {static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame4),
                            static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2)})
        paintWhite(widget);

    for (QPushButton* button :
         {PushButton3, PushButton6, PushButton2, PushButton8, PushButton9, PushButton4}) {
        button->setFont(buttonFont());
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // The button's own handler ends the move; the window must not reset it.
        button->setAttribute(Qt::WA_NoMousePropagation);
    }
    setMouseTracking(true);
    installEventFilter(this);
    for (QWidget* surface : {static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame4),
                             static_cast<QWidget*>(Text1)}) {
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
    // The list's own move handler resets the window's pointer as its first step.
    ListView1->viewport()->setMouseTracking(true);
    // These have no pointer handler: over them the window keeps its last shape.
    for (QWidget* quiet : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2),
                           static_cast<QWidget*>(ProgressBar1)})
        quiet->setAttribute(Qt::WA_NoMousePropagation);
}

void Form1::setTabOrder() {
    const QList<QWidget*> order{ListView1,   ProgressBar1, PushButton3, PushButton6, PushButton2,
                                PushButton8, PushButton9,  Frame3,      Frame4,      Text1,
                                PushButton4, Option1,      Option2};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void Form1::setMousePointer(int shape) {
    mousePointer_ = shape;
    switch (shape) {
        case PointerShape::kHourglass:
            setCursor(Qt::WaitCursor);
            // The folder box has a pointer of its own that would hide the hourglass.
            Text1->setCursor(Qt::WaitCursor);
            return;
        case PointerShape::kCustom:
            if (handCursor_)
                setCursor(*handCursor_);
            else
                setCursor(Qt::ArrowCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
            break;
    }
    Text1->setCursor(Qt::IBeamCursor);
}

void Form1::loadHandCursor() {
    const QPixmap picture(programFolder() + QStringLiteral("/HAND-M.CUR"));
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
        const auto* key = static_cast<QKeyEvent*>(event);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat()) button->click();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseMove) return QWidget::eventFilter(watched, event);
    if (qobject_cast<QPushButton*>(watched)) {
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
    if (trap.test(102,
                  [&] { return IsFilePresent(programFolder() + QStringLiteral("/HAND-M.CUR")); }))
        trap.step(104, [&] { loadHandCursor(); });
    trap.step(106,
              [&] { OpenMakerSiteByChance(services_.random, services_.clock, services_.dialogs); });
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
        ListView1->setColumnCount(ListView1->columnCount() + 1);
        ListView1->setHeaderLabels({kListColumn});
    });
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
    if (trap.test(142, [&] { return Option1->isChecked(); }))
        trap.step(144, [&] { Frame4->setEnabled(true); });
    else
        trap.step(146, [&] { Frame4->setEnabled(false); });
    bool present = true;
    trap.step(148,
              [&] { present = CheckOpenOfficeInstalled(services_.office, services_.dialogs); });
    if (!present) return endProgram();
    trap.step(150, [&] { present = CheckWordInstalled(services_.office, services_.dialogs); });
    if (!present) return endProgram();
}

void Form1::endProgram() {
    services_.office.shutdown();
    services_.endProcess(0);
}

void Form1::Form_Unload(int& cancel) {
    cancel = 0;
    endProgram();
}

void Form1::closeEvent(QCloseEvent* event) {
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) event->ignore();
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace larkspan
