/*
 * Checks the change notes, specification text and log keys made when a contract is applied, and
 * the mirroring of one table onto another. Table-driven tests take their rows from the matching
 * _data slot, which QtTest runs first. Wherever models are needed, the test builds a fresh
 * Fixture, so edits never leak from one row into the next. Records and tables obtained from it act
 * as handles: a value set through one is seen when the code under test reaches the same row
 * through its table.
 */
#include "ApplyFixture.h"

#include "KDSField.h"
#include "PRXNameConsts.h"
#include "TKWHTApplyModifiedInfo_p.h"
#include "TKWHTSyncRecords_p.h"
#include "TestModels.h"

#include <QtTest>

using namespace applytest;

using ValueMap = QMap<QString, QString>;
// QFETCH needs a metatype for this map. The alias keeps the comma of the template arguments out of
// the macro argument.
Q_DECLARE_METATYPE(ValueMap)

class tst_TKWHTApplyTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseOriginalFieldValues_data();
    void parseOriginalFieldValues();
    void modifiedInfo_data();
    void modifiedInfo();
    void specText();
    void logKey_data();
    void logKey();
    void mirrorTableById_data();
    void mirrorTableById();
    void mirrorTableByKeyFieldIsStable();
};

void tst_TKWHTApplyTexts::parseOriginalFieldValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ValueMap>("values");
    const QString d = QStringLiteral("Description");
    const QString u = QStringLiteral("Unit");
    QTest::newRow("empty") << QString() << ValueMap();
    QTest::newRow("items") << QStringLiteral("Description=A|Unit=M") << ValueMap{{d, QStringLiteral("A")}, {u, QStringLiteral("M")}};
    QTest::newRow("empty parts dropped") << QStringLiteral("||Unit=M|") << ValueMap{{u, QStringLiteral("M")}};
    // QString compares null and empty as equal, so this row settles that the key is present, not
    // which of the two its value is.
    QTest::newRow("a key alone") << QStringLiteral("Unit") << ValueMap{{u, QString()}};
    // The item has nothing before its first = sign, so it is dropped instead of being stored under
    // an empty key.
    QTest::newRow("only = signs") << QStringLiteral("==|Unit=M") << ValueMap{{u, QStringLiteral("M")}};
    // Only the first = separates: the key is Description and the rest, a=b, is the value.
    QTest::newRow("= inside a value kept") << QStringLiteral("Description=a=b") << ValueMap{{d, QStringLiteral("a=b")}};
    QTest::newRow("== kept verbatim") << QStringLiteral("Description=a==b=") << ValueMap{{d, QStringLiteral("a==b=")}};
    // Cutting at | gives "Description=a", "b c" and "Unit=m". The middle part is no item of its
    // own, so it goes back to the value before it together with its |.
    QTest::newRow("| without a key stays in the value")
        << QStringLiteral("Description=a|b c|Unit=m") << ValueMap{{d, QStringLiteral("a|b c")}, {u, QStringLiteral("m")}};
    QTest::newRow("later item wins") << QStringLiteral("Unit=a|Unit=b") << ValueMap{{u, QStringLiteral("b")}};
    // Line breaks are part of the value, the final one included; colons and numbering mean nothing
    // to the parser.
    QTest::newRow("spec lines") << QStringLiteral("Spec=1.Depth:2m\r\n2.Soil:clay\r\n|Rate=10")
                                << ValueMap{{QStringLiteral("Spec"), QStringLiteral("1.Depth:2m\r\n2.Soil:clay\r\n")},
                                            {QStringLiteral("Rate"), QStringLiteral("10")}};
}

void tst_TKWHTApplyTexts::parseOriginalFieldValues()
{
    QFETCH(QString, text);
    QFETCH(ValueMap, values);
    QCOMPARE(TKWHTApplyModifiedInfo::parseOriginalFieldValues(text), values);
}

