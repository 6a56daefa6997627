#include "KDSTableIndex_p.h"

#include "KDSData_p.h"
#include "KDSFieldAccess_p.h"
#include "expr/KDSExprValue_p.h"

#include <cstring>

namespace kdsp {

namespace {

// Qt's hashes suit QHash's prime-sized tables; the masks below take the low bits, so the bits are
// mixed first (the finalizer of MurmurHash3). A number is hashed by its bits.
uint mixed(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return uint(h);
}

uint keyHash(const QString &key, uint seed)
{
    return mixed(qHash(key, seed));
}

uint keyHash(double key, uint seed)
{
    quint64 bits = 0;
    std::memcpy(&bits, &key, sizeof bits);
    return mixed(bits ^ seed);
}

// Bucket numbers by key, with open addressing over flat arrays: a table of 10^5 rows is indexed with a
// few allocations rather than one per key. The buckets themselves live in plain int arrays beside the
// map, so that a row change shifts positions there and hashes no key again. A key keeps its
// slot when its last row goes (slots are never freed). Hashes are seeded per process, as QHash seeds
// them, so that keys read from a file cannot be chosen to collide.
template <typename Key>
class BucketMap
{
public:
    /// The number of the key's bucket; a key not seen before gets `fresh`.
    int insert(const Key &key, int fresh)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        const uint hash = keyHash(key, seed());
        for (size_t i = hash & mask();; i = (i + 1) & mask()) {
            Slot &slot = m_slots[i];
            if (slot.bucket < 0) {
                slot.hash = hash;
                slot.key = key;
                slot.bucket = fresh;
                ++m_size;
                return fresh;
            }
            if (slot.hash == hash && slot.key == key)
                return slot.bucket;
        }
    }

    /// The number of the key's bucket, -1 for a key never seen.
    int find(const Key &key) const
    {
        if (m_size == 0)
            return -1;
        const uint hash = keyHash(key, seed());
        for (size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot &slot = m_slots[i];
            if (slot.bucket < 0)
                return -1;
            if (slot.hash == hash && slot.key == key)
                return slot.bucket;
        }
    }

private:
    struct Slot
    {
        Key key{};
        int bucket = -1; // -1: a free slot
        uint hash = 0;
    };

    static uint seed()
    {
        static const uint s = uint(qGlobalQHashSeed());
        return s;
    }
    size_t mask() const { return m_slots.size() - 1; }

    // doubles the slots (at least 16), at most half of them in use
    void grow()
    {
        std::vector<Slot> slots(qMax<size_t>(16, m_slots.size() * 2));
        const size_t newMask = slots.size() - 1;
        for (Slot &slot : m_slots) {
            if (slot.bucket < 0)
                continue;
            size_t i = slot.hash & newMask;
            while (slots[i].bucket >= 0)
                i = (i + 1) & newMask;
            slots[i] = std::move(slot);
        }
        m_slots.swap(slots);
    }

    std::vector<Slot> m_slots; // a power of two
    size_t m_size = 0;
};

// How many row changes an index takes in with no lookup reading it in between, before it is dropped
// instead: each costs a pass over the index's positions, so that a run of removals or insertions
// (deleting many rows one by one, cancelling many inserts) would otherwise cost a pass per row, far
// more than building the index once when it is next needed.
const int c_nUnreadChanges = 16;

} // namespace

struct FieldIndex
{
    int field = -1;
    TableIndexes::Space space = TableIndexes::Values;
    int rowCount = 0;            // the rows filed, the table's first ones
    BucketMap<QString> texts;    // rows holding a text, by the text
    BucketMap<double> numbers;   // rows holding a number or a boolean (as 0 or 1), by the number
    // the rows holding one key, by the bucket numbers the maps give: the first and the last of them
    // (by position, -1 for none), and how many there are
    std::vector<int> heads;
    std::vector<int> tails;
    std::vector<int> counts;
    int emptyBuckets = 0;  // buckets whose rows all went
    std::vector<int> next; // by position: the next row of the same bucket, -1 after the last
    bool hasTexts = false;
    bool hasBooleans = false;
};

