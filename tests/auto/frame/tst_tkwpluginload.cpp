#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "IPRXJobService.h"
#include "ITKWServiceFacade.h"
#include "PlatformTrace.h"
#include "TKWServiceEntry.h"
#include "TestModels.h"

#include <QLibrary>
#include <QtTest>

#include <memory>

using namespace tkwtest;

// The plug-in as the host sees it: a library loaded at run time whose two entry points are found by
// their plain names.
class tst_TKWPluginLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entryPointsResolveByName();
    void facadesComeAndGo();

private:
    QLibrary m_library;
    TKWGetServiceFacadeFunction m_getServiceFacade = nullptr;
    TKWInitEngineFunction m_initEngine = nullptr;
};

void tst_TKWPluginLoad::initTestCase()
{
    m_library.setFileName(QStringLiteral(TKW_PLUGIN_FILE));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_getServiceFacade = reinterpret_cast<TKWGetServiceFacadeFunction>(m_library.resolve("getYFMServiceFacade"));
    m_initEngine = reinterpret_cast<TKWInitEngineFunction>(m_library.resolve("initEngine"));
}

void tst_TKWPluginLoad::entryPointsResolveByName()
{
    QVERIFY(m_getServiceFacade);
    QVERIFY(m_initEngine);

    PlatformTrace::clear();
    QString text = QStringLiteral("from the host");
    m_initEngine(text);
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXServiceKDSEngineLoader::")),
             QStringList{QStringLiteral("PRXServiceKDSEngineLoader::initEngine(from the host)")});
}

// Facades made and deleted one after another, each leaving services behind that are used and deleted
// after it; the sanitizer build finds a leak or a use of a deleted facade.
void tst_TKWPluginLoad::facadesComeAndGo()
{
    QVERIFY(m_getServiceFacade);
    FakeContextService context;
    FakePluginList plugins;
    for (int i = 0; i < 50; ++i) {
        std::unique_ptr<ITKWServiceFacade> facade(m_getServiceFacade(&context, plugins.list()));
        QVERIFY(facade);
        std::unique_ptr<IPRXBidService> bid(facade->createBidService());
        std::unique_ptr<IPRXBidProjectReader> reader(facade->createBidProjectReader());
        std::unique_ptr<IPRXBidProjectReader> pricingReader(facade->createPRXBidProjectReader());
        KDSModel bidData = bidModel();
        std::unique_ptr<IPRXJobService> job(facade->createJobService(addBidNode(bidData, QStringLiteral("unit"), 2, -1, i % 3), bid.get()));
        facade.reset();

        QVERIFY(bid->open(nullptr, QString(), QString(), false, bidData, false));
        std::unique_ptr<IPRXJobService> another(bid->getBidProjectService()->getServiceFacade()->createJobService(KDSRecord(), bid.get()));
        QVERIFY(job->open(nullptr, jobModel(), QString(), QString(), false, false));
        QVERIFY(another);
        job->close();
    }
}

QTEST_GUILESS_MAIN(tst_TKWPluginLoad)
#include "tst_tkwpluginload.moc"
