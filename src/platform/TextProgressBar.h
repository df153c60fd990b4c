#pragma once

#include <QProgressBar>

namespace larkspan {

// A progress bar that takes a real-numbered percentage and shows a text of the
// program's choosing on the bar.
class TextProgressBar : public QProgressBar {
    Q_OBJECT
public:
    // Hundredths of a percent, so that 33.33 shows as such.
    static constexpr int kScale = 100;

    explicit TextProgressBar(QWidget* parent = nullptr);

    void setRealValue(double percent);
    double realValue() const { return static_cast<double>(value()) / kScale; }

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    QString text() const override { return caption_; }

private:
    QString caption_;
};

}  // namespace larkspan
