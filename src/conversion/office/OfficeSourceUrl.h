#pragma once

#include <QString>

namespace larkspan {

// The URL the office loads a source from. LibreOffice 7.4 turns the URL of a
// read-only load into a text path and loses bytes that are not UTF-8 (measured: the
// load fails), so such a source is given through a link with a UTF-8 name in a
// private folder of this process, made once per path. Throws Failure when no link
// can be made.
QString OfficeSourceUrl(const QString& path);
// The folder of those links; "" while none was made.
QString SourceLinksFolder();
// Removes the links and their folder; for a program that ends without running its
// static destructors (the window ends at once).
void RemoveSourceLinks() noexcept;

// The path a user knows for a URL the office names: a file URL decoded byte for
// byte, a source's link as the source itself; any other URL as it is.
QString ShownPath(const QString& url);

}  // namespace larkspan
