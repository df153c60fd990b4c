#include "FolderScan.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "platform/EventLoop.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"

namespace larkspan {
namespace {

const QString kScanIdentity = QStringLiteral("Vantrel2021/08/31.AddFolder.GetSubDirectories2016");
// The scan's own numbered statements: the deeper levels, then each folder merged.
constexpr int kStepDeeperLevels = 100;
constexpr int kStepMerge = 102;

// Paths and names this long were unusable where the program's rules come from.
constexpr qsizetype kMaxPath = 260;
constexpr int kHiddenSystemFolder = Attribute::kDirectory | Attribute::kSystem | Attribute::kHidden;
constexpr int kHiddenSystemLink = kHiddenSystemFolder | Attribute::kAlias;
// Names are collected in steps of this many places.
constexpr qsizetype kNameGrowth = 50;
constexpr qsizetype kFirstNamePlaces = 100;

Failure fileSystemFailure(int error, const QString& path) {
    const int number = FailureFromErrno(error, path).number();
    if (number == FailureNumber::kPermissionDenied)
        return Failure(number, QStringLiteral("Permission denied: ") + path);
    if (number == FailureNumber::kPathNotFound)
        return Failure(number, QStringLiteral("Path not found: ") + path);
    return Failure(number, QStringLiteral("Path/File access error: %1 (%2)")
                               .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// Every entry name but "." and "..", with what it is (a link counts as what it
// leads to; a dangling one as other).
void readEntries(const QString& folder,
                 const std::function<void(const QString& name, FileKind kind)>& each) {
    if (const int error = ForEachEntry(folder, each); error != 0)
        throw fileSystemFailure(error, folder);
}

// Directory listings come in no useful order here; the users expect a file
// manager's: natural ("doc-2" before "doc-10") and in their language's order.
void sortNames(QStringList::iterator begin, QStringList::iterator end) {
    // Qt's collator for the C locale compares code points and ignores the numeric
    // mode (measured, Qt 6.4): a session without a language gets English order.
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(begin, end, [&](const QString& a, const QString& b) {
        const int natural = collator.compare(a, b);
        return natural != 0 ? natural < 0 : a < b;
    });
}

bool isRootFolder(const QString& folder) {
    return QDir::cleanPath(folder) == QLatin1String("/");
}

// Hidden system folders (dot-folders here) and links to them are not entered.
bool mayEnter(const QString& folder, int attributes) {
    return isRootFolder(folder) ||
           (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}

struct Scan {
    Dialogs& dialogs;
    const SubFolderLister& lister;
    // Real folders listed so far in this scan.
    RealFolders entered;
};

void scanLevel(Scan& scan, QStringList& folders, bool recurse) {
    QStringList subFolders;
    // Folders that cannot be read leave the list while it is walked.
    const QStringList examined = folders;
    for (const QString& folder : examined) {
        if (!IsFolder(folder)) continue;
        try {
            // Before the length rule: a folder reached both through a short link and
            // through a long path is still one folder.
            if (!scan.entered.add(folder)) {
                // A link back up the tree, or a second way to a folder already listed.
                folders.removeOne(folder);
                continue;
            }
            if (folder.size() >= kMaxPath) continue;
            YieldToEventLoop();
            if (!mayEnter(folder, FileAttributes(folder))) continue;
            scan.lister(folder, [&](const QString& name) {
                YieldToEventLoop();
                if (name.size() < kMaxPath && !NameHasBadChars(name) &&
                    name != QLatin1String(".") && name != QLatin1String(".."))
                    subFolders << folder + name + u'/';
            });
        } catch (const Failure& failure) {
            if (failure.number() == FailureNumber::kPermissionDenied ||
                failure.number() == FailureNumber::kPathNotFound)
                folders.removeOne(folder);
            // Any other failure ends this folder; it keeps its place and what it gave.
        }
    }

    StepTrap trap(scan.dialogs, kScanIdentity);
    if (recurse && !subFolders.isEmpty())
        trap.step(kStepDeeperLevels, [&] { scanLevel(scan, subFolders, true); });
    for (const QString& subFolder : subFolders) {
        trap.step(kStepMerge, [&] {
            if (!IsFolder(subFolder)) return;
            YieldToEventLoop();
            if (mayEnter(subFolder, FileAttributes(subFolder))) folders << subFolder;
        });
    }
}

// Wildcards of the desktop the users come from: "*" and "?", letter case ignored,
// and a trailing ".*" that also matches names without a dot.
class NamePattern {
public:
    explicit NamePattern(const QString& pattern) : pattern_(pattern.toCaseFolded()) {
        if (pattern_.endsWith(QLatin1String(".*"))) withoutDotStar_ = pattern_.chopped(2);
    }

    bool matches(const QString& name) const {
        const QString folded = name.toCaseFolded();
        return globMatch(pattern_, folded) ||
               (!withoutDotStar_.isNull() && globMatch(withoutDotStar_, folded));
    }

private:
    static bool globMatch(QStringView pattern, QStringView text) {
        qsizetype p = 0, t = 0, starP = -1, starT = 0;
        while (t < text.size()) {
            if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
                ++p;
                ++t;
            } else if (p < pattern.size() && pattern[p] == u'*') {
                starP = p++;
                starT = t;
            } else if (starP >= 0) {
                p = starP + 1;
                t = ++starT;
            } else {
                return false;
            }
        }
        while (p < pattern.size() && pattern[p] == u'*') ++p;
        return p == pattern.size();
    }

    QString pattern_;
    QString withoutDotStar_;
};

}  // namespace

bool RealFolders::add(const QString& folder) {
    int error = 0;
    const auto status = StatusOf(folder, &error);
    if (!status) throw fileSystemFailure(error, folder);
    return folders_.emplace(status->device, status->inode).second;
}

void ListSubFolders(const QString& folder, const std::function<void(const QString& name)>& each) {
    QStringList names;
    readEntries(folder, [&](const QString& name, FileKind kind) {
        if (kind == FileKind::kFolder) names << name;
    });
    sortNames(names.begin(), names.end());
    for (const QString& name : names) each(name);
}

void GetSubDirectories2016(Dialogs& dialogs, QStringList& folders, bool recurse,
                           const SubFolderLister& lister) {
    Scan scan{dialogs, lister, {}};
    scanLevel(scan, folders, recurse);
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern) {
    QString prefix = folder;
    if (!prefix.endsWith(u'/')) prefix += u'/';
    const NamePattern matcher(pattern);
    QStringList names;
    names.reserve(kFirstNamePlaces + 1);
    names << QString();
    readEntries(prefix, [&](const QString& name, FileKind kind) {
        // A file is what FileExistsOnDisk answers true for: an existing regular file.
        if (kind != FileKind::kFile || !matcher.matches(name)) return;
        if (names.size() == names.capacity()) names.reserve(names.size() + kNameGrowth);
        names << name;
    });
    sortNames(names.begin() + 1, names.end());
    return names;
}

bool NameMatchesPattern(const QString& name, const QString& pattern) {
    return NamePattern(pattern).matches(name);
}

bool NameHasBadChars(const QString& name) {
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?') return true;
    }
    return false;
}

}  // namespace larkspan
