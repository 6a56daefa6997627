/*
 * Converts a loaded pricing job in memory: transitionFromModel loads the template that
 * getTemplateFile names and has the inherited transitionModel fill it from the source, while the
 * other overrides replace or empty inherited steps.
 */
#include "TKWHTWCopyPRXToVELD.h"

#include "KDSException.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "TKWNewWizardConfig.h"

QString TKWHTWCopyPRXToVELD::getTemplateFile(KDSModel source)
{
    if (!wizardConfig())
        throw KDSException(QStringLiteral("no wizard configuration to find the template of a job outside the contract"));
    return regionPath() + wizardConfig()->getConfigHTWJob(seriesIDOf(source), bqdbidOf(source));
}

void TKWHTWCopyPRXToVELD::initResourceData(KDSModel)
{
}

void TKWHTWCopyPRXToVELD::translateSummary(KDSModel)
{
}

// Both arguments are ignored: one core file serves every region.
QString TKWHTWCopyPRXToVELD::getCoreCostIndexFile(const QString &, const QString &)
{
    return PRXInstallPathUtils::getYFMCoreKDSPath() + c_sCostIndexHTWKDS;
}

QString TKWHTWCopyPRXToVELD::getRegionCostIndexFile(const QString &regionName, const QString &secondText)
{
    return PRXInstallPathUtils::getYFMRegionPath(regionName, secondText) + c_sCostIndexHTWKDS;
}

void TKWHTWCopyPRXToVELD::transitionFromModel(KDSModel source)
{
    const QString templatePath = getTemplateFile(source);
    KDSModel templateModel = PRXShareKDSUtils::loadKDSModel(templatePath, true, false, false, false);
    transitionModel(source, templateModel);
    // An exception above skips this line, so a half-converted template is not kept as the result.
    setResult(templateModel);
}

KDSModel TKWHTWCopyPRXToVELD::getResultModel() const
{
    return result();
}
