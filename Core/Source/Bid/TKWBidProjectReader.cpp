/*
 * Supplies the product's own pieces to the framework's bid reading: the data provider, the refusal
 * to bring job models into bid nodes, and the update service manager. The manager comes from a
 * function pointer that other code sets through setUpdateServiceMgrMaker, so this reader needs no
 * direct knowledge of the class that is made.
 */
#include "TKWBidProjectReader.h"

#include "PRXUpdateServiceMgr.h"
#include "TKWUpdateServiceMgrMaker_p.h"

#include "TKWBidDataProvider.h"

#include <memory>

TKWBidProjectReader::TKWBidProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseBidProjectReader(context, plugins)
{
}

TKWBidProjectReader::TKWBidProjectReader(const TKWBidProjectReader &other) = default;
TKWBidProjectReader &TKWBidProjectReader::operator=(const TKWBidProjectReader &other) = default;
TKWBidProjectReader::~TKWBidProjectReader() = default;

IPRXBidDataProvider *TKWBidProjectReader::loadBidDataProvider(const QString &fileName, IPRXUpdateProgressPlugin *plugin,
                                                              const QString &password)
{
    // The password and the progress plug-in are set before loading because the load may need them;
    // the smart pointer frees the provider on failure, and on success the caller receives it.
    auto provider = std::make_unique<TKWBidDataProvider>();
    provider->setPassWord(password);
    provider->setOnBidOpenEvent(plugin);
    if (!provider->loadFromFile(fileName, true))
        return nullptr;
    return provider.release();
}

IPRXBidDataProvider *TKWBidProjectReader::loadBidDataProviderFromPath(const QString &path, IPRXUpdateProgressPlugin *)
{
    auto provider = std::make_unique<TKWBidDataProvider>();
    if (!provider->loadFromPath(path))
        return nullptr;
    return provider.release();
}

void TKWBidProjectReader::syncPRXModelToBid(KDSRecord, KDSModel)
{
}

bool TKWBidProjectReader::needsPRXModelToBid(KDSRecord)
{
    return false;
}

namespace {

// A null pointer constant is set before any dynamic initialiser runs, so a maker registered during
// library loading is not overwritten afterwards.
tkwbid::UpdateServiceMgrMaker s_updateServiceMgrMaker = nullptr;

} // namespace

namespace tkwbid {

void setUpdateServiceMgrMaker(UpdateServiceMgrMaker maker) { s_updateServiceMgrMaker = maker; }
UpdateServiceMgrMaker updateServiceMgrMaker() { return s_updateServiceMgrMaker; }

} // namespace tkwbid

PRXUpdateServiceMgr *TKWBidProjectReader::creatUpdateServiceMgr(IPRXContextService *context,
                                                                VNOList<IVNOServicePluginFacade *> *plugins,
                                                                IPRXDataProvider *provider)
{
    if (s_updateServiceMgrMaker)
        return s_updateServiceMgrMaker(context, plugins, provider);
    return PRXBaseBidProjectReader::creatUpdateServiceMgr(context, plugins, provider);
}
