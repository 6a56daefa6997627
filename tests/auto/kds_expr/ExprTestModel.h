/*
 * Builds an in-memory model of two databases from literal rows, and supplies the helpers that
 * tests use to reach a table and compare result sets. makeSchema turns a key name and a field list
 * into a schema, the database makes a table from it, and addRow fills that table record by record.
 * buildModel runs these steps for each table and returns the finished model. Tests then pick a
 * table with table() and turn a record list into a string of ids with idsOf. No id occurs twice
 * anywhere in the model, nested rows included, so an id alone tells which row an expression
 * reached.
 */
#pragma once

// A small bid-side model for the expression tests: every table that a filter, a locate or a field
// expression of the product touches, with rows whose ids the tests name.

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace exprtest {

// Member order matters because the lists below use positional initialisation: a reference field
// has to spell out fkData to get to master, as in {"PID", dtInteger, fkData, "BidNode"}.
struct FieldSpec
{
    const char *name;
    KDSDataType type;
    KDSFieldKind kind = fkData;
    const char *master = nullptr;  // master table of a reference field
};

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Decodes the literal as UTF-8, so expected text in a test has to be decoded the same way to
// compare equal.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The key is added first and as an integer, so the field list must not name it again. It is marked
// as the primary key only once the fields exist.
inline KDSTableSchema makeSchema(const char *key, std::initializer_list<FieldSpec> fields)
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(s(key), dtInteger);
    for (const FieldSpec &f : fields) {
        // The code relies on this being a handle to the field inside the schema: the master table
        // set on it below has to reach the schema that is returned.
        KDSFieldSchema field = schema.addField(s(f.name), f.type, f.kind);
        if (f.master)
            field.setMasterTable(s(f.master));
    }
    schema.setPrimaryKey(s(key));
    return schema;
}

// Fields missing from values are never assigned, which is how the rows below get their unset
// cells. The initializer list only borrows its elements for the duration of the call, so they are
// written to the record here and not kept. The returned record lets the caller go on to its nested
// table.
inline KDSRecord addRow(KDSTable table, int id, Values values)
{
    KDSRecord record = table.newRecord();
    record.setID(id);
    for (const auto &value : values)
        record.setValue(s(value.first), value.second);
    // The record gets its id and values first, so it is complete when it joins the table.
    table.append(record);
    return record;
}

// An invalid QVariant, distinct from one that holds 0 or an empty string.
inline QVariant null()
{
    return QVariant();
}

