/*
 * Keeps the bar's integer range in hundredths of a percent and converts real percentages into it.
 * The text shown is always the stored caption.
 */
#include "TextProgressBar.h"

#include "Failure.h"

#include <cmath>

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
    // Rounds to the nearest hundredth, so 33.333 becomes 3333, which reads back as 33.33.
    setValue(static_cast<int>(std::lround(percent * kScale)));
}

void TextProgressBar::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

}  // namespace larkspan
