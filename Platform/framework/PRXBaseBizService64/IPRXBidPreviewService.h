/*
 * Pure interface for previewing a bid, which takes a job model and answers by bool whether saving
 * to a file worked.
 */
#pragma once

#include "IPRXPreviewService.h"
#include "KDSModel.h"

#include <QString>

/// The preview of a bid.
class PRX_EXPORT IPRXBidPreviewService : public virtual IPRXPreviewService
{
public:
    virtual void LoadBidProjectInfoData() = 0;
    virtual bool doSavePreviewXml(const QString &fileName) = 0;
    virtual void setjobData(KDSModel jobModel) = 0;
};
