#include "FolderIntake.h"

#include <algorithm>

#include "FolderScan.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

constexpr int kDotFile = Attribute::kHidden | Attribute::kArchive;

}  // namespace

bool FolderNameIsSkipped(const QString& name) {
    return name.startsWith(u'~');
}

bool FolderFileIsAddable(const QString& path) {
    // Only a dot-name can carry the hidden bit, so other names need no second look.
    return FileExistsOnDisk(path) &&
           (!ExtractFileName(path).startsWith(u'.') || FileAttributes(path) != kDotFile);
}

QStringList FolderFilesToTake(const QString& folder, const QStringList& patterns,
                              const std::function<void()>& pace) {
    const QString listed = folder.endsWith(u'/') ? folder.chopped(1) : folder;
    // One listing whatever the number of patterns, so the names stay in one order.
    const bool onePattern = patterns.size() == 1;
    const QStringList names =
        ListFolderFiles(listed, onePattern ? patterns[0] : QStringLiteral("*"));
    QStringList paths;
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (pace) pace();
        const QString& name = names[i];
        if (FolderNameIsSkipped(name)) continue;
        if (!onePattern && std::none_of(patterns.begin(), patterns.end(), [&](const QString& p) {
                return NameMatchesPattern(name, p);
            }))
            continue;
        const QString path = listed + u'/' + name;
        try {
            if (FolderFileIsAddable(path)) paths << NormalizeBackslashes(path);
        } catch (const Failure&) {
            // Gone after the listing.
        }
    }
    return paths;
}

}  // namespace larkspan
