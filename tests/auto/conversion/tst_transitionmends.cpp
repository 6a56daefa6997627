#include <QtTest>
class tst_tst_transitionmends : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_tst_transitionmends)
#include "tst_transitionmends.moc"
