#!/usr/bin/env python3
"""Writes the generated part of the bad model file corpus (see README.md).

The binary files are built from the byte layout in docs/model-files.md, each with one fault and,
unless the fault is in the header, a correct size and checksum, so that the reader meets the fault
itself and not an earlier one. Run it from this folder; it overwrites only the files it names.
"""
import json
import struct
import zlib

MAGIC = b'\x89KDS\r\n\x1a\n'


def u8(v): return struct.pack('<B', v)
def u32(v): return struct.pack('<I', v)
def i32(v): return struct.pack('<i', v)
def i64(v): return struct.pack('<q', v)
def f64(v): return struct.pack('<d', v)


def s(text):
    data = text.encode('utf-16-le')
    return u32(len(data) // 2) + data


def binary(body, version=1, flags=0, size=None, crc=None):
    return (MAGIC + u32(version) + u32(flags) + struct.pack('<Q', len(body) if size is None else size)
            + u32(zlib.crc32(body) if crc is None else crc) + body)


def field(name, type_, kind=2, master='', null_expr='', nested=None):
    out = s(name) + u8(type_) + u8(kind) + s(master) + s(null_expr)
    if kind == 7:
        out += nested if nested is not None else schema([])
    return out


def schema(fields, pk='', macros=(), indexes=()):
    out = u32(len(fields)) + b''.join(fields) + s(pk) + u32(len(macros))
    for macro in macros:
        out += b''.join(s(part) for part in macro)
    return out + u32(len(indexes)) + b''.join(s(i) for i in indexes)


def table(name, sch, rows, ns='', kind=0, row_count=None):
    return s(ns) + s(name) + i32(kind) + sch + u32(len(rows) if row_count is None else row_count) + b''.join(rows)


def database(name, tables, table_count=None):
    return s(name) + u32(len(tables) if table_count is None else table_count) + b''.join(tables)


def model(databases, version='5.0', next_id=100, db_count=None):
    return s(version) + i32(next_id) + u32(len(databases) if db_count is None else db_count) + b''.join(databases)


INT, FLOAT, STRING, BOOL, DATETIME, BYTES, TABLE = 1, 2, 3, 4, 5, 6, 7

# A small good model: table Item (ID, Name, Qty) with two rows.
ITEM = schema([field('ID', INT), field('Name', STRING), field('Qty', FLOAT, 6, null_expr='0')], pk='ID')


def item_row(id_, name='a', qty=1.5):
    return i32(id_) + u8(1) + s(name) + u8(1) + f64(qty)


def good_body(rows=None, sch=ITEM, name='Item'):
    rows = rows if rows is not None else [item_row(1), item_row(2, 'b', 2.5)]
    return model([database('BusinessDB', [table(name, sch, rows)])])


def nested_schema(depth):
    sch = schema([field('ID', INT)], pk='ID')
    for _ in range(depth):
        sch = schema([field('ID', INT), field('Detail', TABLE, 7, nested=sch)], pk='ID')
    return sch


files = {}
good = binary(good_body())
files['binary-truncated-header.KDS'] = good[:12]
files['binary-newer-format-version.KDS'] = binary(good_body(), version=99)
files['binary-unknown-header-flags.KDS'] = binary(good_body(), flags=4)
files['binary-truncated-body.KDS'] = good[:len(good) - 9]
files['binary-bytes-after-body.KDS'] = good + b'\0\0\0\0'
files['binary-damaged-byte.KDS'] = good[:-5] + bytes([good[-5] ^ 0x20]) + good[-4:]
files['binary-content-after-model.KDS'] = binary(good_body() + b'\1\2\3')
files['binary-absurd-database-count.KDS'] = binary(model([], db_count=0xFFFFFFFF))
files['binary-absurd-table-count.KDS'] = binary(model([database('BusinessDB', [], table_count=0x7FFFFFFF)]))
files['binary-absurd-row-count.KDS'] = binary(model([database('BusinessDB', [
    table('Item', ITEM, [item_row(1)], row_count=0x40000000)])]))
files['binary-absurd-field-count.KDS'] = binary(model([database('BusinessDB', [
    table('Item', u32(0x10000000) + field('ID', INT), [])])]))
files['binary-absurd-string-length.KDS'] = binary(u32(0x7FFFFFFF) + b'5\0.\0' + i32(100) + u32(0))
files['binary-deep-nesting.KDS'] = binary(model([database('BusinessDB', [table('Deep', nested_schema(40), [])])]))
files['binary-duplicate-id.KDS'] = binary(good_body([item_row(7), item_row(7)]))
files['binary-id-zero.KDS'] = binary(good_body([item_row(0)]))
files['binary-duplicate-field.KDS'] = binary(good_body([], schema([field('ID', INT), field('id', STRING)], pk='ID')))
files['binary-duplicate-table.KDS'] = binary(model([database('BusinessDB', [
    table('Item', ITEM, []), table('ITEM', ITEM, [])])]))
files['binary-duplicate-database.KDS'] = binary(model([database('BusinessDB', []), database('businessdb', [])]))
files['binary-empty-table-name.KDS'] = binary(good_body([], name=''))
files['binary-unknown-kind.KDS'] = binary(good_body([], schema([field('ID', INT, 9)])))
files['binary-unknown-type.KDS'] = binary(good_body([], schema([field('ID', 12)])))
files['binary-nested-field-not-table-type.KDS'] = binary(good_body([], schema([field('D', INT, 7)])))
files['binary-primary-key-names-no-field.KDS'] = binary(good_body([], schema([field('ID', INT)], pk='Key')))
files['binary-missing-master-table.KDS'] = binary(good_body([], schema(
    [field('ID', INT), field('ParentID', INT, master='Bid:Parent')], pk='ID')))
files['binary-bad-boolean.KDS'] = binary(good_body([i32(1) + u8(1) + b'\7'], schema(
    [field('ID', INT), field('Flag', BOOL)], pk='ID')))
files['binary-bad-cell-flags.KDS'] = binary(good_body([i32(1) + u8(0x81)], schema(
    [field('ID', INT), field('Name', STRING)], pk='ID')))
files['binary-data-in-table-typed-field.KDS'] = binary(good_body([i32(1) + u8(1)], schema(
    [field('ID', INT), field('T', TABLE, 2)], pk='ID')))
files['binary-bad-datetime-clock.KDS'] = binary(good_body([i32(1) + u8(1) + i64(0) + u8(9)], schema(
    [field('ID', INT), field('When', DATETIME)], pk='ID')))
files['binary-datetime-out-of-range.KDS'] = binary(good_body([i32(1) + u8(1) + i64(-2**63) + u8(1)], schema(
    [field('ID', INT), field('When', DATETIME)], pk='ID')))
files['binary-bad-id-counter.KDS'] = binary(model([], next_id=0))


def js(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False).encode('utf-8')


def jmodel(tables, **extra):
    doc = {'format': 'KDS-JSON', 'formatVersion': 1, 'version': '5.0',
           'databases': [{'name': 'BusinessDB', 'tables': tables}]}
    doc.update(extra)
    return doc


def jtable(fields, rows=(), pk='ID', name='Item', **schema_extra):
    sch = {'primaryKey': pk, 'fields': fields}
    sch.update(schema_extra)
    return {'nameSpace': '', 'name': name, 'kind': 0, 'schema': sch, 'rows': list(rows)}


JFIELDS = [{'name': 'ID', 'type': 'int', 'kind': 2}, {'name': 'Name', 'type': 'string', 'kind': 2},
           {'name': 'Qty', 'type': 'float', 'kind': 2}, {'name': 'Flag', 'type': 'bool', 'kind': 2},
           {'name': 'When', 'type': 'datetime', 'kind': 2}, {'name': 'Blob', 'type': 'bytes', 'kind': 2}]


def jitem(rows):
    return js(jmodel([jtable(JFIELDS, rows)]))


def jdeep(depth):
    sch = {'primaryKey': 'ID', 'fields': [{'name': 'ID', 'type': 'int'}]}
    for _ in range(depth):
        sch = {'primaryKey': 'ID', 'fields': [{'name': 'ID', 'type': 'int'}, {'name': 'D', 'kind': 7, 'table': sch}]}
    return sch


files['json-broken-syntax.json'] = b'{ "format": "KDS-JSON", "databases": [ '
files['json-top-level-array.json'] = b'[ { "format": "KDS-JSON" } ]'
files['json-wrong-format-name.json'] = js({'format': 'other', 'formatVersion': 1, 'databases': []})
files['json-newer-format-version.json'] = js({'format': 'KDS-JSON', 'formatVersion': 2, 'databases': []})
files['json-databases-not-array.json'] = js({'format': 'KDS-JSON', 'formatVersion': 1, 'databases': {}})
files['json-text-in-int-field.json'] = js(jmodel([jtable(JFIELDS + [{'name': 'N', 'type': 'int'}], [{'ID': 1, 'N': 2}, {'ID': 2, 'N': '2'}])]))
files['json-fraction-in-int-field.json'] = js(jmodel([jtable(JFIELDS + [{'name': 'N', 'type': 'int'}], [{'ID': 1, 'N': 1.5}])]))
files['json-bool-in-float-field.json'] = jitem([{'ID': 1, 'Qty': True}])
files['json-number-in-string-field.json'] = jitem([{'ID': 1, 'Name': 12}])
files['json-bad-datetime.json'] = jitem([{'ID': 1, 'When': 'yesterday'}])
files['json-bad-base64.json'] = jitem([{'ID': 1, 'Blob': {'b64': '***'}}])
files['json-unknown-row-member.json'] = jitem([{'ID': 1, 'Nmae': 'typo'}])
files['json-field-named-twice-in-row.json'] = jitem([{'ID': 1, 'Name': 'a', 'NAME': 'b'}])
files['json-unknown-schema-member.json'] = js(jmodel([jtable(JFIELDS, primarykey='ID')]))
files['json-duplicate-id.json'] = jitem([{'ID': 3}, {'ID': 3}])
files['json-negative-id.json'] = jitem([{'ID': -4}])
files['json-duplicate-field.json'] = js(jmodel([jtable(JFIELDS + [{'name': 'qty', 'type': 'int'}])]))
files['json-duplicate-table.json'] = js(jmodel([jtable(JFIELDS), jtable(JFIELDS, name='item')]))
files['json-unknown-kind.json'] = js(jmodel([jtable(JFIELDS + [{'name': 'X', 'type': 'int', 'kind': 12}])]))
files['json-unknown-type.json'] = js(jmodel([jtable(JFIELDS + [{'name': 'X', 'type': 'decimal'}])]))
files['json-primary-key-names-no-field.json'] = js(jmodel([jtable(JFIELDS, pk='ItemID')]))
files['json-missing-master-table.json'] = js(jmodel([jtable(JFIELDS + [{'name': 'P', 'type': 'int', 'master': 'FBFX:Missing'}])]))
files['json-deep-nesting.json'] = js(jmodel([{'name': 'Deep', 'schema': jdeep(40)}]))
files['json-rows-not-array.json'] = js(jmodel([dict(jtable(JFIELDS), rows={'ID': 1})]))
files['json-nested-rows-not-array.json'] = js(jmodel([jtable(
    [{'name': 'ID', 'type': 'int'}, {'name': 'D', 'kind': 7, 'table': {'primaryKey': 'ID', 'fields': [{'name': 'ID', 'type': 'int'}]}}],
    [{'ID': 1, 'D': 5}])]))
files['json-table-without-schema.json'] = js(jmodel([{'name': 'Item', 'rows': []}]))
files['json-bad-id-counter.json'] = js(jmodel([], nextRecordID=0))

# Few bytes that ask for many cells: rows that name the last of many fields.
wide = [{'name': 'f%d' % i, 'type': 'int'} for i in range(1500)]
files['json-cells-beyond-file-size.json'] = json.dumps(
    jmodel([jtable(wide, [{'f1499': 1} for _ in range(1500)], pk='')]), separators=(',', ':')).encode()

for name, content in files.items():
    with open(name, 'wb') as out:
        out.write(content)
print('%d files written' % len(files))
