#include "ProfileSettings.h"

#include <QXmlStreamWriter>

namespace larkspan {
namespace {

struct Setting {
    const char* path;
    const char* name;
    const char* value;
};

// Writer's word completion would collect the words of every document loaded, a
// fifth of the work on a long one, for suggestions nobody sees.
//
// Measured on LibreOffice 7.4 with documents that link an image, an OLE object,
// a section and a template to files and to a server on loopback; the load
// arguments alone (read-only, no macros, no link updates) still let it:
//  - read a linked local image, and fetch a linked image and OLE object from
//    the server: blocked for any document whose folder is not a trusted one;
//  - fetch the template named in meta.xml (OPTIONS, HEAD, GET), which it reads
//    before it looks at the update mode: with every internet request sent to a
//    proxy that is not there, loopback included, it opened no connection at all;
//  - run a load-event macro when a load asks for it: macros are off as a whole.
// Fields keep the results they were saved with (documents saved by the office
// ask for the refresh themselves; loading turns that off as well).
constexpr Setting kSettings[] = {
    {"/org.openoffice.Office.Writer/Content/Update", "Field", "false"},
    {"/org.openoffice.Office.Writer/AutoFunction/Completion", "CollectWords", "false"},
    {"/org.openoffice.Office.Writer/AutoFunction/Completion", "Enable", "false"},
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

QByteArray ProfileSettingsFile(const QString& officeVersion) {
    const QString registry = QStringLiteral("http://openoffice.org/2001/registry");
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeNamespace(registry, QStringLiteral("oor"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xs"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("xsi"));
    xml.writeStartElement(registry, QStringLiteral("items"));
    const auto item = [&](const QString& path, const QString& name, const QString& value) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(registry, QStringLiteral("path"), path);
        xml.writeStartElement(QStringLiteral("prop"));
        xml.writeAttribute(registry, QStringLiteral("name"), name);
        xml.writeAttribute(registry, QStringLiteral("op"), QStringLiteral("fuse"));
        xml.writeTextElement(QStringLiteral("value"), value);
        xml.writeEndElement();
        xml.writeEndElement();
    };
    for (const Setting& setting : kSettings)
        item(QLatin1String(setting.path), QLatin1String(setting.name),
             QLatin1String(setting.value));
    // Until the profile records the office's version, every start runs the
    // graphics self-tests again.
    if (!officeVersion.isEmpty())
        item(QStringLiteral("/org.openoffice.Setup/Product"), QStringLiteral("ooSetupLastVersion"),
             officeVersion);
    xml.writeEndDocument();
    return bytes;
}

}  // namespace larkspan
