#include "ProfileSettings.h"

namespace larkspan {
namespace {

struct Setting {
    const char* path;
    const char* name;
    const char* value;
};

// Measured on LibreOffice 7.4 with documents that link an image, an OLE object,
// a section and a template to files and to a server on loopback; the load
// arguments alone (read-only, no macros, no link updates) still let it:
//  - read a linked local image, and fetch a linked image and OLE object from
//    the server: blocked for any document whose folder is not a trusted one;
//  - fetch the template named in meta.xml (OPTIONS, HEAD, GET), which it reads
//    before it looks at the update mode: with every internet request sent to a
//    proxy that is not there, loopback included, it opened no connection at all;
//  - run a load-event macro when a load asks for it: macros are off as a whole.
constexpr Setting kSettings[] = {
    {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true"},
    {"/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true"},
    {"/org.openoffice.Inet/Settings", "ooInetProxyType", "2"},
    {"/org.openoffice.Inet/Settings", "ooInetNoProxy", ""},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPProxyName", "127.0.0.1"},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPProxyPort", "9"},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPSProxyName", "127.0.0.1"},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPSProxyPort", "9"},
    {"/org.openoffice.Inet/Settings", "ooInetFTPProxyName", "127.0.0.1"},
    {"/org.openoffice.Inet/Settings", "ooInetFTPProxyPort", "9"},
};

}  // namespace

QString strangerDocumentSettingItems() {
    QString items;
    for (const Setting& setting : kSettings)
        items += QStringLiteral(
                     "<item oor:path=\"%1\"><prop oor:name=\"%2\" oor:op=\"fuse\">"
                     "<value>%3</value></prop></item>\n")
                     .arg(QLatin1String(setting.path), QLatin1String(setting.name),
                          QLatin1String(setting.value));
    return items;
}

}  // namespace larkspan
