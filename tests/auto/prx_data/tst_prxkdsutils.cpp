/*
 * Checks the helpers that copy records and fields, set option rows by code, and load and save
 * model files. Each test on records builds its own Tables, so nothing carries over from one test
 * to the next. A bid node with known values is the source, and the target is mostly a new row of
 * the other table, which shares field names with it but not the key name. The last tests go
 * through the disk and also check that an absent file and a null model are refused.
 */
#include "KDSException.h"
#include "KDSField.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "TestModels.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

// Two tables with a key of a different name each: the nodes of a bid, and rows built from them.
struct Tables
{
    Tables()
        : model(bidModel())
    {
        KDSDatabase db = model[0];
        rows = addTable(db, QStringLiteral("Rows"),
                        QStringLiteral("RowID:i NodeName:s NodeType:i JL_ContractAmount:f4 Quantity:i"));
        addNestedTable(rows.schema(), ptnPrjInfo, QStringLiteral("ID:i Code:s Content:s"));
        // Type 2 and id 40 are what the tests look for later. The id is fixed so that a copied one
        // can be told from the -1 of a new record.
        node = addBidNode(model, QStringLiteral("Unit"), 2, -1, 0, 40);
        node.setValue(pfnJL_ContractAmount, 12.5);
        // The source field is null on purpose: a copy has to carry the null over and not leave the
        // target's old number.
        node.setIsNull(QStringLiteral("Quantity"), true);
        // One nested row is enough to show whether a copy took the nested table along: the target
        // then has 1 row, otherwise 0.
        KDSTable info = node.field(ptnPrjInfo).asTable();
        KDSRecord row = info.newRecord();
        row.setValue(QStringLiteral("Code"), CBidNameID);
        info.append(row);
    }
    KDSModel model;
    KDSTable rows;
    KDSRecord node;
};

} // namespace

class tst_PRXKDSUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assignRecordOnlyValue_data();
    void assignRecordOnlyValue();
    void assignRecordOnlyValueKeepsIdOfRecordInTable();
    void assignRecordIgnore_data();
    void assignRecordIgnore();
    void fieldValues();
    void optionTableByCode();
    void missingModelFileIsRefused();
    void nullModelIsNotSaved();
    void modelFileRoundTrip();
};

void tst_PRXKDSUtils::assignRecordOnlyValue_data()
{
    QTest::addColumn<bool>("copyID");
    QTest::newRow("values only") << false;
    QTest::newRow("with the id") << true;
}

void tst_PRXKDSUtils::assignRecordOnlyValue()
{
    QFETCH(bool, copyID);

    Tables t;
    KDSRecord target = t.rows.newRecord();
    // Gives the null from the source something to replace. Without this line the null check below
    // would also pass on a field that was never touched.
    target.setValue(QStringLiteral("Quantity"), 3);
    PRXShareKDSUtils::assignRecordOnlyValue(t.node, target, false, false, copyID);
    QCOMPARE(target.asString(QStringLiteral("NodeName")), QStringLiteral("Unit"));
    QCOMPARE(target.asInteger(QStringLiteral("NodeType")), 2);
    // an expression field of the target takes the value, not an expression of the source
    QCOMPARE(target.asFloat(pfnJL_ContractAmount), 12.5);
    QVERIFY(target.isNull(QStringLiteral("Quantity")));
    // The flags passed here leave the nested table out. assignRecordIgnore is called with other
    // flags further down and does bring the row over.
    QCOMPARE(target.field(ptnPrjInfo).asTable().recordCount(), 0);
    // A new record has id -1 until it gets one. After the append, a search for 40 must find the
    // row just when the id was copied.
    QCOMPARE(target.id(), copyID ? 40 : -1);
    t.rows.append(target);
    QCOMPARE(t.rows.findByID(40).isNull(), !copyID);
}

void tst_PRXKDSUtils::assignRecordOnlyValueKeepsIdOfRecordInTable()
{
    Tables t;
    KDSTable nodes = t.model.findTable(dbnBusinessDB, ptnBidNode);
    const KDSRecord other = addBidNode(t.model, QStringLiteral("Other"), 1, -1, 0, 41);
    // The target already lies in the same table under id 41, so taking over 40 would give two rows
    // one key. The values still change although the variable is const, because a KDSRecord refers
    // to its row and does not hold a copy of it.
    PRXShareKDSUtils::assignRecordOnlyValue(t.node, other, false, false, false);
    QCOMPARE(other.id(), 41);
    QCOMPARE(other.asString(QStringLiteral("NodeName")), QStringLiteral("Unit"));
    QCOMPARE(nodes.recordCount(), 2);
}

void tst_PRXKDSUtils::assignRecordIgnore_data()
{
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<bool>("nameCopied");
    // Splitting an empty text in Qt gives a list with one empty string. Such a list must not count
    // as naming a field.
    QTest::newRow("one empty name ignores nothing") << QStringList{QString()} << true;
    // Names are matched without regard to case, so nodename keeps NodeName from being copied.
    QTest::newRow("listed name, other case") << QStringList{QStringLiteral("nodename")} << false;
}

