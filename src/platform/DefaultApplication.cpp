// GIO before any Qt header: GIO uses "signals" as a name, which Qt defines as a keyword.
// clang-format off
#include <gio/gio.h>
// clang-format on

#include "DefaultApplication.h"

#include <memory>

namespace larkspan {

QString defaultApplicationName(const QString& mimeType) {
    const std::unique_ptr<GAppInfo, decltype(&g_object_unref)> application(
        g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE), g_object_unref);
    if (!application) return {};
    return QString::fromUtf8(g_app_info_get_name(application.get()));
}

}  // namespace larkspan
