#pragma once

#include "IPRXAfterJobUpdatePlugin.h"
#include "KDSRecord.h"

#include <QString>

/// The after-job-update plug-in of a change of the estimate style: its doChangeEstiStyle hands each
/// measure item that carries the named field to setCurPeriodInputAmount, where a product moves the
/// current period's amount. The framework's doAfterJobUpdate does nothing, nor does its callback.
class PRX_EXPORT PRXAfterJobUpdateOnNonActualEstiPlugin : public IPRXAfterJobUpdatePlugin
{
public:
    void doAfterJobUpdate(IPRXJobDataProvider *provider, KDSModel jobModel) override;

protected:
    /// Every row of the model's CSXM:MeasureItem table whose field is not null, in table order, goes
    /// to setCurPeriodInputAmount; a missing table or field does nothing.
    void doChangeEstiStyle(IPRXJobDataProvider *provider, KDSModel jobModel, const QString &fieldName);
    virtual void setCurPeriodInputAmount(KDSRecord record);
};
