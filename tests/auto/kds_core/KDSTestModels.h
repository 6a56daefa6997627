/*
 * Builds in-memory models for the engine's tests, without any file. The two schema functions
 * describe the tables, bidModel puts them into one database together with a small period table,
 * and addNode fills the node table. Each call creates new schemas and a new model, so tests can
 * change them freely.
 */
#pragma once

// Small models the engine's tests build on: a bid-node tree with a nested information table, and a
// bill table with fields of every kind.

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

namespace testmodels {

inline KDSTableSchema bidNodeSchema()
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BidNodeID"), dtInteger);
    // The master table is the node table itself, which is what turns the flat rows into a tree.
    schema.addField(QStringLiteral("PID"), dtInteger).setMasterTable(QStringLiteral("BidNode"));
    schema.addField(QStringLiteral("Name"), dtString);
    schema.addField(QStringLiteral("JL_HTType"), dtInteger);
    schema.addField(QStringLiteral("Amount"), dtFloat);
    schema.addField(QStringLiteral("IsLeaf"), dtBoolean);
    schema.addField(QStringLiteral("PeriodID"), dtInteger).setMasterTable(QStringLiteral("JL_Period"));
    // The returned handle refers to the nested schema inside the field, so fields added to it
    // below become part of each node's information table.
    KDSTableSchema info = schema.addField(QStringLiteral("PrjInfo"), dtTable, fkTable).nestedSchema();
    info.addField(QStringLiteral("ID"), dtInteger);
    info.addField(QStringLiteral("Code"), dtString);
    info.addField(QStringLiteral("Value"), dtString);
    info.setPrimaryKey(QStringLiteral("ID"));
    schema.setPrimaryKey(QStringLiteral("BidNodeID"));
    return schema;
}

inline KDSTableSchema billSchema()
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BQItemID"), dtInteger);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("QuantityExpr"), dtFloat, fkExpression);
    // The expression 12.5 belongs to the field's schema and not to any record.
    schema.addField(QStringLiteral("Quantity"), dtFloat, fkNullExprData).setNullExpr(QStringLiteral("12.5"));
    schema.addField(QStringLiteral("Rate"), dtFloat, fkCalculated);
    schema.addField(QStringLiteral("Flags"), dtBytes);
    schema.setPrimaryKey(QStringLiteral("BQItemID"));
    return schema;
}

/// A model with "BusinessDB" holding BidNode, JL_Period and FBFX:BQItem.
inline KDSModel bidModel()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(QStringLiteral("BusinessDB"));
    db.addTable(bidNodeSchema(), QString(), QStringLiteral("BidNode"));
    KDSTableSchema period = KDSTableSchema::create();
    period.addField(QStringLiteral("JL_PeriodID"), dtInteger);
    period.addField(QStringLiteral("Name"), dtString);
    period.setPrimaryKey(QStringLiteral("JL_PeriodID"));
    db.addTable(period, QString(), QStringLiteral("JL_Period"));
    db.addTable(billSchema(), QStringLiteral("FBFX"), QStringLiteral("BQItem"));
    return model;
}

// An id of -1 leaves the choice to the table when the record is appended, and a parent of 0 or
// less leaves PID null. The values are set while the record is still detached, so it enters the
// table complete.
inline KDSRecord addNode(KDSTable table, const QString &name, int parentId = -1, int id = -1)
{
    KDSRecord record = table.newRecord();
    record.setID(id);
    record.setValue(QStringLiteral("Name"), name);
    if (parentId > 0)
        record.setValue(QStringLiteral("PID"), parentId);
    table.append(record);
    return record;
}

} // namespace testmodels
