#pragma once

#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "prx_export.h"

#include <QString>
#include <QStringList>

/// Model and record utilities shared by the framework and the product.
class PRX_EXPORT PRXShareKDSUtils
{
public:
    /// Reads a model file ("\" is taken as a separator). Throws KDSException when the file does not
    /// exist or cannot be read. The four flags (template, read-only source, and two more) are accepted
    /// for the callers; every model file reads the same way.
    static KDSModel loadKDSModel(const QString &fileName, bool isTemplate, bool isReadOnly, bool isCheckVersion,
                                 bool isDecrypt);

    /// Copies the values (never expressions or nested tables) of every field both records have,
    /// matched by name ignoring case; a null value stays null. The target keeps its id unless isCopyID
    /// is set, which gives it the source's id, also across different key names. The two other flags are
    /// accepted for the callers.
    static void assignRecordOnlyValue(KDSRecord source, KDSRecord target, bool isOnlySameType, bool isIgnoreNull,
                                      bool isCopyID);
    /// As KDSRecord::assign (data, expressions, null states, nested rows, the key), except the fields
    /// whose names are listed (ignoring case; empty names are skipped, so a list of one empty name ignores
    /// nothing). The three flags are accepted for the callers.
    static void assignRecordIgnore(KDSRecord source, KDSRecord target, const QStringList &ignoredFields,
                                   bool isAssignExpr, bool isAssignTable, bool isAssignNull);
    /// The target field gets the source field's value (null stays null).
    static void assignFieldOnlyValue(KDSField source, KDSField target, bool isAssignExpr, bool isAssignTable,
                                     bool isAssignNull);
    /// The destination field gets the source field's value (null stays null).
    static void copyFieldValue(KDSField destination, KDSField source, bool isAssignNull);
};
