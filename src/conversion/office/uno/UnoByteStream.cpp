/*
 * Serves a QByteArray to the office as a seekable input stream: one read position is shared by
 * every call and guarded by the mutex, since the office reads from its own threads.
 */
#include "UnoByteStream.h"

#include <algorithm>
#include <com/sun/star/io/BufferSizeExceededException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <cstring>

namespace larkspan::uno {

sal_Int32 ByteInputStream::readBytes(css::uno::Sequence<sal_Int8>& data, sal_Int32 count) {
    if (count < 0) throw css::io::BufferSizeExceededException();
    const std::lock_guard lock(mutex_);
    // Reads at most what remains: with 10 bytes at position 8, a request for 5 gives 2, and at the
    // end it gives 0.
    const auto got = static_cast<sal_Int32>(std::min<qsizetype>(count, bytes_.size() - position_));
    data.realloc(got);
    std::memcpy(data.getArray(), bytes_.constData() + position_, static_cast<std::size_t>(got));
    position_ += got;
    return got;
}

sal_Int32 ByteInputStream::readSomeBytes(css::uno::Sequence<sal_Int8>& data, sal_Int32 count) {
    return readBytes(data, count);
}

void ByteInputStream::skipBytes(sal_Int32 count) {
    if (count < 0) throw css::io::BufferSizeExceededException();
    const std::lock_guard lock(mutex_);
    // Skipping past the end stops at the end instead of failing.
    position_ = std::min<qsizetype>(position_ + count, bytes_.size());
}

sal_Int32 ByteInputStream::available() {
    const std::lock_guard lock(mutex_);
    // Clamped because a remainder larger than the largest sal_Int32 would not fit the result.
    return static_cast<sal_Int32>(std::min<qsizetype>(bytes_.size() - position_, SAL_MAX_INT32));
}

void ByteInputStream::seek(sal_Int64 position) {
    if (position < 0 || position > bytes_.size())
        throw css::lang::IllegalArgumentException("position outside the stream", {}, 0);
    const std::lock_guard lock(mutex_);
    position_ = static_cast<qsizetype>(position);
}

sal_Int64 ByteInputStream::getPosition() {
    const std::lock_guard lock(mutex_);
    return position_;
}

sal_Int64 ByteInputStream::getLength() {
    // No lock: the bytes are const, so their size never changes.
    return bytes_.size();
}

}  // namespace larkspan::uno
