#pragma once

#include "IPRXJobInfo.h"

#include <QVariant>

class IPRXJobProjectService;

/// The job information of the framework. Answers come from the job model's Option record where it
/// has the field (TaxMethod, BQDBID), else from the defaults (no tax job, tax method 0, bill standard
/// -1, job type 0, sub-type 0, empty type name, report style 0); every answer can be set, and a set
/// answer wins over the model.
class PRX_EXPORT PRXJobInfo : public IPRXJobInfo
{
public:
    explicit PRXJobInfo(IPRXJobProjectService *projectService);

    /// A job is priced with tax when its tax method is not 0.
    bool getIsTaxJob() override;
    int getJobTaxMethod() override;
    int getBQDBID() override;
    int getJobType() override;
    int getJobSubType() override;
    QString getJobTypeName() override;
    int getReportStyle() override;

    void setIsTaxJob(bool value);
    void setJobTaxMethod(int value);
    void setBQDBID(int value);
    void setJobType(int value);
    void setJobSubType(int value);
    void setJobTypeName(const QString &value);
    void setReportStyle(int value);

private:
    QVariant optionValue(const QString &field) const;

    IPRXJobProjectService *m_projectService;
    QVariant m_isTaxJob;
    QVariant m_jobTaxMethod;
    QVariant m_bqdbID;
    int m_jobType = 0;
    int m_jobSubType = 0;
    QString m_jobTypeName;
    int m_reportStyle = 0;
};