// Each call creates a separate model, so a test may change its rows without affecting another
// test. Tests depend on the ids, the row order and the unset cells, so add new rows rather than
// altering existing ones.
inline KDSModel buildModel()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(QStringLiteral("BusinessDB"));

    KDSTable node = db.addTable(makeSchema("BidNodeID", {{"PID", dtInteger, fkData, "BidNode"},
                                                         {"NodeType", dtInteger},
                                                         {"JL_HTType", dtInteger},
                                                         {"Name", dtString}}),
                                QString(), QStringLiteral("BidNode"));
    // PID makes a tree: 1 is the root without a parent, 2, 6 and 7 lie under it, and 3, 4 and 5
    // lie under 2. Walking up from 5 gives 2, then 1.
    addRow(node, 1, {{"NodeType", 0}, {"JL_HTType", 0}, {"Name", s("Project")}});
    addRow(node, 2, {{"PID", 1}, {"NodeType", 1}, {"JL_HTType", 0}, {"Name", s("Group")}});
    addRow(node, 3, {{"PID", 2}, {"NodeType", 2}, {"JL_HTType", 0}, {"Name", s("Unit A")}});
    addRow(node, 4, {{"PID", 2}, {"NodeType", 3}, {"JL_HTType", 1}, {"Name", s("Unit B")}});
    addRow(node, 5, {{"PID", 2}, {"NodeType", 4}, {"JL_HTType", 2}, {"Name", s("Building editor")}});
    // JL_HTType is left unset here, while rows such as 3 and 7 store 0, so a test can tell null
    // from zero.
    addRow(node, 6, {{"PID", 1}, {"NodeType", 4}, {"Name", s("Other editor")}});
    addRow(node, 7, {{"PID", 1}, {"NodeType", 3}, {"JL_HTType", 0}, {"Name", s("Unit C")}});

    KDSTableSchema resourceSchema = makeSchema("ResourceID", {{"Code", dtString},
                                                              {"CostTypeNo", dtInteger},
                                                              {"Price", dtFloat},
                                                              {"MarketPrice", dtFloat, fkNullExprData},
                                                              {"mainFields", dtString},
                                                              {"ResourceDetail", dtTable, fkTable}});
    // Rows without a stored MarketPrice depend on this expression: row 10 has Price 1.5, which
    // gives 3. Row 13 stores 9, which differs from the 4 its Price of 2 would give, so the source
    // of the value is visible. Rows 12 and 14 have no Price either.
    resourceSchema.findFieldSchema(QStringLiteral("MarketPrice")).setNullExpr(QStringLiteral("Price * 2"));
    // The nested schema is completed before addTable receives the outer one. Its key is added by
    // hand because makeSchema only builds top-level schemas.
    KDSTableSchema detail = resourceSchema.findFieldSchema(QStringLiteral("ResourceDetail")).nestedSchema();
    detail.addField(QStringLiteral("ResourceDetailID"), dtInteger);
    detail.addField(QStringLiteral("BidNodeID"), dtInteger).setMasterTable(QStringLiteral("BidNode"));
    detail.addField(QStringLiteral("ResID"), dtInteger);
    detail.addField(QStringLiteral("RowID"), dtInteger);
    // The outer table has a field of the same name that no row fills, so a value found under this
    // name comes from a detail row.
    detail.addField(QStringLiteral("mainFields"), dtString);
    detail.setPrimaryKey(QStringLiteral("ResourceDetailID"));
    KDSTable resource = db.addTable(resourceSchema, QString(), QStringLiteral("Resource"));
    // Code C0001 occurs in rows 10 and 13, and row 14 differs from them only in case. CostTypeNo
    // separates the duplicates: 2 in row 10, 1 in row 13.
    KDSRecord r10 = addRow(resource, 10, {{"Code", s("C0001")}, {"CostTypeNo", 2}, {"Price", 1.5}});
    addRow(resource, 11, {{"Code", s("O'Neil")}, {"CostTypeNo", 1}, {"Price", 4}});
    // The quotes and the word "and" belong to the value. Pasted unescaped between single quotes in
    // a filter, it would read as two conditions instead of one text.
    addRow(resource, 12, {{"Code", s("A' and '1'='1")}, {"CostTypeNo", 3}});
    addRow(resource, 13, {{"Code", s("C0001")}, {"CostTypeNo", 1}, {"Price", 2}, {"MarketPrice", 9}});
    addRow(resource, 14, {{"Code", s("c0001")}, {"CostTypeNo", 2}});
    KDSTable details10 = r10.field(QStringLiteral("ResourceDetail")).asTable();
    // ResID 17 with Spec=A occurs in 101 and 103, which differ in BidNodeID and RowID. The equals
    // sign is part of the stored text.
    addRow(details10, 101, {{"BidNodeID", 3}, {"ResID", 17}, {"RowID", 1}, {"mainFields", s("Spec=A")}});
    addRow(details10, 102, {{"BidNodeID", 4}, {"ResID", 18}, {"RowID", 0}, {"mainFields", s("Spec=B")}});
    addRow(details10, 103, {{"BidNodeID", 5}, {"ResID", 17}, {"RowID", 0}, {"mainFields", s("Spec=A")}});
    KDSTable details11 = resource.findByID(11).field(QStringLiteral("ResourceDetail")).asTable();
    addRow(details11, 111, {{"BidNodeID", 3}, {"ResID", 20}, {"RowID", 1}, {"mainFields", s("X=1")}});
    addRow(details11, 112, {{"BidNodeID", 4}, {"ResID", 21}, {"RowID", 1}, {"mainFields", s("X=2")}});

    KDSTable summary = db.addTable(makeSchema("SummaryID", {{"GrossRateTypeID", dtInteger},
                                                            {"SequenceNo", dtString},
                                                            {"JL_DeclareAmount", dtFloat},
                                                            {"JL_DeclareBaseAmount", dtFloat, fkExpression}}),
                                   QString(), QStringLiteral("Summary"));
    // SequenceNo is a string, so "-.20", "-.2" and "-0.2" are three texts for one number, as are
    // "1.10" and "1.1" further down. Only rows 22 and 27 match exactly as text.
    addRow(summary, 20, {{"GrossRateTypeID", 1000800}, {"SequenceNo", s("3")}, {"JL_DeclareAmount", 100}});
    addRow(summary, 21, {{"GrossRateTypeID", 1000801}, {"SequenceNo", s("-.20")}, {"JL_DeclareAmount", 10}});
    addRow(summary, 22, {{"GrossRateTypeID", 1000802}, {"SequenceNo", s("-.2")}, {"JL_DeclareAmount", 20}});
    addRow(summary, 23, {{"GrossRateTypeID", 1000803}, {"SequenceNo", s("-0.2")}, {"JL_DeclareAmount", 30}});
    // The expression field stores its formula as text. This one filters the row's own table down
    // to row 21, so the sum is 10, not the 40 of this row or the 200 of all rows.
    addRow(summary, 24, {{"GrossRateTypeID", 1004010}, {"SequenceNo", s("4")}, {"JL_DeclareAmount", 40},
                         {"JL_DeclareBaseAmount", s("Summary.JL_DeclareAmount[SummaryID=21].Sum")}});
    addRow(summary, 25, {{"GrossRateTypeID", 1000850}, {"SequenceNo", s("1.10")}});
    addRow(summary, 26, {{"GrossRateTypeID", 1000851}, {"SequenceNo", s("1.1")}});
    // The formula is a bare name that matches no field or table of this model.
    addRow(summary, 27, {{"GrossRateTypeID", 1000900}, {"SequenceNo", s("-.2")}, {"JL_DeclareBaseAmount", s("DL_JCHJ")}});

    KDSTable classification = db.addTable(makeSchema("JobClassificationID", {{"SeriesID", dtString}, {"BQDBID", dtInteger}}),
                                          QString(), QStringLiteral("JobClassification"));
    // Rows 30 and 31 share a SeriesID and differ only in that 31 has no BQDBID, so a lookup by
    // series alone finds both.
    addRow(classification, 30, {{"SeriesID", s("S01")}, {"BQDBID", 3}});
    addRow(classification, 31, {{"SeriesID", s("S01")}});
    addRow(classification, 32, {{"SeriesID", s("S02")}});
    KDSTable config = db.addTable(makeSchema("JobConfigID", {{"Name", dtString},
                                                             {"Value", dtString},
                                                             {"JL_HTType", dtInteger},
                                                             {"JobClassificationID", dtInteger, fkData, "JobClassification"}}),
                                  QString(), QStringLiteral("JobConfig"));
    // Each classification has one TemplateHash row and one Template row. For 31 the two differ in
    // JL_HTType, 0 for the hash and 1 for the template, so a filter on that field finds only one
    // of them. The Value texts are all different and show which row was hit.
    addRow(config, 40, {{"Name", s("TemplateHash")}, {"Value", s("h-exact")}, {"JL_HTType", 0}, {"JobClassificationID", 30}});
    addRow(config, 41, {{"Name", s("Template")}, {"Value", s("t-exact")}, {"JL_HTType", 0}, {"JobClassificationID", 30}});
    addRow(config, 42, {{"Name", s("TemplateHash")}, {"Value", s("h-null")}, {"JL_HTType", 0}, {"JobClassificationID", 31}});
    addRow(config, 43, {{"Name", s("Template")}, {"Value", s("t-ht")}, {"JL_HTType", 1}, {"JobClassificationID", 31}});
    addRow(config, 44, {{"Name", s("TemplateHash")}, {"Value", s("h-s02")}, {"JL_HTType", 2}, {"JobClassificationID", 32}});
    addRow(config, 45, {{"Name", s("Template")}, {"Value", s("t-s02")}, {"JL_HTType", 2}, {"JobClassificationID", 32}});
    // Has no classification, so a path through JobClassificationID has no record to follow.
    addRow(config, 46, {{"Name", s("HashWithoutClass")}, {"Value", s("x")}, {"JL_HTType", 0}});

    KDSTable period = db.addTable(makeSchema("JL_PeriodID", {{"Name", dtString}}), QString(), QStringLiteral("JL_Period"));
    addRow(period, 50, {{"Name", s("first")}});
    addRow(period, 51, {{"Name", s("second")}});
    addRow(period, 52, {{"Name", s("third")}});

    KDSTable title = db.addTable(makeSchema("ProjectInfoTitleID", {{"Name", dtString}}), QString(), QStringLiteral("ProjectInfoTitle"));
    addRow(title, 61, {{"Name", s("overview")}});
    addRow(title, 62, {{"Name", s("other")}});
    KDSTable info = db.addTable(makeSchema("ProjectInfoID", {{"Visible", dtBoolean}}), QString(), QStringLiteral("ProjectInfo"));
    addRow(info, 70, {{"Visible", true}});
    addRow(info, 71, {{"Visible", false}});
    // Only the id is set, which gives Visible its third state beside true and false.
    addRow(info, 72, {});

    KDSTable bill = db.addTable(makeSchema("BQItemID", {{"BQItemTitleID", dtInteger},
                                                        {"BQRateLocked", dtBoolean},
                                                        {"JL_QuantityPercent", dtFloat, fkExpression}}),
                                QString(), QStringLiteral("FBFXBQItem"));
    // Rows 80 and 81 share a title but differ in the lock, and 82 is locked under another title,
    // so neither condition alone singles out row 81.
    addRow(bill, 80, {{"BQItemTitleID", 5}, {"BQRateLocked", false}});
    addRow(bill, 81, {{"BQItemTitleID", 5}, {"BQRateLocked", true}});
    addRow(bill, 82, {{"BQItemTitleID", 6}, {"BQRateLocked", true}});

    KDSTable measure = db.addTable(makeSchema("MeasureItemID", {{"JL_QuantityCalcStyleID", dtInteger}}),
                                   QString(), QStringLiteral("MeasureItem"));
    addRow(measure, 95, {{"JL_QuantityCalcStyleID", 3}});
    addRow(measure, 96, {{"JL_QuantityCalcStyleID", 1}});
    KDSTable norm = db.addTable(makeSchema("NormItemID", {{"BQItemID", dtInteger, fkData, "FBFXBQItem"},
                                                          {"MeasureItemID", dtInteger, fkData, "MeasureItem"}}),
                                QString(), QStringLiteral("NormItem"));
    addRow(norm, 90, {{"BQItemID", 80}, {"MeasureItemID", 95}});
    addRow(norm, 91, {{"BQItemID", 81}, {"MeasureItemID", 96}});
    // Refers to a bill item but to no measure item, so one reference resolves and the other is
    // empty.
    addRow(norm, 92, {{"BQItemID", 80}});
    KDSTable lmm = db.addTable(makeSchema("LMMDetailID", {{"NormItemID", dtInteger, fkData, "NormItem"},
                                                          {"JL_ContractBudgetBaseQuantity", dtFloat},
                                                          {"BudgetBaseQuantity", dtFloat, fkExpression}}),
                               QString(), QStringLiteral("LMMDetail"));
    // Follows two references from the detail row. Row 97 goes through 90 to 95, whose style is 3,
    // and yields 2*3 = 6. Row 98 goes through 91 to 96, whose style is 1, and yields its own
    // quantity, 7.
    const QString declared = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3, 2*3, JL_ContractBudgetBaseQuantity)");
    addRow(lmm, 97, {{"NormItemID", 90}, {"JL_ContractBudgetBaseQuantity", 7}, {"BudgetBaseQuantity", declared}});
    addRow(lmm, 98, {{"NormItemID", 91}, {"JL_ContractBudgetBaseQuantity", 7}, {"BudgetBaseQuantity", declared}});
    // Without a NormItemID the path has no starting record. The quantity is 8, so a result taken
    // from it cannot be confused with the 6 or 7 of the rows above.
    addRow(lmm, 99, {{"JL_ContractBudgetBaseQuantity", 8}, {"BudgetBaseQuantity", declared}});

    // one name in two namespaces, and a namespace of the business database in a second database too:
    // "Item" alone is ambiguous, "FBFX:Item" is not
    KDSTable fbfxItem = db.addTable(makeSchema("ItemID", {{"Amount", dtFloat}, {"OtherID", dtInteger, fkData, "Item"}}),
                                    QStringLiteral("FBFX"), QStringLiteral("Item"));
    // Amounts identify the table that was resolved: this one sums to 1 + 2 = 3, the CSXM one to 10
    // and the one in ProjectDB to 100.
    addRow(fbfxItem, 200, {{"Amount", 1}});
    addRow(fbfxItem, 201, {{"Amount", 2}, {"OtherID", 200}});
    KDSTable csxmItem = db.addTable(makeSchema("ItemID", {{"Amount", dtFloat}}), QStringLiteral("CSXM"), QStringLiteral("Item"));
    addRow(csxmItem, 210, {{"Amount", 10}});
    KDSDatabase project = model.addDatabase(QStringLiteral("ProjectDB"));
    KDSTable projectItem = project.addTable(makeSchema("ItemID", {{"Amount", dtFloat}}), QStringLiteral("FBFX"), QStringLiteral("Item"));
    addRow(projectItem, 300, {{"Amount", 100}});
    // This table exists only in the second database, so table(), which searches BusinessDB, is not
    // the way to reach it.
    KDSTable rate = project.addTable(makeSchema("RateID", {{"Value", dtFloat}}), QStringLiteral("JL"), QStringLiteral("Rate"));
    addRow(rate, 310, {{"Value", 5}});
    return model;
}

/// A table of the business database by name, or "Table/id/Field" for the nested table of a record.
inline KDSTable table(const KDSModel &model, const QString &name)
{
    // Splits on the slash only, so a namespace prefix such as "FBFX:" stays in the first part and
    // is passed on to findTable.
    const QStringList parts = name.split(QLatin1Char('/'));
    const KDSTable top = model.findTable(QStringLiteral("BusinessDB"), parts.at(0));
    // A name with one or two parts yields the top table, so "Resource/10" is the same as
    // "Resource". "Resource/10/ResourceDetail" yields the table with rows 101, 102 and 103, and
    // parts after the third are ignored.
    if (parts.size() < 3)
        return top;
    return top.findByID(parts.at(1).toInt()).field(parts.at(2)).asTable();
}

/// Ids of the records, joined by ",": "3,5".
template <class List>
QString idsOf(const List &records)
{
    // Works for any type with count() and record(i). Ids keep the order of the list, so comparing
    // the string also checks the order, and an empty list gives an empty string.
    QStringList ids;
    for (int i = 0; i < records.count(); ++i)
        ids << QString::number(records.record(i).id());
    return ids.join(QLatin1Char(','));
}

} // namespace exprtest
