#include "TextProgressBar.h"

#include <cmath>

#include "Failure.h"

namespace larkspan {

TextProgressBar::TextProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100 * kScale);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void TextProgressBar::setRealValue(double percent) {
    if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0)
        throw Failure(FailureNumber::kInvalidPropertyValue,
                      QStringLiteral("Invalid property value"));
    setValue(static_cast<int>(std::lround(percent * kScale)));
}

void TextProgressBar::setCaption(const QString& caption) {
    caption_ = caption;
    // The accessible name says what the bar is; its caption is read as the description.
    setAccessibleDescription(caption);
    update();
}

}  // namespace larkspan
