/*
 * Runs the apply of a contract job to a target job and holds what that run needs between calls.
 * The caller sets the target first; the apply checks it, then hands both jobs, the plug-in, the
 * progress form, the quantity maps and the log flags to a TKWHTApplyRun that does the work. The
 * plug-in is created here but kept by the base, with a cast pointer cached beside it.
 */
#include "TKWHTJobProJectService.h"

#include "PRXException.h"
#include "PRXNameConsts.h"
#include "TKWHTApplyRun_p.h"
#include "TKWHTMultiCommandLog.h"
#include "TKWJobHTProjectServicePlugin.h"

#include <memory>

TKWHTJobProJectService::TKWHTJobProJectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                               IPRXProjectService *owner, IVNOBizServiveRegionPluginFacade *regionFacade,
                                               KDSRecord jobNode)
    : PRXBaseJobProjectService(facade, context, owner, regionFacade, jobNode)
{
}

TKWHTJobProJectService::~TKWHTJobProJectService()
{
    m_normItemQuantityExprs.clear();
    m_billQuantityExprs.clear();
    m_billTitleQuantities.clear();
    m_normItemQuantityDetails.clear();
    // Only a second pointer to the plug-in held by the base, so it is dropped and not deleted.
    m_htPlugin = nullptr;
    m_target = nullptr;
}

void TKWHTJobProJectService::applyHTsyncJS()
{
    // refused before anything changes: the host reaches this through a public interface
    if (!m_target)
        throw PRXException(QStringLiteral("The contract job has no measurement job to apply to; nothing was applied."),
                           -1);
    // The comparison converts this to the target's interface type first, so it matches even if
    // that base sits at an offset in the object.
    if (m_target == this)
        throw PRXException(QStringLiteral("A contract job cannot be applied to itself; nothing was applied."), -1);
    TKWHTApplyRun::QuantityCache cache{m_normItemQuantityDetails, m_normItemQuantityExprs, m_billQuantityExprs,
                                       m_billTitleQuantities};
    TKWHTApplyRun run(this, m_target, getHTPlugin(), getProgressForm(), cache, m_actionLogFlags);
    run.applyHTsyncJS();
}

void TKWHTJobProJectService::setProgressForm(IPRXProgressForm *progressForm)
{
    PRXBaseJobProjectService::setProgressForm(progressForm);
}

int TKWHTJobProJectService::getProjectType()
{
    return c_nTKWProjType;
}

void TKWHTJobProJectService::clearMultiCommandLog()
{
}

IPRXJobProjectServicePlugin *TKWHTJobProJectService::initServicePlugin()
{
    // the cast of a plug-in this one replaces must not survive it
    m_htPlugin = nullptr;
    setServicePlugin(new TKWJobHTProjectServicePlugin(getRegionPluginFacade()));
    return getServicePlugin();
}

ITKWJobHTProjectServicePlugin *TKWHTJobProJectService::getHTPlugin()
{
    // a failed cast is not kept: the next call casts again
    if (!m_htPlugin)
        m_htPlugin = dynamic_cast<ITKWJobHTProjectServicePlugin *>(getServicePlugin());
    return m_htPlugin;
}

// Stores the bare pointer, so the target must outlive its use here; passing null makes the next
// apply refuse.
void TKWHTJobProJectService::setTarget(IPRXJobProjectService *target)
{
    m_target = target;
}

IPRXJobProjectService *TKWHTJobProJectService::getTarget()
{
    return m_target;
}

void TKWHTJobProJectService::createMultiCommandLog(const QString &fileName)
{
    // The existing log decides the branch: without one the file name is unused, with one it goes
    // to the base.
    if (!getCommandLog())
        setCommandLog(new TKWHTMultiCommandLog);
    else
        PRXBaseJobProjectService::createMultiCommandLog(fileName);
}
