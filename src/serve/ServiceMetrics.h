#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <map>

namespace larkspan::serve {

// What the service counted since it started, written in the Prometheus text format.
class ServiceMetrics {
public:
    // A request answered: its outcome ("converted", "lost", a failure's code,
    // "queue_full", "too_large", "bad_request", "unauthorized") and, for a
    // conversion, its seconds.
    void answered(const QString& outcome);
    void converted(const QString& outcome, double seconds);
    void lost(const QString& kind) { ++losses_[kind]; }
    void officeStarted() { ++officesStarted_; }
    void officeEnded() { ++officesEnded_; }
    int officesStarted() const { return officesStarted_; }

    QByteArray text(int queued, int working) const;

private:
    // Upper bounds of the duration buckets, in seconds.
    static constexpr std::array<double, 8> kBuckets{0.5, 1, 2, 5, 10, 30, 60, 300};

    std::map<QString, qint64> outcomes_;
    std::map<QString, qint64> losses_;
    std::array<qint64, kBuckets.size()> bucketCounts_{};
    qint64 durationCount_ = 0;
    double durationSum_ = 0;
    int officesStarted_ = 0;
    int officesEnded_ = 0;
};

}  // namespace larkspan::serve
