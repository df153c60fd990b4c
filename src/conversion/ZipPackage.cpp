#include "ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>

#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// Longer than any mimetype a package carries.
constexpr qint64 kMimeTypeLimit = 200;

}  // namespace

struct ZipPackage::Archive {
    zip_t* zip = nullptr;
    ~Archive() { zip_discard(zip); }
};

ZipPackage::ZipPackage(const QString& path) {
    // libzip would wait on a pipe or a device; a package is a file.
    if (!IsRegularFile(path)) return;
    QByteArray native;
    try {
        native = NativePath(path);
    } catch (const Failure&) {
        return;
    }
    int error = 0;
    zip_t* zip = zip_open(native.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        duplicateEntry_ = error == ZIP_ER_EXISTS;
        return;
    }
    archive_ = std::make_unique<Archive>();
    archive_->zip = zip;
    if (zip_get_num_entries(zip, 0) <= 0) archive_.reset();
}

ZipPackage::~ZipPackage() = default;

namespace {

// An entry read as it is inflated, a piece at a time.
class EntryDevice final : public QIODevice {
public:
    EntryDevice(zip_file_t* file, qint64 limit) : file_(file), left_(limit) {
        open(ReadOnly | Unbuffered);
    }
    ~EntryDevice() override { zip_fclose(file_); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        // One byte past the limit tells a longer entry from one of its size.
        const zip_int64_t got =
            zip_fread(file_, data, static_cast<zip_uint64_t>(std::min(size, left_ + 1)));
        if (got < 0) setErrorString(QString::fromUtf8(zip_file_strerror(file_)));
        if (got < 0 || got > left_) return -1;
        left_ -= got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* const file_;
    qint64 left_;
};

}  // namespace

qint64 ZipPackage::entrySize(const QByteArray& name) const {
    if (!archive_ || name.contains('\0')) return -1;
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat(archive_->zip, name.constData(), ZIP_FL_ENC_RAW, &status) != 0 ||
        !(status.valid & ZIP_STAT_SIZE))
        return -1;
    return static_cast<qint64>(std::min<zip_uint64_t>(status.size, INT64_MAX));
}

std::unique_ptr<QIODevice> ZipPackage::open(const QByteArray& name, qint64 limit) const {
    const qint64 size = entrySize(name);
    if (size < 0 || size > limit) return nullptr;
    zip_file_t* file = zip_fopen(archive_->zip, name.constData(), ZIP_FL_ENC_RAW);
    if (!file) return nullptr;
    return std::make_unique<EntryDevice>(file, limit);
}

std::optional<QByteArray> ZipPackage::read(const QByteArray& name, qint64 limit) const {
    if (!archive_ || name.contains('\0')) return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive_->zip, name.constData(), ZIP_FL_ENC_RAW);
    zip_stat_t status;
    zip_stat_init(&status);
    if (index < 0 ||
        zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &status) != 0 ||
        !(status.valid & ZIP_STAT_SIZE) || status.size > static_cast<zip_uint64_t>(limit))
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) return std::nullopt;
    // Read in pieces rather than into a buffer of the declared size: the size is
    // only a claim until the CRC at the end has matched.
    QByteArray bytes;
    char buffer[64 * 1024];
    bool whole = false;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) break;
        if (got == 0) {
            whole = true;
            break;
        }
        if (bytes.size() + got > limit) break;
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    // libzip checks the CRC as the last bytes are read.
    whole = zip_fclose(file) == 0 && whole;
    if (!whole || static_cast<zip_uint64_t>(bytes.size()) != status.size) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ZipPackage::firstEntryName() const {
    if (!archive_) return std::nullopt;
    const char* name = zip_get_name(archive_->zip, 0, ZIP_FL_ENC_RAW);
    if (!name) return std::nullopt;
    return QByteArray(name);
}

bool ZipPackage::isFirstEntryStored() const {
    zip_stat_t status;
    zip_stat_init(&status);
    return archive_ && zip_stat_index(archive_->zip, 0, 0, &status) == 0 &&
           (status.valid & ZIP_STAT_COMP_METHOD) && status.comp_method == ZIP_CM_STORE;
}

namespace {

// The bytes libzip wrote into a buffer source.
std::optional<QByteArray> bytesOf(zip_source_t* source) {
    if (zip_source_open(source) != 0) return std::nullopt;
    QByteArray bytes;
    char buffer[64 * 1024];
    zip_int64_t got = 0;
    while ((got = zip_source_read(source, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(got));
    zip_source_close(source);
    if (got < 0) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<QByteArray> ZipPackage::withEntryReplaced(const QByteArray& name,
                                                        const QByteArray& bytes) const {
    if (!archive_ || zip_name_locate(archive_->zip, name.constData(), ZIP_FL_ENC_RAW) < 0)
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* written = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!written) return std::nullopt;
    // Kept past the copy's close, which would free it, to read what was written.
    zip_source_keep(written);
    zip_t* copy = zip_open_from_source(written, ZIP_TRUNCATE, nullptr);
    bool complete = copy != nullptr;
    const zip_int64_t entries = complete ? zip_get_num_entries(archive_->zip, 0) : 0;
    for (zip_int64_t index = 0; complete && index < entries; ++index) {
        const auto at = static_cast<zip_uint64_t>(index);
        const char* entryName = zip_get_name(archive_->zip, at, ZIP_FL_ENC_RAW);
        zip_source_t* entry =
            !entryName          ? nullptr
            : name == entryName ? zip_source_buffer(copy, bytes.constData(),
                                                    static_cast<zip_uint64_t>(bytes.size()), 0)
                                // As stored: the unpacked mimetype stays unpacked and first.
                                : zip_source_zip(copy, archive_->zip, at, ZIP_FL_COMPRESSED, 0, -1);
        complete = entry && zip_file_add(copy, entryName, entry, ZIP_FL_ENC_RAW) >= 0;
        if (entry && !complete) zip_source_free(entry);
    }
    if (!complete || zip_close(copy) != 0) {
        if (copy) zip_discard(copy);
        zip_source_free(written);
        return std::nullopt;
    }
    std::optional<QByteArray> package = bytesOf(written);
    zip_source_free(written);
    return package;
}

QString PackageMimeType(const QString& path) {
    const ZipPackage package(path);
    // OpenDocument keeps the type first and unpacked, so that the first bytes tell it.
    if (package.firstEntryName() != "mimetype" || !package.isFirstEntryStored()) return {};
    const auto type = package.read("mimetype", kMimeTypeLimit);
    return type ? QString::fromLatin1(*type).trimmed() : QString();
}

}  // namespace larkspan
