#pragma once

// Small PDF files written by hand, for comparing pages without an office.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace larkspan {

// One A4 page: lines of text from the top at a line gap, and a black bar
// across the top when asked (a header picture drawn as a block).
struct TestPage {
    QStringList lines;
    double lineGap = 14;
    bool blackBar = false;
};

inline QByteArray PageStream(const TestPage& page) {
    QByteArray stream;
    if (page.blackBar) stream += "0 g 72 780 451 40 re f\n";
    stream += "BT /F1 12 Tf\n";
    double y = 760;
    for (const QString& line : page.lines) {
        stream += QByteArray("1 0 0 1 72 ") + QByteArray::number(y) + " Tm (" + line.toLatin1() +
                  ") Tj\n";
        y -= page.lineGap;
    }
    return stream + "ET\n";
}

// A PDF file as small as it can be: Helvetica, which poppler draws with the
// system's metric twin, one content stream a page.
inline QByteArray Pdf(const std::vector<TestPage>& pages) {
    std::vector<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                    {},
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (const TestPage& page : pages) {
        const int number = int(objects.size()) + 1;
        kids += QByteArray::number(number) + " 0 R ";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << "
            "/Font << /F1 3 0 R >> >> /Contents " +
            QByteArray::number(number + 1) + " 0 R >>");
        const QByteArray stream = PageStream(page);
        objects.push_back("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" +
                          stream + "endstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                 QByteArray::number(qsizetype(pages.size())) + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref =
        "xref\n0 " + QByteArray::number(qsizetype(objects.size()) + 1) + "\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(qsizetype(i) + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const QByteArray start = QByteArray::number(pdf.size());
    return pdf + xref + "trailer\n<< /Size " + QByteArray::number(qsizetype(objects.size()) + 1) +
           " /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

}  // namespace larkspan
