/*
 * Keeps the pointers given to the constructor and returns them through getters. The plug-in object
 * is the one thing built here, so a PRXException from its maker ends the construction and no
 * service comes into being.
 */
#include "PRXBaseService.h"

#include "IPRXServiceFacade.h"
#include "IVNOServicePlugin.h"
#include "PRXServicePluginMaker_p.h"

PRXBaseService::PRXBaseService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                               VNOList<IVNOServicePluginFacade *> *plugins)
    : m_facade(facade)
    , m_context(context)
    , m_owner(owner)
    , m_plugins(plugins)
    , m_servicePlugin(prxmakers::makeServicePlugin(plugins))
{
}

// Defined here because the header only forward-declares the two classes that the unique_ptr
// members delete.
PRXBaseService::~PRXBaseService() = default;

IPRXService *PRXBaseService::getOwner() { return m_owner; }
IPRXServiceFacade *PRXBaseService::getServiceFacade() const { return m_facade; }
IPRXContextService *PRXBaseService::getContextService() const { return m_context; }
VNOList<IVNOServicePluginFacade *> *PRXBaseService::getServicePluginList() const { return m_plugins; }
IVNOServicePlugin *PRXBaseService::getServicePlugin() const { return m_servicePlugin.get(); }
IPRXServicePluginFunction *PRXBaseService::getServicePluginFunction() { return this; }

void PRXBaseService::adoptServiceFacade(std::unique_ptr<IPRXServiceFacade> facade)
{
    // A null facade changes nothing: the current one stays in use.
    if (!facade)
        return;
    // Adopting a second facade deletes the first adopted one, so pointers to it must not be kept.
    m_ownFacade = std::move(facade);
    m_facade = m_ownFacade.get();
}
