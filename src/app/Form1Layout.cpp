/*
 * Lays out the main window's fixed look and its controls at designer coordinates in twips, each
 * converted with px. setDesignLook fixes the size, font and light palette. createControls builds
 * the list, progress bar, buttons and save-option frames, then names controls for screen readers
 * and turns on pointer tracking. trackPointerMoves installs the window as event filter, and
 * Form1::eventFilter relies on those filters. setTabOrder runs last, once every control exists.
 * Each control is created with its container as parent, so Qt deletes it along with the window.
 */
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DesignUnits.h"
#include "Form1.h"
#include "filelist/FileListView.h"
#include "platform/TextProgressBar.h"

namespace larkspan {
namespace {

const QColor kDesignBackground(0xFF, 0xFF, 0xFF);
const QColor kDesignAlternateBase(0xF5, 0xF5, 0xF5);
const QColor kDesignButtonFace(0xF0, 0xF0, 0xF0);
const QColor kDesignText(0x00, 0x00, 0x00);
const QColor kDesignDisabledText(0x6D, 0x6D, 0x6D);
const QString kListTooltip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

// The window font is 9-point bold Arial; buttonFont uses 11.25-point bold Arial.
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

// The new widget is owned by container, and its geometry is relative to that container. For
// example, ListView1's 120, 120, 7800, 2535 twips become 8, 8, 520, 169 pixels.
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
        // Placeholder text uses the same grey in every group.
        palette.setColor(group, QPalette::PlaceholderText, kDesignDisabledText);
    }
    window->setPalette(palette);
}

void paintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    // Buttons fill with their Button role, everything else with Window.
    palette.setColor(widget->backgroundRole(), kDesignBackground);
    widget->setPalette(palette);
    // Without auto-fill, the palette's background colour would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

}  // namespace

void Form1::setDesignLook() {
    // 8040 by 6690 twips become a fixed 536 by 446 pixels, and the window cannot be resized.
    setFixedSize(px(8040), px(6690));
    setFont(windowFont());
    setDesignColours(this);
    paintWhite(this);
}

void Form1::createControls() {
    createList();
    // A single bar at the bottom spans the same 7800-twip width as the list and the Start button.
    ProgressBar1 = place<TextProgressBar>(this, "ProgressBar1", 120, 6170, 7800, 405);
    ProgressBar1->setCaption(QStringLiteral("Progress Bar"));
    createButtons();
    createSaveOption();
    nameForScreenReaders();
    trackPointerMoves();
}

void Form1::createList() {
    ListView1 = place<FileListView>(this, "ListView1", 120, 120, 7800, 2535);
    // Starts with no columns; Form_Load adds the one named column and sets its width.
    ListView1->setColumnCount(0);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no stretch, a column wider than the list brings up the horizontal scroll bar the
    // tooltip mentions.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setToolTip(kListTooltip);
    // Files come in from the desktop; the list itself starts no drag.
    ListView1->setDragDropMode(QAbstractItemView::DropOnly);
    ListView1->setAcceptDrops(true);
    // Drops arrive at the viewport of a scroll area, so the viewport must accept them as well as
    // the list.
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->setFont(windowFont());
    // A deep path keeps its file name in sight; the whole path is there to scroll to.
    ListView1->setTextElideMode(Qt::ElideMiddle);
}

void Form1::createButtons() {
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
    for (QPushButton* button : {PushButton3, PushButton6, PushButton2, PushButton8, PushButton9})
        button->setFont(buttonFont());
}

void Form1::createSaveOption() {
    Frame3 = place<QGroupBox>(this, "Frame3", 120, 3720, 7800, 1815);
    Frame3->setTitle(QStringLiteral("Save Option"));
    // Frame4 sits inside Frame3, and Text1 and PushButton4 sit inside Frame4, so their twips count
    // from their own frame's corner.
    Frame4 = place<QGroupBox>(Frame3, "Frame4", 480, 510, 6840, 810);
    Text1 = place<QLineEdit>(Frame4, "Text1", 240, 300, 5670, 345);
    PushButton4 = place<QPushButton>(Frame4, "PushButton4", 6000, 300, 600, 345);
    PushButton4->setText(QStringLiteral("..."));
    PushButton4->setFont(buttonFont());
    Option1 = place<QRadioButton>(Frame3, "Option1", 240, 300, 3615, 255);
    Option1->setText(QStringLiteral("Save results to this folder:"));
    // Option1 is checked by default; Form_Load then sets both options from the stored settings.
    Option1->setChecked(true);
    Option2 = place<QRadioButton>(Frame3, "Option2", 240, 1410, 3615, 255);
    Option2->setText(QStringLiteral("Save results in folder of original file"));

    // The static_casts give the initializer list one element type.
    for (QWidget* widget : {static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame4),
                            static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2)})
        paintWhite(widget);
}

// What a screen reader says for controls that carry no text of their own.
void Form1::nameForScreenReaders() {
    ListView1->setAccessibleName(QStringLiteral("Files to convert"));
    Text1->setAccessibleName(QStringLiteral("Output folder"));
    PushButton4->setAccessibleName(QStringLiteral("Choose the output folder"));
    ProgressBar1->setAccessibleName(QStringLiteral("Conversion progress"));
}

void Form1::trackPointerMoves() {
    for (QPushButton* button :
         {PushButton3, PushButton6, PushButton2, PushButton8, PushButton9, PushButton4}) {
        // Mouse tracking delivers moves even when no button is held, which the hover feedback
        // needs.
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // The button's own handler ends the move; the window must not reset it.
        button->setAttribute(Qt::WA_NoMousePropagation);
    }
    setMouseTracking(true);
    // The window filters its own events as well as its children's.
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

// Down the window, as a keyboard user reads it.
void Form1::setTabOrder() {
    const QList<QWidget*> order{ListView1,   PushButton3, PushButton6, PushButton8,
                                PushButton9, Option1,     Text1,       PushButton4,
                                Option2,     PushButton2, ProgressBar1};
    // Links each control to the next, so 11 controls make 10 calls: ListView1 to PushButton3, and
    // on to ProgressBar1.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

}  // namespace larkspan
