/*
 * Makes the library's services, readers and wizards for the host, each create call returning a new
 * object that the caller owns. Job, contract job and bid services go through withOwnFacade, which
 * builds a second facade with createServiceFacade, constructs the service on it and lets the
 * service adopt it. Readers and the bid wizard are built directly and receive no facade. For jobs,
 * the record decides between two service classes through isHTWJobNode.
 */
#include "TKWServiceFacade.h"

#include "KDSRecord.h"
#include "PRXBidProjectReader.h"
#include "PRXNameConsts.h"
#include "TKWBidProjectReader.h"
#include "TKWBidService.h"
#include "TKWHTJobProjectReader.h"
#include "TKWHTJobService.h"
#include "TKWHTWJobService.h"
#include "TKWJobService.h"
#include "TKWNewBidWizardService.h"
#include "TKWNewTKWService.h"

namespace {

// Makes a service on a facade of its own (see the class comment) and hands that facade to it. An
// exception of the constructor frees both and passes on.
template <class Make>
auto withOwnFacade(TKWServiceFacade &creator, Make make)
{
    // The facade must exist before the service, whose constructor takes it as a raw pointer;
    // ownership follows only once construction has succeeded.
    std::unique_ptr<TKWServiceFacade> own = creator.createServiceFacade();
    using Service = std::remove_pointer_t<decltype(make(own.get()))>;
    // Service is the exact pointee type the callable returns, deduced without running it, so the
    // caller gets that type back with no cast. Holding it here frees the service if the adoption
    // throws.
    std::unique_ptr<Service> service(make(own.get()));
    service->adoptServiceFacade(std::move(own));
    return service.release();
}

} // namespace

TKWServiceFacade::TKWServiceFacade(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseServiceFacade(context, plugins)
{
}

TKWServiceFacade::~TKWServiceFacade() = default;

std::unique_ptr<TKWServiceFacade> TKWServiceFacade::createServiceFacade()
{
    // The constructor takes just the context and the plug-in list, so the module facade and
    // manager are carried over by hand. Without the two setters a service's own facade would lack
    // them. They are read at this moment: setting others on the creator later does not reach a
    // facade already made.
    auto facade = std::make_unique<TKWServiceFacade>(getContextService(), getServicePluginList());
    facade->setModuleServiceFacade(getModuleServiceFacade());
    facade->setModuleFacadeManager(getModuleFacadeManager());
    return facade;
}

bool TKWServiceFacade::isHTWJobNode(const KDSRecord &jobNode)
{
    // The field test comes before the read, so a record without the field is answered here as
    // inside the contract. With the field present, 0 gives false, while 1, 2 or -1 give true.
    if (jobNode.isNull() || !jobNode.hasField(pfnJL_HTType))
        return false;
    return jobNode.asInteger(pfnJL_HTType) != 0;
}

IPRXNewBidWizardService *TKWServiceFacade::createNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins)
{
    // The plug-in list is passed on as given, even when null; the facade's own list is no
    // substitute here.
    return new TKWNewBidWizardService(plugins);
}

IPRXJobService *TKWServiceFacade::createJobService(KDSRecord jobNode, IPRXService *owner)
{
    const bool outsideContract = isHTWJobNode(jobNode);
    // The return type is spelled out because the two branches return different classes, from which
    // a lambda cannot deduce one type; withOwnFacade then holds the service through this common
    // base.
    return withOwnFacade(*this, [&](IPRXServiceFacade *facade) -> PRXBaseJobService * {
        if (outsideContract)
            return new TKWHTWJobService(facade, getContextService(), owner, getServicePluginList(), jobNode);
        return new TKWJobService(facade, getContextService(), owner, getServicePluginList(), jobNode);
    });
}

IPRXBidService *TKWServiceFacade::createBidService()
{
    return withOwnFacade(*this, [&](IPRXServiceFacade *facade) {
        return new TKWBidService(facade, getContextService(), nullptr, getServicePluginList());
    });
}

IPRXBidProjectReader *TKWServiceFacade::createBidProjectReader()
{
    return new TKWBidProjectReader(getContextService(), getServicePluginList());
}

ITKWHTJobService *TKWServiceFacade::createHTJobService(KDSRecord jobNode)
{
    return withOwnFacade(*this, [&](IPRXServiceFacade *facade) {
        return new TKWHTJobService(facade, getContextService(), nullptr, getServicePluginList(), jobNode);
    });
}

ITKWNewTKWService *TKWServiceFacade::createNewTKWService(VNOList<IVNOServicePluginFacade *> *plugins)
{
    // A null plug-in list falls back to the one the facade was built with.
    return new TKWNewTKWService(this, getContextService(), plugins ? plugins : getServicePluginList());
}

IPRXBidProjectReader *TKWServiceFacade::createPRXBidProjectReader()
{
    return new PRXBidProjectReader(getContextService(), getServicePluginList());
}

ITKWHTJobProjectReader *TKWServiceFacade::createJobHTProjectReader()
{
    return new TKWHTJobProjectReader(getContextService(), getServicePluginList());
}
