/*
 * Builds the in-memory model that the tests change, and supplies two sinks that write down what
 * the model reports. makeModel fills the tables and then fetches the commands this made, so a test
 * starts with nothing to undo. The lookup helpers find a table by name in whichever model they are
 * given, a clone included. A sink appends one text entry per call to a list the test owns and then
 * runs the test's action, so the order of the entries shows the order of the calls.
 */
#pragma once

// A small model for the journal and sink tests: table "Bill" with a key, data fields of several types,
// an expression field and a nested table "Detail"; and a second table "Node".

#include "KDSAfterInsertRecordImpl.h"
#include "KDSAfterUpdateFieldImpl.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QStringList>

#include <functional>

namespace fixture {

inline const QString db() { return QStringLiteral("BusinessDB"); }
inline const QString bill() { return QStringLiteral("Bill"); }
inline const QString node() { return QStringLiteral("Node"); }

// Bill i holds Quantity 10 * (i + 1) and the expression i + 1, and Flag is true for even i, so
// four bills carry 10, 20, 30 and 40. Percent is never written, and cases rely on it starting as
// null.
inline KDSModel makeModel(int bills = 4)
{
    KDSModel model = KDSModel::create();
    KDSDatabase database = model.addDatabase(db());

    KDSTableSchema billSchema = KDSTableSchema::create();
    billSchema.addField(QStringLiteral("ID"), dtInteger);
    billSchema.addField(QStringLiteral("Name"), dtString);
    billSchema.addField(QStringLiteral("Quantity"), dtFloat);
    billSchema.addField(QStringLiteral("Percent"), dtFloat);
    billSchema.addField(QStringLiteral("Flag"), dtBoolean);
    billSchema.addField(QStringLiteral("QuantityExpr"), dtFloat, fkExpression);
    KDSTableSchema detailSchema = billSchema.addField(QStringLiteral("Detail"), dtTable, fkTable).nestedSchema();
    billSchema.setPrimaryKey(QStringLiteral("ID"));
    detailSchema.addField(QStringLiteral("ID"), dtInteger);
    detailSchema.addField(QStringLiteral("Code"), dtString);
    detailSchema.addField(QStringLiteral("Amount"), dtFloat);
    detailSchema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable bills_ = database.addTable(billSchema, QString(), bill());

    KDSTableSchema nodeSchema = KDSTableSchema::create();
    nodeSchema.addField(QStringLiteral("ID"), dtInteger);
    nodeSchema.addField(QStringLiteral("Title"), dtString);
    nodeSchema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable nodes = database.addTable(nodeSchema, QString(), node());

    // built before the journal sees anything worth keeping: the commands of the build are fetched
    for (int i = 0; i < bills; ++i) {
        KDSRecord r = bills_.newRecord();
        r.setValue(QStringLiteral("Name"), QStringLiteral("bill %1").arg(i));
        r.setValue(QStringLiteral("Quantity"), 10.0 * (i + 1));
        r.setValue(QStringLiteral("Flag"), i % 2 == 0);
        r.setExpression(QStringLiteral("QuantityExpr"), QString::number(i + 1));
        bills_.append(r);
        KDSTable detail = r.field(QStringLiteral("Detail")).asTable();
        // The amounts are 1.5 and 3.0, in ascending order, so a descending sort of the nested rows
        // has to swap them.
        for (int j = 0; j < 2; ++j) {
            KDSRecord d = detail.newRecord();
            d.setValue(QStringLiteral("Code"), QStringLiteral("d%1.%2").arg(QString::number(i), QString::number(j)));
            d.setValue(QStringLiteral("Amount"), 1.5 * (j + 1));
            detail.append(d);
        }
    }
    KDSRecord n = nodes.newRecord();
    n.setValue(QStringLiteral("Title"), QStringLiteral("root"));
    nodes.append(n);
    // Without this, hasCommand would report the build itself, and an undo could take the fixture's
    // own rows away again.
    model.fetchCommand();
    return model;
}

inline KDSTable bills(const KDSModel &model) { return model.findTable(db(), bill()); }
inline KDSTable nodes(const KDSModel &model) { return model.findTable(db(), node()); }

/// A field sink that logs "<table>.<field>=<value>" (with "@<mode>" while undo or redo replays) and
/// then runs an optional action.
class LogFieldSink : public KDSAfterUpdateFieldImpl
{
public:
    // The list is not owned and must outlive the sink. A name lets several sinks share one list
    // and still be told apart.
    explicit LogFieldSink(QStringList *log, const QString &name = QString()) : m_log(log), m_name(name) {}
    void afterUpdateField(KDSField field) override
    {
        const KDSModel model = field.record().model();
        // The name goes in front without a separator: a sink named "A" logs "ABill.Quantity=99.5".
        QString entry = m_name % field.record().table().name() % QLatin1Char('.') % field.name() % QLatin1Char('=')
            % field.value().toString();
        if (model.doCommandMode() != 0)
            entry += QLatin1Char('@') + QString::number(model.doCommandMode());
        // Logged before the action runs, so entries caused by the action's own changes follow the
        // entry of the change that started them.
        m_log->append(entry);
        if (action)
            action(field);
    }
    // May stay empty: the sink tests it first, because calling an empty std::function throws.
    std::function<void(KDSField)> action;

private:
    QStringList *m_log;
    QString m_name;
};

/// An insert sink that logs "+<table>:<Name or Title>" and then runs an optional action.
class LogInsertSink : public KDSAfterInsertRecordImpl
{
public:
    explicit LogInsertSink(QStringList *log) : m_log(log) {}
    void afterInsertRecord(KDSRecord record) override
    {
        // The label is chosen by schema and not by value, so a bill whose Name is null still takes
        // the Name branch.
        const QString label = record.hasField(QStringLiteral("Name")) ? record.asString(QStringLiteral("Name"))
                                                                     : record.asString(QStringLiteral("Title"));
        QString entry = QLatin1Char('+') + record.table().name() + QLatin1Char(':') + label;
        if (record.model().doCommandMode() != 0)
            entry += QLatin1Char('@') + QString::number(record.model().doCommandMode());
        m_log->append(entry);
        if (action)
            action(record);
    }
    std::function<void(KDSRecord)> action;

private:
    QStringList *m_log;
};

} // namespace fixture
