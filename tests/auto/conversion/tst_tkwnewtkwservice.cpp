#include <QtTest>
class tst_tst_tkwnewtkwservice : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_tst_tkwnewtkwservice)
#include "tst_tkwnewtkwservice.moc"
