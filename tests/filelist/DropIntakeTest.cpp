/*
 * Feeds hand-made drag events to ListView1's viewport to test drop intake. The first test checks
 * which data the list refuses and which drop action it leaves in place. The others check how
 * dropped files and folders become entries. Each drop is sent as enter, move and drop, in the
 * order Qt delivers them, and each step must be accepted before the next one is sent.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "TreeFixture.h"
#include "app/Form1Harness.h"
#include "filelist/FileList.h"

namespace larkspan {
namespace {

using test::entries;
using test::Tree;

// Builds data holding one file URL for each path.
std::unique_ptr<QMimeData> localFiles(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Builds data with a path as plain text only, with no URL.
std::unique_ptr<QMimeData> textOnly() {
    auto data = std::make_unique<QMimeData>();
    data->setText("/some/path.odt");
    return data;
}

// Builds data with a URL that is not a local file.
std::unique_ptr<QMimeData> webAddress() {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl("https://example.org/a.odt")});
    return data;
}

const QPoint kOverTheList(20, 20);
constexpr Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Qt hands the moves and the drop of a drag only to the widget that took its entry.
bool enter(Form1& form, const QMimeData& data, Qt::DropAction* action = nullptr) {
    // sendEvent delivers the event synchronously, so its accepted state and drop action can be
    // read right after.
    QDragEnterEvent event(kOverTheList, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ListView1->viewport(), &event);
    if (action) *action = event.dropAction();
    return event.isAccepted();
}

bool drop(Form1& form, const QMimeData& data) {
    if (!enter(form, data)) return false;
    QDragMoveEvent move(kOverTheList, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ListView1->viewport(), &move);
    if (!move.isAccepted()) return false;
    QDropEvent event(kOverTheList, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ListView1->viewport(), &event);
    return event.isAccepted();
}

TEST(DropIntake, DataWithoutLocalFilesIsRefusedAndFilesAreTakenWithTheProposedEffect) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    EXPECT_TRUE(form.ListView1->viewport()->acceptDrops());
    EXPECT_EQ(form.ListView1->dragDropMode(), QAbstractItemView::DropOnly);

    Qt::DropAction action = Qt::CopyAction;
    // A refused entry also sets the drop action to IgnoreAction.
    EXPECT_FALSE(enter(form, *textOnly(), &action));
    EXPECT_EQ(action, Qt::IgnoreAction);
    EXPECT_FALSE(enter(form, *webAddress(), &action));
    EXPECT_EQ(action, Qt::IgnoreAction);
    EXPECT_FALSE(drop(form, *textOnly()));

    // Without modifiers the proposed effect is a copy; the list leaves it so.
    EXPECT_TRUE(enter(form, *localFiles({"/tmp/a.odt"}), &action));
    EXPECT_EQ(action, Qt::CopyAction);
    // Entering a drag adds nothing to the list. Entries come only from the drop.
    EXPECT_EQ(ListCount(form.ListView1), 0);
}

TEST(DropIntake, FilesComeAsTheyAreAndFoldersAsTheirTreesInTheDatasOrder) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    Tree tree;
    tree.files({"first.png", "docs/a.odt", "docs/~tmp.odt", "docs/.hidden", "docs/sub/b.txt",
                "docs/.git/x.odt", "more/c.odt", "last.odt"});
    // A path that has gone by the time of the drop is taken like any file.
    const QStringList dropped{tree.path("first.png"), tree.path("docs"),     tree.path("gone.odt"),
                              tree.path("more/"),     tree.path("last.odt"), tree.path("last.odt")};

    EXPECT_TRUE(drop(form, *localFiles(dropped)));
    // Each folder is expanded where it stood in the drop. Names starting with "~" or "." and the
    // ".git" folder are left out, and the duplicate stays.
    EXPECT_EQ(tree.relative(entries(form)),
              (QStringList{"first.png", "docs/a.odt", "docs/sub/b.txt", "gone.odt", "more/c.odt",
                           "last.odt", "last.odt"}));
    EXPECT_EQ(form.mousePointer(), PointerShape::kDefault);
    EXPECT_TRUE(h.dialogs.messages.empty());
}

// A file manager's URL carries a name's own bytes, percent-encoded.
TEST(DropIntake, NamesThatAreNotUtf8ComeUnderTheirOwnBytes) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    Tree tree;
    const QString file = tree.nativeFile("R\xe9sum\xe9.odt");
    const QString inFolder = tree.nativeFile("caf\xe9/menu.odt");
    auto data = std::make_unique<QMimeData>();
    // The uri-list is written by hand, with one CRLF-terminated line per entry. The root is
    // encoded to its native bytes and percent-encoded with "/" left intact, and the names carry
    // raw percent-encoded bytes.
    data->setData("text/uri-list",
                  "file://" + QFile::encodeName(tree.root()).toPercentEncoding("/") +
                      "/R%E9sum%E9.odt\r\nfile://" +
                      QFile::encodeName(tree.root()).toPercentEncoding("/") + "/caf%E9\r\n");
    EXPECT_TRUE(drop(form, *data));
    // The folder caf… enters the list as its one file, after the file dropped before it.
    EXPECT_EQ(entries(form), (QStringList{file, inFolder}));
}

}  // namespace
}  // namespace larkspan
