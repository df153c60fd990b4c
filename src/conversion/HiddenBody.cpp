#include "HiddenBody.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <vector>

#include "XmlCopy.h"
#include "ZipPackage.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// A section the office may hide: hidden outright, or shown on a condition,
// which the office hangs on whatever the condition says.
bool mayBeHidden(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() != QLatin1String("display")) continue;
        return attribute.value() == QLatin1String("none") ||
               attribute.value() == QLatin1String("condition");
    }
    return false;
}

bool isContent(QStringView name) {
    return name == QLatin1String("p") || name == QLatin1String("h") ||
           name == QLatin1String("table");
}

// What stands in the body without being its text: the record of tracked
// changes (a deletion's paragraphs are no longer there), and drawings, whose
// text boxes the office lays out apart from the body's own flow.
bool isBesideTheText(const QXmlStreamReader& xml) {
    const QStringView space = xml.namespaceUri();
    return xml.name() == QLatin1String("tracked-changes") ||
           space == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0") ||
           space == QLatin1String("http://openoffice.org/2000/drawing");
}

struct Body {
    bool onlyHiddenSections = false;
    // Which end tag, counted from the document's start, closes the element that
    // holds the outermost sections; and the namespace of the text elements.
    qint64 endOfText = -1;
    QString textNamespace;
};

// Follows the body of a content.xml token by token; done() once the answer is known.
class BodyWalk {
public:
    void start(const QXmlStreamReader& xml) {
        ++depth_;
        if (besideFrom_ > 0) return;
        if (hidden_.empty()) {
            // The body's text, and whatever declarations it starts with, hold no
            // paragraph that is not content.
            if (depth_ == 2 && xml.name() == QLatin1String("body")) open(false, false);
            return;
        }
        if (isBesideTheText(xml)) {
            besideFrom_ = depth_;
            return;
        }
        bool inHidden = hidden_.back();
        const bool section = xml.name() == QLatin1String("section");
        if (section && !inSection_.back() && textDepth_ == 0) {
            textDepth_ = hidden_.size();
            body_.textNamespace = xml.namespaceUri().toString();
        }
        if (section && mayBeHidden(xml.attributes())) {
            inHidden = true;
            sawHiddenSection_ = true;
        }
        // Anything outside a hidden section gives the office its footing.
        if (!inHidden && isContent(xml.name())) done_ = true;
        open(inHidden, inSection_.back() || section);
    }

    void end() {
        ++ends_;
        if (besideFrom_ > 0) {
            if (besideFrom_ == depth_) besideFrom_ = 0;
        } else if (!hidden_.empty()) {
            if (hidden_.size() == textDepth_) body_.endOfText = ends_;
            hidden_.pop_back();
            inSection_.pop_back();
            if (hidden_.empty()) {
                body_.onlyHiddenSections = sawHiddenSection_;
                done_ = true;
            }
        }
        --depth_;
    }

    bool done() const { return done_; }
    const Body& body() const { return body_; }

private:
    void open(bool inHidden, bool inSection) {
        hidden_.push_back(inHidden);
        inSection_.push_back(inSection);
    }

    Body body_;
    qint64 ends_ = 0;
    int depth_ = 0;
    // The depth of the element beside the text being passed over, or 0.
    int besideFrom_ = 0;
    // For each open element from the body down: whether it lies in a hidden
    // section, and whether it is or lies in a section.
    std::vector<bool> hidden_;
    std::vector<bool> inSection_;
    std::size_t textDepth_ = 0;
    bool sawHiddenSection_ = false;
    bool done_ = false;
};

// Reads no further than it takes to know; nullopt when the XML ends or breaks
// before the answer.
std::optional<Body> readBody(QIODevice& device) {
    QXmlStreamReader xml(&device);
    BodyWalk walk;
    while (!walk.done() && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) walk.start(xml);
        if (token == QXmlStreamReader::EndElement) walk.end();
    }
    if (!walk.done() || xml.hasError()) return std::nullopt;
    return walk.body();
}

enum class Mending { kDone, kTooLarge, kUnreadable };

// The content written out again with the paragraph before the end tag the
// body named, in UTF-8: any encoding the reader decodes comes out right, and
// nothing else of the document changes but how it is spelt.
Mending writeWithParagraph(QIODevice& device, const Body& body, qint64 limit, QByteArray& out) {
    QXmlStreamReader xml(&device);
    XmlCopy copy(out);
    qint64 ends = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::Invalid) break;
        if (xml.tokenType() == QXmlStreamReader::EndElement && ++ends == body.endOfText)
            copy.addElement(u"p", body.textNamespace);
        copy.take(xml);
        if (copy.flush(xml.atEnd()) > limit) return Mending::kTooLarge;
    }
    return xml.hasError() || ends < body.endOfText ? Mending::kUnreadable : Mending::kDone;
}

