// The component the office loads to take a document's content, or reshape it,
// in its own process: one call from Larkspan instead of a round trip for every
// question.
// UNO alone: nothing of Larkspan's Qt code goes into the office.

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>

#include "CollectorProtocol.h"
#include "UnoContent.h"
#include "UnoModel.h"
#include "UnoReshape.h"
#include "WorkTicker.h"

namespace larkspan::uno {
namespace {

// The job the office instantiates through the factory below. Each execute call decodes one request
// and answers it with one Any.
class ContentCollector final
    : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
public:
    // The context is kept only so that a request with a load descriptor can load its document.
    explicit ContentCollector(Reference<css::uno::XComponentContext> context)
        : context_(std::move(context)) {}

    // Decoding comes first, so a malformed request throws before any work starts. Reshaping takes
    // precedence over collecting: a request with both a document and reshaping is reshaped, not
    // summarised.
    Any SAL_CALL execute(const css::uno::Sequence<css::beans::NamedValue>& arguments) override {
        const CollectorRequest request = requestFromJobArguments(arguments);
        // The ticker lives for the whole call, so every branch below reports its work through
        // request.progress.
        const WorkTicker ticker(request.progress);
        if (request.reshaping)
            return reshapedToAny(reshapeForWord97(request.document, *request.reshaping));
        if (request.document.is())
            return collectContent(request.document, request.countPages, request.everyPageStyle)
                .toAny();
        const Reference<css::lang::XComponent> loaded =
            loadModel(context_, OUString::createFromAscii(kTextDocumentService), request.loading);
        // The closer is built before collecting, so it outlasts collectContent's use of the loaded
        // document.
        const DocumentCloser closer{loaded};
        return collectContent(loaded, request.countPages, request.everyPageStyle).toAny();
    }

    OUString SAL_CALL getImplementationName() override {
        return OUString::createFromAscii(kContentCollectorName);
    }
    sal_Bool SAL_CALL supportsService(const OUString& name) override {
        return cppu::supportsService(this, name);
    }
    css::uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override {
        // The one service name offered is the implementation name itself.
        const OUString name = getImplementationName();
        return css::uno::Sequence<OUString>(&name, 1);
    }

private:
    const Reference<css::uno::XComponentContext> context_;
};

Reference<XInterface> SAL_CALL
createCollector(const Reference<css::uno::XComponentContext>& context) {
    // The factory expects an XInterface, reached through OWeakObject.
    return static_cast<cppu::OWeakObject*>(new ContentCollector(context));
}

}  // namespace
}  // namespace larkspan::uno

// What the office's shared-library loader asks for by name.
extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* name, void*, void*) {
    using namespace larkspan::uno;
    // Any other implementation name gets null, which the loader takes to mean this library does
    // not provide it.
    if (rtl_str_compare(name, kContentCollectorName) != 0) return nullptr;
    const OUString implementation = OUString::createFromAscii(kContentCollectorName);
    const Reference<css::lang::XSingleComponentFactory> factory =
        cppu::createSingleComponentFactory(createCollector, implementation,
                                           css::uno::Sequence<OUString>(&implementation, 1));
    // The Reference releases its own hold when the function returns, so the extra acquire gives
    // the returned raw pointer a reference of its own, for the loader to take over.
    factory->acquire();
    return factory.get();
}