void tst_PRXKDSUtils::assignRecordIgnore()
{
    QFETCH(QStringList, ignored);
    QFETCH(bool, nameCopied);

    Tables t;
    KDSRecord target = t.rows.newRecord();
    // A value of its own in the target shows that an ignored field is left as it was and not
    // cleared.
    target.setValue(QStringLiteral("NodeName"), QStringLiteral("Before"));
    PRXShareKDSUtils::assignRecordIgnore(t.node, target, ignored, true, false, true);
    QCOMPARE(target.asString(QStringLiteral("NodeName")), nameCopied ? QStringLiteral("Unit") : QStringLiteral("Before"));
    QCOMPARE(target.asInteger(QStringLiteral("NodeType")), 2);
    QCOMPARE(target.field(ptnPrjInfo).asTable().recordCount(), 1);
}

void tst_PRXKDSUtils::fieldValues()
{
    Tables t;
    KDSRecord target = t.rows.newRecord();
    PRXShareKDSUtils::assignFieldOnlyValue(t.node.field(QStringLiteral("NodeName")), target.field(QStringLiteral("NodeName")),
                                           true, false, true);
    QCOMPARE(target.asString(QStringLiteral("NodeName")), QStringLiteral("Unit"));
    target.setValue(QStringLiteral("Quantity"), 5);
    // The target comes first here, the other way round from assignFieldOnlyValue above. The source
    // is null, so the 5 must give way to null.
    PRXShareKDSUtils::copyFieldValue(target.field(QStringLiteral("Quantity")), t.node.field(QStringLiteral("Quantity")), true);
    QVERIFY(target.isNull(QStringLiteral("Quantity")));
    // An unknown target field and a null source record must both throw, so that a wrong name is
    // noticed and not passed over.
    QVERIFY_EXCEPTION_THROWN(PRXShareKDSUtils::copyFieldValue(target.findField(QStringLiteral("Missing")),
                                                              t.node.field(QStringLiteral("Quantity")), true),
                             KDSException);
    QVERIFY_EXCEPTION_THROWN(PRXShareKDSUtils::assignRecordOnlyValue(KDSRecord(), target, false, false, false), KDSException);
}

void tst_PRXKDSUtils::optionTableByCode()
{
    Tables t;
    KDSTable info = t.node.field(ptnPrjInfo).asTable();
    // A second row with the same code as the one from Tables. Just the first match may be set: row
    // 0 gets Unit and row 1 stays null.
    KDSRecord second = info.newRecord();
    second.setValue(QStringLiteral("Code"), CBidNameID);
    info.append(second);
    PRXKDSUtils::setOptionTblValueByCode(info, CBidNameID, QStringLiteral("Unit"));
    QCOMPARE(info.record(0).asString(QStringLiteral("Content")), QStringLiteral("Unit"));
    QVERIFY(info.record(1).isNull(QStringLiteral("Content")));
    // An unknown code and a null table are no errors. The test passes when both calls return
    // without throwing.
    PRXKDSUtils::setOptionTblValueByCode(info, QStringLiteral("Unknown"), QStringLiteral("x"));
    PRXKDSUtils::setOptionTblValueByCode(KDSTable(), CBidNameID, QStringLiteral("x"));
}

void tst_PRXKDSUtils::missingModelFileIsRefused()
{
    QTemporaryDir dir;
    // The path goes in with a backslash, and the message must name it with forward slashes.
    const QString path = dir.filePath(QStringLiteral("Bid\\JL_BidCost.KDS"));
    try {
        PRXShareKDSUtils::loadKDSModel(path, true, false, false, false);
        QFAIL("a missing file must be refused");
    } catch (const KDSException &e) {
        QVERIFY(e.getMessage().contains(dir.filePath(QStringLiteral("Bid/JL_BidCost.KDS"))));
    }
}

void tst_PRXKDSUtils::nullModelIsNotSaved()
{
    QTemporaryDir dir;
    QVERIFY_EXCEPTION_THROWN(PRXKDSUtils::saveModelToFile(KDSModel(), dir.filePath(QStringLiteral("x.KDS")), false), KDSException);
    // The refusal must leave no file behind, not even an empty one.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.KDS"))));
}

void tst_PRXKDSUtils::modelFileRoundTrip()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Bid")));
    Tables t;
    // Saved under a path with a backslash and loaded with a forward slash. Finding node 40 again
    // shows that both forms lead to the same file.
    PRXKDSUtils::saveModelToFile(t.model, dir.filePath(QStringLiteral("Bid\\Copy.KDS")), false);
    const KDSModel loaded = PRXShareKDSUtils::loadKDSModel(dir.filePath(QStringLiteral("Bid/Copy.KDS")), false, false, false, false);
    QCOMPARE(loaded.findTable(dbnBusinessDB, ptnBidNode).findByID(40).asString(QStringLiteral("NodeName")), QStringLiteral("Unit"));
}

QTEST_GUILESS_MAIN(tst_PRXKDSUtils)
#include "tst_prxkdsutils.moc"
