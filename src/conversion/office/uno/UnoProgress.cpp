#include "UnoProgress.h"

#include "UnoValues.h"

namespace larkspan::uno {

void ProgressIndicator::start(const OUString&, sal_Int32) {
    value_ = -1;
    step();
}

void ProgressIndicator::end() {
    step();
}

void ProgressIndicator::setText(const OUString&) {
    step();
}

void ProgressIndicator::setValue(sal_Int32 value) {
    if (value_.exchange(value) != value) step();
}

void ProgressIndicator::reset() {
    value_ = -1;
    step();
}

css::beans::PropertyValue ProgressIndicator::argument() {
    return property("StatusIndicator", Any(Reference<css::task::XStatusIndicator>(this)));
}

}  // namespace larkspan::uno
