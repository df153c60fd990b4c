#pragma once

// The progress the office reports while it loads and stores. Only for the
// office adapter's sources.

#include <atomic>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cstdint>

#include "conversion/office/inside/UnoTypes.h"

namespace larkspan::uno {

// Given to every load and store as their status indicator: counts each step
// the office reports, so that a watcher can tell an office that works from one
// that hangs. A repeated value is no step.
class ProgressIndicator : public cppu::WeakImplHelper1<css::task::XStatusIndicator> {
public:
    void SAL_CALL start(const OUString& text, sal_Int32 range) override;
    void SAL_CALL end() override;
    void SAL_CALL setText(const OUString& text) override;
    void SAL_CALL setValue(sal_Int32 value) override;
    void SAL_CALL reset() override;

    // Steps reported so far; read from any thread.
    std::uint64_t steps() const { return steps_.load(std::memory_order_relaxed); }

    // The argument that makes a load or a store report here.
    css::beans::PropertyValue argument();

private:
    void step() { steps_.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<std::uint64_t> steps_{0};
    std::atomic<sal_Int32> value_{-1};
};

}  // namespace larkspan::uno