namespace {

// Equal numbers get equal keys: 0 and -0 compare equal.
double numberKey(double n)
{
    return n == 0.0 ? 0.0 : n;
}

// A text that compares with a boolean as a boolean, not as a number or a text.
bool isBooleanWord(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

// Fields whose value is their stored data. An expression field, a null expression and a nested
// table give values that the rows' stored content does not key.
bool indexable(const TableData &table, int field)
{
    if (field < 0 || field >= table.schema->fields.size())
        return false;
    const FieldSchemaData &schema = *table.schema->fields.at(field);
    switch (schema.kind) {
    case fkExpression:
    case fkTable:
        return false;
    case fkNullExprData:
        return schema.nullExpr.isEmpty();
    default:
        return true;
    }
}

// The key a row is filed under: a text, a number, or none (it equals nothing the index answers).
struct RowKey
{
    enum Kind : unsigned char { None, Text, Number };
    Kind kind = None;
    QString text;
    double number = 0.0;
};

// Also notes what kinds of value the field holds. A row that leaves keeps them noted: the notes only
// send some lookups to the scan, which answers right whatever the rows hold.
RowKey keyOf(FieldIndex &index, const RecordData &row)
{
    RowKey key;
    const ExprValue value = ExprValue::fromVariant(readValue(row, index.field));
    const bool values = index.space == TableIndexes::Values;
    switch (value.type) {
    case ExprValue::Text:
        index.hasTexts = true;
        if (values) {
            key.kind = RowKey::Text;
            key.text = value.text;
        } else if (textToNumber(value.text, &key.number)) {
            key.kind = RowKey::Number;
            key.number = numberKey(key.number);
        }
        break;
    case ExprValue::Boolean:
        index.hasBooleans = true;
        if (values) {
            key.kind = RowKey::Number;
            key.number = value.boolean ? 1.0 : 0.0;
        }
        break;
    case ExprValue::Number:
        if (values) {
            key.kind = RowKey::Number;
            key.number = numberKey(value.number);
        }
        break;
    case ExprValue::Null:
    case ExprValue::List:
        break; // equal to nothing
    }
    return key;
}

// The key's bucket, made empty when the key is new; -1 for no key.
int bucketFor(FieldIndex &index, const RowKey &key)
{
    const int fresh = int(index.counts.size());
    int bucket = -1;
    if (key.kind == RowKey::Text)
        bucket = index.texts.insert(key.text, fresh);
    else if (key.kind == RowKey::Number)
        bucket = index.numbers.insert(key.number, fresh);
    if (bucket == fresh) {
        index.heads.push_back(-1);
        index.tails.push_back(-1);
        index.counts.push_back(0);
    } else if (bucket >= 0 && index.counts[size_t(bucket)] == 0) {
        --index.emptyBuckets;
    }
    return bucket;
}

int findBucket(const FieldIndex &index, const RowKey &key)
{
    if (key.kind == RowKey::Text)
        return index.texts.find(key.text);
    if (key.kind == RowKey::Number)
        return index.numbers.find(key.number);
    return -1;
}

// Puts the position into the bucket's chain where table order puts it; the position's own link is -1.
void link(FieldIndex &index, int bucket, int position)
{
    int *next = index.next.data();
    int &head = index.heads[size_t(bucket)];
    int &tail = index.tails[size_t(bucket)];
    if (index.counts[size_t(bucket)]++ == 0) {
        head = position;
        tail = position;
    } else if (position > tail) {
        next[tail] = position;
        tail = position;
    } else if (position < head) {
        next[position] = head;
        head = position;
    } else {
        int at = head;
        while (next[at] >= 0 && next[at] < position)
            at = next[at];
        next[position] = next[at];
        next[at] = position;
    }
}

void fileRow(FieldIndex &index, const RecordData &row, int position)
{
    const int bucket = bucketFor(index, keyOf(index, row));
    if (bucket >= 0)
        link(index, bucket, position);
}

// Moves every position at or after `from` by `by` places; -1 (no row) stays. The blocks of a fixed
// length let the compiler make vector code of the loop at -O2 too (its cheapest cost model vectorises
// only loops that need no scalar remainder): a row change costs a few passes at memory speed.
void shiftPositions(std::vector<int> *positions, int from, int by)
{
    int *p = positions->data();
    const size_t n = positions->size();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (size_t k = i; k < i + 16; ++k)
            p[k] += p[k] >= from ? by : 0;
    }
    for (; i < n; ++i)
        p[i] += p[i] >= from ? by : 0;
}

// Files the row that follows the rows the index holds.
void appendRow(FieldIndex &index, const RecordData &row)
{
    const int position = index.rowCount++;
    index.next.push_back(-1);
    fileRow(index, row, position);
}

// Files a row put in at the position: the rows from there on move one place up.
void insertRow(FieldIndex &index, const RecordData &row, int position)
{
    ++index.rowCount;
    index.next.insert(index.next.begin() + position, -1);
    shiftPositions(&index.next, position, 1);
    shiftPositions(&index.heads, position, 1);
    shiftPositions(&index.tails, position, 1);
    fileRow(index, row, position);
}

// Takes out the row that was at the position: the rows after it move one place down. Answers false
// when the index did not hold the row where its value files it, or holds too many empty buckets:
// the caller then drops the index.
bool removeRow(FieldIndex &index, const RecordData &row, int position)
{
    const int bucket = findBucket(index, keyOf(index, row));
    int *next = index.next.data();
    const int after = next[position];
    if (bucket >= 0 && index.counts[size_t(bucket)] > 0) {
        int &head = index.heads[size_t(bucket)];
        int &tail = index.tails[size_t(bucket)];
        int before = -1;
        if (head != position) {
            // the row before it in its chain: a walk over the rows of the key up to it
            before = head;
            while (before >= 0 && next[before] != position)
                before = next[before];
            if (before < 0)
                return false; // not filed where its value files it
            next[before] = after;
        } else {
            head = after;
        }
        if (tail == position)
            tail = before;
        if (--index.counts[size_t(bucket)] == 0)
            ++index.emptyBuckets;
    } else if (after >= 0) {
        return false; // linked, though its value files it nowhere
    }
    --index.rowCount;
    index.next.erase(index.next.begin() + position);
    shiftPositions(&index.next, position + 1, -1);
    shiftPositions(&index.heads, position + 1, -1);
    shiftPositions(&index.tails, position + 1, -1);
    return size_t(index.emptyBuckets) <= size_t(index.rowCount) + 64;
}

std::shared_ptr<FieldIndex> build(const TableData &table, int field, TableIndexes::Space space)
{
    auto index = std::make_shared<FieldIndex>();
    index->field = field;
    index->space = space;
    index->next.reserve(static_cast<size_t>(table.rows.size()));
    for (const auto &row : table.rows)
        appendRow(*index, *row);
    return index;
}

// The primary key reads the record id: the table's id map answers at once.
bool findById(const TableData &table, const ExprValue &value, int from, RecordData **row)
{
    if (from > 0)
        return false; // the id map knows no positions
    double n = 0.0;
    if (value.type == ExprValue::Text ? !textToNumber(value.text, &n) : !value.toNumber(&n))
        return true; // null, a list, or a text that is no number: equal to no id
    if (n >= 1.0 && n <= double(c_nKDSMaxRecordID) && n == double(int(n)))
        *row = table.byId.value(int(n), nullptr);
    return true;
}

} // namespace

