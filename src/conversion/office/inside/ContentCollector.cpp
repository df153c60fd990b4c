// The component the office loads to take a document's content, or reshape it,
// in its own process: one call from Larkspan instead of a round trip for every
// question.
// UNO alone: nothing of Larkspan's Qt code goes into the office.

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>

#include "UnoContent.h"
#include "UnoModel.h"
#include "UnoReshape.h"
#include "WorkTicker.h"

namespace larkspan::uno {
namespace {

class ContentCollector final
    : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
public:
    explicit ContentCollector(Reference<css::uno::XComponentContext> context)
        : context_(std::move(context)) {}

    Any SAL_CALL execute(const css::uno::Sequence<css::beans::NamedValue>& arguments) override {
        Reference<css::lang::XComponent> document;
        bool countPages = false;
        bool everyPageStyle = false;
        bool reshape = false;
        Reshaping reshaping;
        css::uno::Sequence<css::beans::PropertyValue> loading;
        Reference<css::task::XStatusIndicator> progress;
        for (const css::beans::NamedValue& argument : arguments) {
            if (argument.Name.equalsAscii(kCollectDocument)) argument.Value >>= document;
            if (argument.Name.equalsAscii(kCollectPages)) argument.Value >>= countPages;
            if (argument.Name.equalsAscii(kCollectEveryPageStyle))
                argument.Value >>= everyPageStyle;
            if (argument.Name.equalsAscii(kCollectLoading)) argument.Value >>= loading;
            if (argument.Name.equalsAscii(kReshapeForWord97)) argument.Value >>= reshape;
            if (argument.Name.equalsAscii(kReshapeOpensFrames))
                argument.Value >>= reshaping.openFramesHoldingFrames;
            if (argument.Name.equalsAscii(kReshapeFreesTables))
                argument.Value >>= reshaping.freeTablesInFrames;
            if (argument.Name.equalsAscii(kReshapeWidestTable))
                argument.Value >>= reshaping.widestTable;
            if (argument.Name.equalsAscii(kReshapeRestartsLists))
                argument.Value >>= reshaping.restartLists;
            if (argument.Name.equalsAscii(kCollectProgress)) argument.Value >>= progress;
        }
        const WorkTicker ticker(progress);
        if (document.is() && reshape) return reshapedToAny(reshapeForWord97(document, reshaping));
        if (document.is()) return collectContent(document, countPages).toAny();
        if (!loading.hasElements())
            throw css::lang::IllegalArgumentException("no document to collect", *this, 0);
        const Reference<css::lang::XComponent> loaded =
            loadModel(context_, OUString::createFromAscii(kTextDocumentService), loading);
        const DocumentCloser closer{loaded};
        return collectContent(loaded, false, everyPageStyle).toAny();
    }

    OUString SAL_CALL getImplementationName() override {
        return OUString::createFromAscii(kContentCollectorName);
    }
    sal_Bool SAL_CALL supportsService(const OUString& name) override {
        return cppu::supportsService(this, name);
    }
    css::uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override {
        const OUString name = getImplementationName();
        return css::uno::Sequence<OUString>(&name, 1);
    }

private:
    const Reference<css::uno::XComponentContext> context_;
};

Reference<XInterface> SAL_CALL
createCollector(const Reference<css::uno::XComponentContext>& context) {
    return static_cast<cppu::OWeakObject*>(new ContentCollector(context));
}

}  // namespace
}  // namespace larkspan::uno

// What the office's shared-library loader asks for by name.
extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* name, void*, void*) {
    using namespace larkspan::uno;
    if (rtl_str_compare(name, kContentCollectorName) != 0) return nullptr;
    const OUString implementation = OUString::createFromAscii(kContentCollectorName);
    const Reference<css::lang::XSingleComponentFactory> factory =
        cppu::createSingleComponentFactory(createCollector, implementation,
                                           css::uno::Sequence<OUString>(&implementation, 1));
    factory->acquire();
    return factory.get();
}
