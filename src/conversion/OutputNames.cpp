/*
 * Builds output paths from a source path and keeps the outputs of one batch apart. OutputPathFor
 * composes OutputStem, StemInFolder and OutputFromStem. OutputClaims hands each source a path no
 * other source holds, comparing file names case-folded and numbering clashes with NumberedOutput;
 * it remembers each answer in given_ so that a repeated request gets the same path.
 */
#include "OutputNames.h"

#include "platform/Paths.h"

namespace larkspan {

QString OutputStem(const QString& source) {
    const QString folder = ExtractFolder(source);
    const QString name = ExtractFileName(source);
    // Only the file name is searched, and a dot at index 0 is not an extension: "report.v2.odt"
    // gives "report.v2", while ".profile" stays whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return folder + base + u'.';
}

QString StemInFolder(const QString& folder, const QString& stem) {
    return NormalizeBackslashes(folder + u'/' + ExtractFileName(stem));
}

QString OutputFromStem(const QString& stem, const QString& extension) {
    return NormalizeBackslashes(stem + extension);
}

QString OutputPathFor(const QString& source, bool intoFolder, const QString& outputFolder,
                      const QString& extension) {
    const QString stem = OutputStem(source);
    // Both branches go through StemInFolder, so the separator it inserts and the collapsing of
    // doubled separators apply beside the source too.
    return OutputFromStem(
        intoFolder ? StemInFolder(outputFolder, stem) : StemInFolder(ExtractFolder(source), stem),
        extension);
}

QString WriterInputFilter(const QString& source) {
    const QString name = ExtractFileName(source);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The suffix is lowercased, so "NOTES.ODT" still maps to writer8; a name without a dot gets an
    // empty suffix and so an empty filter.
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (suffix == QLatin1String("odt")) return QStringLiteral("writer8");
    if (suffix == QLatin1String("ott")) return QStringLiteral("writer8_template");
    if (suffix == QLatin1String("sxw")) return QStringLiteral("StarOffice XML (Writer)");
    if (suffix == QLatin1String("stw"))
        return QStringLiteral("writer_StarOffice_XML_Writer_Template");
    return {};
}

QString NumberedOutput(const QString& output, int number) {
    const QString name = ExtractFileName(output);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The cut is the file name's last dot, counted in the whole path: "/out/name.doc" gives 13 - 8
    // + 4 = 9, so the result is "/out/name (2).doc"; without an extension the number goes at the
    // end.
    const qsizetype cut = dot > 0 ? output.size() - name.size() + dot : output.size();
    return output.left(cut) + QStringLiteral(" (%1)").arg(number) + output.mid(cut);
}

QString OutputClaims::claimKey(const QString& path) {
    const QString name = ExtractFileName(path);
    // Only the file name is case-folded, so the folder part still compares exactly.
    return path.left(path.size() - name.size()) + name.toCaseFolded();
}

QString OutputClaims::claim(const QString& source, const QString& output) {
    // The NUL between the two parts keeps different source and output splits of the same text from
    // sharing a key.
    const QString request = source + QChar(u'\0') + output;
    if (const auto it = given_.constFind(request); it != given_.constEnd()) return *it;
    QString candidate = output;
    // Each candidate is numbered from the wanted output, not the last candidate: "a.doc", then "a
    // (2).doc", then "a (3).doc".
    for (int n = 2; taken_.contains(claimKey(candidate)); ++n)
        candidate = NumberedOutput(output, n);
    taken_.insert(claimKey(candidate));
    given_.insert(request, candidate);
    return candidate;
}

}  // namespace larkspan
