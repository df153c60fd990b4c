#pragma once

// A document handed to the office from memory. Only for the office adapter's
// sources.

#include <QByteArray>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/io/XSeekable.hpp>
#include <cppuhelper/implbase2.hxx>
#include <mutex>

namespace larkspan::uno {

// Bytes the office reads as a file: a package is read by seeking. The office
// reads it from its own threads.
class ByteInputStream final
    : public cppu::WeakImplHelper2<css::io::XInputStream, css::io::XSeekable> {
public:
    explicit ByteInputStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

    sal_Int32 SAL_CALL readBytes(css::uno::Sequence<sal_Int8>& data, sal_Int32 count) override;
    sal_Int32 SAL_CALL readSomeBytes(css::uno::Sequence<sal_Int8>& data, sal_Int32 count) override;
    void SAL_CALL skipBytes(sal_Int32 count) override;
    sal_Int32 SAL_CALL available() override;
    void SAL_CALL closeInput() override {}
    void SAL_CALL seek(sal_Int64 position) override;
    sal_Int64 SAL_CALL getPosition() override;
    sal_Int64 SAL_CALL getLength() override;

private:
    std::mutex mutex_;
    const QByteArray bytes_;
    qsizetype position_ = 0;
};

}  // namespace larkspan::uno
