/*
 * Counts the service's answers, conversion times, office starts and ends, and losses. text renders
 * them as Prometheus counters, a duration histogram and two gauges whose current values the caller
 * passes in.
 */
#include "ServiceMetrics.h"

namespace larkspan::serve {
namespace {

QByteArray number(double value) {
    // Twelve significant digits in the shortest form, so a bound of 0.5 prints as "0.5" and 300 as
    // "300".
    return QByteArray::number(value, 'g', 12);
}

// A label's value with the text format's escapes.
QByteArray label(const QString& value) {
    QByteArray text = value.toUtf8();
    // Backslashes are escaped first, so the backslashes added for quotes and line ends are not
    // doubled.
    text.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return text;
}

void counter(QByteArray& out, const char* name, const char* help) {
    out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + " counter\n";
}

}  // namespace

void ServiceMetrics::answered(const QString& outcome) {
    ++outcomes_[outcome];
}

void ServiceMetrics::converted(const QString& outcome, double seconds) {
    answered(outcome);
    // Buckets are cumulative: a 3-second conversion counts in the 5, 10, 30, 60 and 300 buckets,
    // and one over 300 seconds only in +Inf, which is the total count.
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++bucketCounts_[i];
    ++durationCount_;
    durationSum_ += seconds;
}

QByteArray ServiceMetrics::text(int queued, int working) const {
    QByteArray out;
    counter(out, "larkspan_requests_total", "Requests answered, by outcome.");
    // std::map iterates in key order, so outcomes come out sorted and in the same order every
    // time.
    for (const auto& [outcome, count] : outcomes_)
        out += "larkspan_requests_total{outcome=\"" + label(outcome) + "\"} " +
               QByteArray::number(count) + '\n';
    out +=
        "# HELP larkspan_conversion_seconds Time from a request's arrival to its answer.\n"
        "# TYPE larkspan_conversion_seconds histogram\n";
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        out += "larkspan_conversion_seconds_bucket{le=\"" + number(kBuckets[i]) + "\"} " +
               QByteArray::number(bucketCounts_[i]) + '\n';
    // The +Inf bucket is every conversion timed, the same figure as the count.
    out += "larkspan_conversion_seconds_bucket{le=\"+Inf\"} " + QByteArray::number(durationCount_) +
           "\nlarkspan_conversion_seconds_sum " + number(durationSum_) +
           "\nlarkspan_conversion_seconds_count " + QByteArray::number(durationCount_) + '\n';
    out +=
        "# HELP larkspan_queue_length Requests waiting for an office.\n"
        "# TYPE larkspan_queue_length gauge\nlarkspan_queue_length " +
        QByteArray::number(queued) +
        "\n# HELP larkspan_conversions_in_progress Requests an office works on.\n"
        "# TYPE larkspan_conversions_in_progress gauge\nlarkspan_conversions_in_progress " +
        QByteArray::number(working) + '\n';
    counter(out, "larkspan_offices_started_total", "Offices that became ready.");
    out += "larkspan_offices_started_total " + QByteArray::number(officesStarted_) + '\n';
    counter(out, "larkspan_offices_ended_total",
            "Offices ended (by themselves, at a limit, worn out).");
    out += "larkspan_offices_ended_total " + QByteArray::number(officesEnded_) + '\n';
    counter(out, "larkspan_losses_total", "Outputs that lost content, by what they lost.");
    // Losses, like outcomes, appear only once a kind has been counted.
    for (const auto& [kind, count] : losses_)
        out += "larkspan_losses_total{kind=\"" + label(kind) + "\"} " + QByteArray::number(count) +
               '\n';
    return out;
}

}  // namespace larkspan::serve
