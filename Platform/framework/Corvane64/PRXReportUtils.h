#pragma once

#include "prx_export.h"

#include "KDSModel.h"

#include <QString>

/// Report texts of a job model.
class PRX_EXPORT PRXReportUtils
{
public:
    /// The product's name as reports show it.
    static QString getProductName(const KDSModel &job);
    /// `Option.TemplateName`: the template file the job was made from; empty when absent.
    static QString getTemplateName(const KDSModel &job);
};