// Reads a user's file in pieces for the XML reader.
class FileDevice final : public QIODevice {
public:
    explicit FileDevice(const QString& path) : file_(path) { open(ReadOnly | Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override { return file_.read(data, size); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ReadableFile file_;
};

using DeviceMaker = std::function<std::unique_ptr<QIODevice>()>;

// The content's body read from one device, and when it needs the paragraph,
// written again from another.
std::optional<QByteArray> mended(const DeviceMaker& content, const Body& body, qint64 limit,
                                 Mending& how) {
    const std::unique_ptr<QIODevice> again = content();
    QByteArray out;
    how = again ? writeWithParagraph(*again, body, limit, out) : Mending::kUnreadable;
    if (how != Mending::kDone) return std::nullopt;
    return out;
}

std::optional<Body> hiddenOnlyBody(const DeviceMaker& content) {
    const std::unique_ptr<QIODevice> device = content();
    if (!device) return std::nullopt;
    std::optional<Body> body = readBody(*device);
    if (!body || !body->onlyHiddenSections || body->endOfText < 0) return std::nullopt;
    return body;
}

DocumentForOffice refused(const QString& reason) {
    return {DocumentForOffice::Kind::kRefused, {}, reason};
}

DocumentForOffice mendedPackage(const QString& path, const ZipPackage& package,
                                const QString& shownName, qint64 limit) {
    // A larger content is not read to its end: it could not be mended, and
    // reading it would take the office's time.
    const DeviceMaker content = [&] { return package.open("content.xml", limit); };
    const std::optional<Body> body = hiddenOnlyBody(content);
    if (!body) return {};
    // The copy holds the other entries as they are stored: the file's size bounds them.
    const qint64 left = limit - FileSize(path);
    Mending how = Mending::kTooLarge;
    std::optional<QByteArray> patched = left > 0 ? mended(content, *body, left, how) : std::nullopt;
    if (how == Mending::kTooLarge) return refused(HiddenBodyTooLargeText(shownName, limit));
    if (!patched) return {};
    std::optional<QByteArray> whole = package.withEntryReplaced("content.xml", *patched);
    if (!whole) return {};
    return {DocumentForOffice::Kind::kMended, std::move(*whole), {}};
}

DocumentForOffice mendedFlatDocument(const QString& path, const QString& shownName, qint64 limit) {
    // A flat XML document starts as XML does; anything else is read no further.
    const std::optional<QByteArray> start = ReadFileBytes(path, 64);
    if (!start || !start->trimmed().startsWith("<?xml")) return {};
    if (FileSize(path) > limit) return {};
    const DeviceMaker content = [&] { return std::make_unique<FileDevice>(path); };
    const std::optional<Body> body = hiddenOnlyBody(content);
    if (!body) return {};
    Mending how = Mending::kDone;
    std::optional<QByteArray> patched = mended(content, *body, limit, how);
    if (how == Mending::kTooLarge) return refused(HiddenBodyTooLargeText(shownName, limit));
    if (!patched) return {};
    return {DocumentForOffice::Kind::kMended, std::move(*patched), {}};
}

}  // namespace

std::optional<QByteArray> WithParagraphAfterHiddenSections(const QByteArray& contentXml,
                                                           qint64 limit) {
    QByteArray bytes = contentXml;
    const DeviceMaker content = [&] {
        auto device = std::make_unique<QBuffer>(&bytes);
        device->open(QIODevice::ReadOnly);
        return device;
    };
    const std::optional<Body> body = hiddenOnlyBody(content);
    Mending how = Mending::kDone;
    return body ? mended(content, *body, limit, how) : std::nullopt;
}

DocumentForOffice DocumentForTheOffice(const QString& path, const QString& shownName,
                                       qint64 limit) {
    if (!IsRegularFile(path)) return {};
    const ZipPackage package(path);
    if (package.hasDuplicateEntry()) return refused(DuplicateEntryText(shownName));
    if (package.isValid()) return mendedPackage(path, package, shownName, limit);
    return mendedFlatDocument(path, shownName, limit);
}

}  // namespace larkspan
