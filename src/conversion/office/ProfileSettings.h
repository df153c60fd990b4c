#pragma once

#include <QString>

namespace larkspan {

// Profile settings that keep a document from a stranger inside itself: its
// macros stay off, and its links to files and servers are never followed.
// Returned as registrymodifications.xcu items, for a profile the office has not
// yet started with.
QString strangerDocumentSettingItems();

}  // namespace larkspan