// The unit of the contract bill comes from the fixture and is m3, so a recorded Unit=m3 counts as
// unchanged.
void tst_TKWHTApplyTexts::modifiedInfo_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("info");
    QTest::newRow("name changed, unit same") << QStringLiteral("Description=A|Unit=m3") << QStringLiteral("B")
                                             << QStringLiteral("【名称】由\"A\"改为\"B\"；\n");
    // Both fields differ only in case, a against A and M3 against m3, and neither yields a
    // sentence.
    QTest::newRow("letter case only") << QStringLiteral("Description=a|Unit=M3") << QStringLiteral("A") << QString();
    QTest::newRow("unchanged value with == and |") << QStringLiteral("Description=x==y|z|Unit=m3")
                                                   << QStringLiteral("x==y|z") << QString();
    // Guards against chained arg() calls: after the old value %2 is inserted, the next arg() would
    // replace it too, and both quotes would read %1.
    QTest::newRow("placeholder inside a value") << QStringLiteral("Description=%2") << QStringLiteral("%1")
                                                << QStringLiteral("【名称】由\"%2\"改为\"%1\"；\n");
    // Upper case sorts before lower case, so Unit precedes description and its sentence comes
    // first. The lower-case key still finds the Description field, while Code yields nothing.
    QTest::newRow("keys in sort order, other keys skipped")
        << QStringLiteral("Unit=t|Code=9|description=A") << QStringLiteral("B")
        << QStringLiteral("【单位】由\"t\"改为\"m3\"；\n【名称】由\"A\"改为\"B\"；\n");
    // Without a recorded original there is nothing to compare with, so even the changed
    // description B leaves the info empty.
    QTest::newRow("nothing recorded") << QString() << QStringLiteral("B") << QString();
}

void tst_TKWHTApplyTexts::modifiedInfo()
{
    QFETCH(QString, recorded);
    QFETCH(QString, description);
    QFETCH(QString, info);
    Fixture f;
    KDSRecord s = f.contract(ptnFBFXBQItem, BillDig);
    s.setValue(pfnDescription, description);
    KDSRecord t = f.target(ptnFBFXBQItem, BillDig);
    t.setValue(QStringLiteral("JL_OriginalFieldValue"), recorded);
    // A leftover text shows that the field is overwritten even when the result is empty.
    t.setValue(QStringLiteral("JL_ModifiedInfo"), QStringLiteral("stale"));
    TKWHTApplyModifiedInfo::fillBQItemModifiedInfo(f.contractTable(ptnFBFXBQItem), f.targetTable(ptnFBFXBQItem));
    QCOMPARE(t.asString(QStringLiteral("JL_ModifiedInfo")), info);
    // a new bill says so alone, whatever its recorded values
    t.setValue(QStringLiteral("JL_IsNewRecord"), true);
    TKWHTApplyModifiedInfo::fillBQItemModifiedInfo(f.contractTable(ptnFBFXBQItem), f.targetTable(ptnFBFXBQItem));
    QCOMPARE(t.asString(QStringLiteral("JL_ModifiedInfo")), QStringLiteral("新增清单；"));
}

void tst_TKWHTApplyTexts::specText()
{
    Fixture f;
    KDSTable rows = f.contractTable(ptnFBFXBQSpec);
    // The fixture already holds two specification rows for this bill, so the appended one must be
    // numbered 3.
    KDSRecord third = rows.newRecord();
    third.setValue(QStringLiteral("BQItemID"), int(BillDig));
    third.setValue(pfnDescription, QStringLiteral("Haul"));
    third.setValue(QStringLiteral("Value"), QStringLiteral("1km"));
    rows.append(third);
    QCOMPARE(TKWHTApplyModifiedInfo::buildBQSpecText(f.contract(ptnFBFXBQItem, BillDig)),
             QStringLiteral("1.Depth:2m\r\n2.Soil:clay\r\n3.Haul:1km\r\n"));
    // A bill without specification rows gives an empty text, with no number or line break.
    QCOMPARE(TKWHTApplyModifiedInfo::buildBQSpecText(f.contract(ptnFBFXBQItem, BillPour)), QString());
}

void tst_TKWHTApplyTexts::logKey_data()
{
    QTest::addColumn<int>("htType");
    QTest::addColumn<QString>("key");
    QTest::newRow("inside the contract") << 0 << QStringLiteral("TKWHTJobWorkSpace|OnApplyTKW|HTNOnApplyTKW");
    QTest::newRow("outside the contract") << 2 << QStringLiteral("TKWHTJobWorkSpace|OnApplyTKW|HTWOnApplyTKW");
    // The value -1 is a marker of this test: logKey() then passes a null record, and the key loses
    // its third part.
    QTest::newRow("no bid node") << -1 << QStringLiteral("TKWHTJobWorkSpace|OnApplyTKW");
}