std::shared_ptr<const FieldIndex> TableIndexes::get(const TableData &table, int field, Space space)
{
    const int key = field * 2 + int(space);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto kept = m_fields.find(key);
    if (kept != m_fields.end() && kept->index->rowCount == table.rows.size()) {
        kept->unread = 0;
        return kept->index;
    }
    std::shared_ptr<FieldIndex> index = build(table, field, space);
    m_fields.insert(key, Kept{index, 0});
    m_any.store(true, std::memory_order_relaxed);
    return index;
}

void TableIndexes::drop(int field)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (field < 0) {
        m_fields.clear();
    } else {
        m_fields.remove(field * 2 + int(Values));
        m_fields.remove(field * 2 + int(NumericTexts));
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_relaxed);
}

void TableIndexes::extend(const TableData &table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        // an index that a lookup still walks is left as it is, and dropped
        FieldIndex &index = *it->index;
        if (it->index.use_count() == 1 && index.rowCount + 1 == table.rows.size()) {
            appendRow(index, *table.rows.last());
            ++it;
        } else {
            it = m_fields.erase(it);
        }
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_relaxed);
}

void TableIndexes::insert(const TableData &table, int position)
{
    if (position == table.rows.size() - 1) {
        extend(table);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        // in place only where no lookup holds the index (see the header), and while lookups read it
        FieldIndex &index = *it->index;
        if (it->index.use_count() == 1 && index.rowCount + 1 == table.rows.size() && position >= 0
            && position < index.rowCount && ++it->unread <= c_nUnreadChanges) {
            insertRow(index, *table.rows.at(position), position);
            ++it;
        } else {
            it = m_fields.erase(it);
        }
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_relaxed);
}

