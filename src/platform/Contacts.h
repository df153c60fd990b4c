#pragma once

#include <QString>

namespace larkspan {

// Addresses shown or opened by the program, kept together so they change in one place.
inline const QString kSupportEmail = QStringLiteral("support@halvorik.example");
inline const QString kMakerHomePage = QStringLiteral("https://halvorik.example/larkspan/");
inline const QString kOfficeDownloadPage =
    QStringLiteral("https://www.libreoffice.org/download/download/");

}  // namespace larkspan