void tst_TKWHTApplyTexts::logKey()
{
    QFETCH(int, htType);
    QFETCH(QString, key);
    Fixture f;
    f.unit.setValue(pfnJL_HTType, htType);
    QCOMPARE(TKWHTApplyModifiedInfo::logKey(htType < 0 ? KDSRecord() : f.unit), key);
}

void tst_TKWHTApplyTexts::mirrorTableById_data()
{
    QTest::addColumn<QList<int>>("source");
    QTest::addColumn<QList<int>>("target");
    // Rows 2 and 3 are neighbours: a forward loop that removes index 1 and then steps on would
    // skip row 3.
    QTest::newRow("two consecutive deletions") << QList<int>{1, 4} << QList<int>{1, 2, 3, 4};
    QTest::newRow("appended") << QList<int>{1, 2, 3} << QList<int>{2};
    // An existing but empty source removes every target row, unlike a null source table, which
    // leaves the target alone.
    QTest::newRow("emptied") << QList<int>{} << QList<int>{5, 6};
}

void tst_TKWHTApplyTexts::mirrorTableById()
{
    QFETCH(QList<int>, source);
    QFETCH(QList<int>, target);
    Fixture f;
    KDSTable s = f.contractTable(ptnFBFXConvInfo);
    KDSTable t = f.targetTable(ptnFBFXConvInfo);
    for (int id : source) {
        KDSRecord r = s.newRecord();
        r.setID(id);
        r.setValue(pfnDescription, QStringLiteral("s%1").arg(id));
        s.append(r);
    }
    // Target rows start without a description, so finding the text s1 on row 1 later proves that
    // field values are copied to matched rows as well.
    for (int id : target) {
        KDSRecord r = t.newRecord();
        r.setID(id);
        t.append(r);
    }
    TKWHTSyncRecords::mirrorTableById(s, t);
    // The equal count rules out leftovers; together with the lookup of each source id it shows
    // that both tables hold the same ids.
    QCOMPARE(t.recordCount(), source.size());
    // found records keep their place, new ones are appended
    for (int id : source)
        QCOMPARE(t.findByID(id).asString(pfnDescription), QStringLiteral("s%1").arg(id));
    // a missing table changes nothing
    TKWHTSyncRecords::mirrorTableById(KDSTable(), t);
    TKWHTSyncRecords::mirrorTableById(s, KDSTable());
    QCOMPARE(t.recordCount(), source.size());
}

void tst_TKWHTApplyTexts::mirrorTableByKeyFieldIsStable()
{
    // a formboard index whose key is not its own record id (two rows pointing at each other): a
    // mirrored row takes its key as its id, so that the next mirror finds it rather than adding a copy
    Fixture f;
    const QString fields = QStringLiteral("ID:i FormboardIndexID:i Description:s");
    KDSTable source = tkwtest::addTable(f.contractModel.getBusinessDB(), QStringLiteral("TEST:Formboard"), fields);
    KDSTable target = tkwtest::addTable(f.targetModel.getBusinessDB(), QStringLiteral("TEST:Formboard"), fields);
    // Row 5 has key 6 and text b5, so its mirror is target row 6 with text b5; row 6 ends up as
    // target row 5 with b6.
    for (const auto &row : {std::pair<int, int>{5, 6}, std::pair<int, int>{6, 5}}) {
        KDSRecord r = source.newRecord();
        r.setID(row.first);
        r.setValue(QStringLiteral("FormboardIndexID"), row.second);
        r.setValue(pfnDescription, QStringLiteral("b%1").arg(row.first));
        source.append(r);
    }
    // The first run adds both rows. The later ones must match them by key; if the mirrored rows
    // had kept ids 5 and 6 from their source, the lookups would cross.
    for (int run = 0; run < 3; ++run)
        TKWHTSyncRecords::mirrorTableByKeyField(source, target);
    QCOMPARE(target.recordCount(), 2);
    QCOMPARE(target.findByID(6).asString(pfnDescription), QStringLiteral("b5"));
    QCOMPARE(target.findByID(5).asString(pfnDescription), QStringLiteral("b6"));
    QCOMPARE(target.findByID(6).asInteger(QStringLiteral("FormboardIndexID")), 6);
}

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_TKWHTApplyTexts)
#include "tst_tkwhtapplytexts.moc"
