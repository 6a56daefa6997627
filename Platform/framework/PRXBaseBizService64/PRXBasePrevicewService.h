#pragma once

#include "IPRXPreviewService.h"
#include "PRXBuilderPreviewFile.h"

#include <QList>

#include <memory>

class IVNOBizServiveRegionPluginFacade;

/// The framework's base of preview services: the builder that turns views into preview tables, and
/// the list of tables the preview holds, in the order they were added.
class PRX_EXPORT PRXBasePrevicewService : public virtual IPRXPreviewService
{
public:
    PRXBasePrevicewService();
    ~PRXBasePrevicewService() override;
    PRXBasePrevicewService(const PRXBasePrevicewService &) = delete;
    PRXBasePrevicewService &operator=(const PRXBasePrevicewService &) = delete;

    IPRXServicePlugin *getServicePlugin() override;
    /// Makes the service's plug-in on the facade (a later call replaces it).
    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade);

    QList<PreviewTable> getPreviewTables() const { return m_previewTables; }
    void clearPreviewTables() { m_previewTables.clear(); }

protected:
    PRXBuilderPreviewFile *builder() { return &m_builder; }
    QList<PreviewTable> m_previewTables;

private:
    PRXBuilderPreviewFile m_builder;
    std::unique_ptr<IPRXServicePlugin> m_plugin;
};
