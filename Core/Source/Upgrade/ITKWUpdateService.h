#pragma once

#include "IPRXUpdateService.h"
#include "TKWService_export.h"

/// The product's update service: adds no operation of its own over the framework's.
class TKW_EXPORT ITKWUpdateService : public virtual IPRXUpdateService
{
public:
    ~ITKWUpdateService() override = default;
};