void TableIndexes::remove(const TableData &table, const RecordData &row, int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        FieldIndex &index = *it->index;
        if (it->index.use_count() == 1 && index.rowCount == table.rows.size() + 1 && position >= 0
            && position < index.rowCount && ++it->unread <= c_nUnreadChanges && removeRow(index, row, position)) {
            ++it;
        } else {
            it = m_fields.erase(it);
        }
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_relaxed);
}

int EqualRows::count() const
{
    int total = m_single ? 1 : 0;
    for (int i = 0; i < m_chainCount; ++i)
        total += m_chains[i].count;
    return total;
}

void EqualRows::add(const std::shared_ptr<const FieldIndex> &index, int first, int count)
{
    if (count == 0)
        return;
    Chain &chain = m_chains[m_chainCount++];
    chain.index = index;
    chain.at = first;
    chain.count = count;
}

RecordData *EqualRows::next(const TableData &table)
{
    if (m_single) {
        RecordData *row = m_single;
        m_single = nullptr;
        return row;
    }
    for (;;) {
        // the chains hold different rows: the lower position comes first
        Chain *lowest = nullptr;
        for (int i = 0; i < m_chainCount; ++i) {
            Chain &chain = m_chains[i];
            if (chain.at >= 0 && (!lowest || chain.at < lowest->at))
                lowest = &chain;
        }
        if (!lowest)
            return nullptr;
        const int at = lowest->at;
        lowest->at = lowest->index->next[static_cast<size_t>(at)];
        if (at >= m_from && at < table.rows.size())
            return table.rows.at(at).data();
    }
}

bool findEqualRows(const TableData &table, int field, const ExprValue &value, int from, EqualRows *rows)
{
    const auto addBucket = [](EqualRows *to, const std::shared_ptr<const FieldIndex> &index, int bucket) {
        if (bucket >= 0)
            to->add(index, index->heads[size_t(bucket)], index->counts[size_t(bucket)]);
    };
    *rows = EqualRows();
    rows->m_from = qMax(0, from);
    if (field >= 0 && field == table.schema->primaryKeyIndex)
        return findById(table, value, from, &rows->m_single);
    if (!indexable(table, field))
        return false;
    if (!value.isScalar())
        return true; // a comparison with null is false
    TableIndexes &indexes = table.lookupIndexes();
    const std::shared_ptr<const FieldIndex> values = indexes.get(table, field, TableIndexes::Values);
    switch (value.type) {
    case ExprValue::Text: {
        // a boolean word equals the booleans it names, which the index keeps as numbers
        if (values->hasBooleans && isBooleanWord(value.text))
            return false;
        addBucket(rows, values, values->texts.find(value.text));
        double n = 0.0;
        if (textToNumber(value.text, &n))
            addBucket(rows, values, values->numbers.find(numberKey(n)));
        return true;
    }
    case ExprValue::Number:
        if (!value.text.isEmpty()) {
            // a number literal equals only the texts spelled exactly like it
            addBucket(rows, values, values->texts.find(value.text));
        } else if (values->hasTexts) {
            const std::shared_ptr<const FieldIndex> numeric = indexes.get(table, field, TableIndexes::NumericTexts);
            addBucket(rows, numeric, numeric->numbers.find(numberKey(value.number)));
        }
        addBucket(rows, values, values->numbers.find(numberKey(value.number)));
        return true;
    case ExprValue::Boolean:
        // texts compare with a boolean as words or numbers: left to the scan
        if (values->hasTexts)
            return false;
        addBucket(rows, values, values->numbers.find(value.boolean ? 1.0 : 0.0));
        return true;
    case ExprValue::Null:
    case ExprValue::List:
        break;
    }
    return true;
}

} // namespace kdsp
