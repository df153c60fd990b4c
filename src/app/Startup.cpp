/*
 * Derives the window title from the product name and, on a chance start, opens the maker's home
 * page.
 */
#include "Startup.h"

#include <cmath>

#include "platform/ApplicationTitle.h"
#include "platform/Clock.h"
#include "platform/Contacts.h"
#include "platform/Dialogs.h"

namespace larkspan {
namespace {
constexpr int kTitleMaxLength = 40;
constexpr int kMakerSiteNumber = 7;

QString cutBeforeLastSpace(const QString& text) {
    const qsizetype space = text.lastIndexOf(u' ');
    return space < 0 ? text : text.left(space);
}
}  // namespace

QString ApplicationTitleFor(const QString& productName) {
    QString title = cutBeforeLastSpace(productName);
    // A name with no space at all stays whole; "Larkspan" comes back unchanged.
    while (title.size() > kTitleMaxLength && title.contains(u' '))
        title = cutBeforeLastSpace(title);
    return title;
}

void SetApplicationTitle() {
    setApplicationTitle(ApplicationTitleFor(kProductName));
}

void OpenMakerSiteByChance(RandomSource& random, Clock& clock, Dialogs& dialogs) {
    // Seeded from the time of day, so two starts within the same second draw the same n.
    random.seed(clock.secondsSinceMidnight());
    // For next() in [0, 1), this gives n from 1 to 100, and only 7 opens the page.
    const int n = static_cast<int>(std::floor(random.next() * 100.0)) + 1;
    if (n == kMakerSiteNumber) dialogs.openInDesktop(kMakerHomePage);
}

}  // namespace larkspan
