#pragma once

/// What a field holds. The numbers are stored in model files and tested by product code (2, 4, 5, 6).
enum KDSFieldKind {
    fkUnknown = 0,
    fkKey = 1,
    fkData = 2,          ///< plain stored data
    fkLookup = 3,
    fkExpression = 4,    ///< the content is an expression text; the value is that expression evaluated
    fkCalculated = 5,    ///< calculated by the data model; stored like data
    fkNullExprData = 6,  ///< stored data, or the schema's null expression evaluated while the data is null
    fkTable = 7          ///< a nested table
};

/// The type of a field's value.
enum KDSDataType {
    dtUnknown = 0,
    dtInteger = 1,
    dtFloat = 2,
    dtString = 3,
    dtBoolean = 4,
    dtDateTime = 5,
    dtBytes = 6,
    dtTable = 7
};

/// The table kind of a one-record property table (Option, JL_Option).
constexpr int c_nKDSPropTableKind = 1;
