#pragma once

#include "KDSAfterUpdateFieldImpl.h"

#include <QStringList>

class IPRXJobProjectService;

/// The sink on the measurement options of a job (`JL_Option`): after a watched option or the current
/// period changed, the whole option record is copied into the job's snapshot row of the current
/// period in the bid's `JobOptionPeriod`. It copies also while undo or redo replays, so that the
/// snapshot follows the option back and forth.
class TKWafterJobOptionEvent : public KDSAfterUpdateFieldImpl
{
public:
    /// The owning job project service is borrowed; its model must be open. The watched fields are the
    /// risk scopes, cost sets and balance styles of labour, machines and material, and the steel
    /// risk scopes when the job's `JL_Option` has both of them.
    explicit TKWafterJobOptionEvent(IPRXJobProjectService *projectService);
    ~TKWafterJobOptionEvent() override;

    void afterUpdateField(KDSField field) override;
    /// Attaches the sink to each watched field and to `JL_CurPeriodID`.
    virtual void attachOptionFields();
    virtual void detachOptionFields();

private:
    QStringList m_fields;
    IPRXJobProjectService *m_projectService;
};
