#pragma once

// A pricing project to convert, in a fresh temporary folder: an install root copied from the
// repository's data/ (region "DemoRegion", edition "Standard"), the sample pricing project, a context
// service with its norm database installed, and recording plug-ins and progress forms.

#include "FakeContextService.h"
#include "ITKWNewTKWPlugins.h"
#include "IPRXProgressForm.h"
#include "KDSModel.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

class ITKWBidDataProvider;
class ITKWNewTKWService;

namespace tkwtest {

/// The install root and the pricing project of one test: the sample's three units (bid nodes 2 to 4),
/// its bill editor (node 20) and its building editor (node 21).
class PricingFixture
{
public:
    PricingFixture();
    ~PricingFixture();
    PricingFixture(const PricingFixture &) = delete;
    PricingFixture &operator=(const PricingFixture &) = delete;

    bool isValid() const { return m_valid; }
    QString root() const { return m_dir.path(); }
    QString projectFolder() const { return m_dir.path() + QStringLiteral("/project/"); }
    QString bidFile() const { return projectFolder() + QStringLiteral("DemoPricing.KDS"); }
    QString jobFile(int bidNodeID) const;
    QString contractFile(int bidNodeID) const;
    QString regionPath() const;
    FakeContextService &context() { return m_context; }

    /// Takes the bill editor and the building editor out of the pricing project (their nodes and files).
    void removeEditors();
    /// The product provider over the pricing project, read afresh; the caller owns it.
    ITKWBidDataProvider *readProvider(ITKWNewTKWService &service);

    /// Every file under the folder with its bytes, for "nothing was touched" checks.
    static QMap<QString, QByteArray> snapshot(const QString &folder);

private:
    QTemporaryDir m_dir;
    FakeContextService m_context;
    bool m_valid = false;
};

/// A progress form that records every report as "text@percent".
class RecordingProgress : public IPRXProgressForm
{
public:
    void start(const QString &) override {}
    void setProgress(const QString &text, int percent) override;
    void finish() override {}
    QStringList reports;
};

/// One plug-in of every kind, recording each call as "operation" (with its arguments where they tell
/// something) in one list shared by several plug-ins; any thread.
class RecordingPlugins : public ITKWNewTKWReservedPlugin,
                         public ITKWTransferBidPlugin,
                         public ITKWAfterCopyJobDataPlugin,
                         public ITKWAfterDealJobDataPlugin,
                         public ITKWNewTKWEventPlugin,
                         public ITKWAfterTransferJobPlugin,
                         public ITKWBeforeCopyJobDataPlugin,
                         public ITKWQueryValuePlugin,
                         public ITKWCheckBidNodePlugin,
                         public ITKWQueryCollectCorrelationsPlugin,
                         public ITKWFirstEventPlugin
{
public:
    RecordingPlugins(const QString &name, std::shared_ptr<QStringList> calls, std::shared_ptr<std::mutex> lock);

    /// Puts this plug-in at the end of every list of the service.
    void addTo(ITKWNewTKWService &service);

    void doAfterCopyBidData(KDSModel bidModel, IPRXBidDataProvider *provider) override;
    void doAfterTransferBid(KDSModel bidModel, IPRXBidDataProvider *provider) override;
    void doAfterCopyJobData(KDSModel sourceModel, KDSModel jobModel) override;
    void doAfterDealJobData(KDSModel jobModel) override;
    void doNewTKWPluginEvent(KDSModel model, const QVariant &argument) override;
    void doAfterTransferJob(KDSModel jobModel, KDSModel sourceModel) override;
    void doBeforeCopyJobData(KDSModel jobModel) override;
    void queryValue(QVariant &result, const QString &key, const QString &secondText) override;
    void doCheckBidNode(const QString &text, KDSRecord bidNode, const QString &bidFile, QString &message) override;
    void doQueryCollectCorrelations(bool &isCollect) override;
    void doFirstPluginEvent(const QVariant &argument) override;

    /// What the checks answer: for the project check (null record) and for a unit check.
    QString projectMessage;
    QString unitMessage;
    /// What the value query and the correlation query answer.
    QVariant value;
    bool collect = false;

private:
    void record(const QString &call);

    QString m_name;
    std::shared_ptr<QStringList> m_calls;
    std::shared_ptr<std::mutex> m_lock;
};

/// A model's row count of a table of the business database; -1 without the table.
int rowCount(const KDSModel &model, const QString &table);

} // namespace tkwtest
