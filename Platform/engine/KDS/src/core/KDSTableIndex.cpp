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
// instead: each costs a walk over the rows of its key, so that a run of removals or insertions of
// a key many rows share (deleting many rows one by one, cancelling many inserts) would otherwise cost
// a walk per row, more than building the index once when it is next needed.
const int c_nUnreadChanges = 16;

// Appends cost no walk, so an index takes in many more of them before it goes: an eighth of its rows
// (at least 16), so that building it again when a lookup comes is paid for by the appends it spared,
// while a table that only grows and is no longer looked up (the bid's detail tables once the merge
// finds their rows by itself) stops keeping an index nobody reads.
bool keepsUnreadAppends(int unread, int rowCount)
{
    return unread <= qMax(c_nUnreadChanges, rowCount / 8);
}

} // namespace

struct FieldIndex
{
    int field = -1;
    TableIndexes::Space space = TableIndexes::Values;
    int rowCount = 0;            // the rows filed: the table's rows
    BucketMap<QString> texts;    // rows holding a text, by the text
    BucketMap<double> numbers;   // rows holding a number or a boolean (as 0 or 1), by the number
    // the rows holding one key, by the bucket numbers the maps give: the first and the last of them
    // in table order (slots, -1 for none), and how many there are
    std::vector<int> heads;
    std::vector<int> tails;
    std::vector<int> counts;
    int emptyBuckets = 0;  // buckets whose rows all went
    // by slot: the row filed there (null for a free slot) and the slot of the next row of the same
    // bucket in table order (-1 after the last). A row with no key takes no slot.
    std::vector<RecordData *> rows;
    std::vector<int> next;
    std::vector<int> freeSlots;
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
    // the usual cells read without a QVariant, keyed as fromVariant would key them
    if (index.space == TableIndexes::Values && index.field != row.schema()->primaryKeyIndex) {
        const ConstFieldCell cell = row.cellAt(index.field);
        if (!cell)
            return key; // null: equal to nothing
        if (const QString *text = cell.stringData()) {
            if (!text->isNull()) {
                index.hasTexts = true;
                key.kind = RowKey::Text;
                key.text = *text;
            }
            return key;
        }
        if (const int *number = cell.intData()) {
            key.kind = RowKey::Number;
            key.number = numberKey(double(*number));
            return key;
        }
        if (const double *number = cell.doubleData()) {
            key.kind = RowKey::Number;
            key.number = numberKey(*number);
            return key;
        }
    }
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

quint32 labelAt(const FieldIndex &index, int slot)
{
    return index.rows[size_t(slot)]->orderLabel;
}

// Puts the row into the bucket's chain where its order label puts it: at the end for a row that
// follows every row filed (a build, an append), else after the last row labelled below it.
void link(FieldIndex &index, int bucket, RecordData *row, bool last)
{
    int slot = -1;
    if (index.freeSlots.empty()) {
        slot = int(index.rows.size());
        index.rows.push_back(row);
        index.next.push_back(-1);
    } else {
        slot = index.freeSlots.back();
        index.freeSlots.pop_back();
        index.rows[size_t(slot)] = row;
        index.next[size_t(slot)] = -1;
    }
    int *next = index.next.data();
    int &head = index.heads[size_t(bucket)];
    int &tail = index.tails[size_t(bucket)];
    if (index.counts[size_t(bucket)]++ == 0) {
        head = slot;
        tail = slot;
        return;
    }
    const quint32 label = row->orderLabel;
    if (last || label > labelAt(index, tail)) {
        next[tail] = slot;
        tail = slot;
    } else if (label < labelAt(index, head)) {
        next[slot] = head;
        head = slot;
    } else {
        int at = head;
        while (next[at] >= 0 && labelAt(index, next[at]) < label)
            at = next[at];
        next[slot] = next[at];
        next[at] = slot;
    }
}

void fileRow(FieldIndex &index, RecordData &row, bool last)
{
    const int bucket = bucketFor(index, keyOf(index, row));
    if (bucket >= 0)
        link(index, bucket, &row, last);
}

// Takes the row out of its bucket's chain. Answers false when the index did not hold the row where
// its value files it, or holds too many empty buckets: the caller then drops the index.
bool unfileRow(FieldIndex &index, const RecordData &row)
{
    const RowKey key = keyOf(index, row);
    if (key.kind == RowKey::None)
        return true; // filed nowhere
    const int bucket = findBucket(index, key);
    if (bucket < 0 || index.counts[size_t(bucket)] == 0)
        return false;
    int *next = index.next.data();
    int &head = index.heads[size_t(bucket)];
    int &tail = index.tails[size_t(bucket)];
    // a walk over the rows of the key up to it
    int before = -1;
    int at = head;
    while (at >= 0 && index.rows[size_t(at)] != &row) {
        before = at;
        at = next[at];
    }
    if (at < 0)
        return false; // not filed where its value files it
    if (before >= 0)
        next[before] = next[at];
    else
        head = next[at];
    if (tail == at)
        tail = before;
    index.rows[size_t(at)] = nullptr;
    next[at] = -1;
    index.freeSlots.push_back(at);
    if (--index.counts[size_t(bucket)] == 0)
        ++index.emptyBuckets;
    return true;
}

bool fewEmptyBuckets(const FieldIndex &index)
{
    return size_t(index.emptyBuckets) <= size_t(index.rowCount) + 64;
}

// ---- order labels ---------------------------------------------------------------------------------

constexpr quint64 c_nLabelEnd = quint64(1) << 32; // above every label; 0 lies below every label
constexpr quint32 c_nAppendStep = 1u << 12;       // what an appended row leaves above the last label

// The distance between the labels of a table labelled afresh: its rows spread evenly over the lower
// half of the label space, so that appends find room.
quint64 labelStep(const TableData &table)
{
    const quint64 n = quint64(table.rows.size());
    return qMax<quint64>(1, (n + 1 <= (c_nLabelEnd >> 1) ? (c_nLabelEnd >> 1) : c_nLabelEnd) / (n + 1));
}

void labelAll(const TableData &table)
{
    const quint64 step = labelStep(table);
    quint64 label = 0;
    for (const auto &row : table.rows) {
        label += step;
        row->orderLabel = quint32(label);
    }
}

// The label below the row at the position (0 before the first) and above it (c_nLabelEnd after the last).
quint64 labelBelow(const TableData &table, int position)
{
    return position > 0 ? table.rows.at(position - 1)->orderLabel : 0;
}
quint64 labelAbove(const TableData &table, int position)
{
    return position + 1 < table.rows.size() ? table.rows.at(position + 1)->orderLabel : c_nLabelEnd;
}

// Gives the row at the position a label between its neighbours'. Where they leave no room, the
// smallest window of neighbours around it (doubling) whose labels leave at least 1.5^level between
// rows is labelled evenly; a wider window needs wider gaps, so that the rows spread there take many
// more insertions before they must be spread again, and the cost per insertion stays small
// (amortised, a few times the logarithm of the table's size). Past every window, the whole table.
void labelRow(const TableData &table, int position)
{
    const quint64 low = labelBelow(table, position);
    const quint64 high = labelAbove(table, position);
    RecordData &row = *table.rows.at(position);
    if (high == c_nLabelEnd && c_nLabelEnd - low > c_nAppendStep * quint64(2)) {
        row.orderLabel = quint32(low + c_nAppendStep);
        return;
    }
    if (high - low >= 2) {
        row.orderLabel = quint32(low + (high - low) / 2);
        return;
    }
    const int count = table.rows.size();
    double gap = 1.5;
    for (int half = 1; half < count; half *= 2, gap *= 1.5) {
        const int first = qMax(0, position - half);
        const int last = qMin(count - 1, position + half);
        const quint64 from = labelBelow(table, first);
        const quint64 to = labelAbove(table, last);
        const quint64 rows = quint64(last - first + 1);
        if (double(to - from) / double(rows + 1) < gap)
            continue;
        const quint64 step = (to - from) / (rows + 1);
        quint64 label = from;
        for (int i = first; i <= last; ++i) {
            label += step;
            table.rows.at(i)->orderLabel = quint32(label);
        }
        return;
    }
    labelAll(table);
}

// Files every row; with `label`, labels them afresh on the way (one pass over the rows, not two).
std::shared_ptr<FieldIndex> build(const TableData &table, int field, TableIndexes::Space space, bool label)
{
    auto index = std::make_shared<FieldIndex>();
    index->field = field;
    index->space = space;
    const quint64 step = label ? labelStep(table) : 0;
    quint64 next = 0;
    for (const auto &row : table.rows) {
        if (label) {
            next += step;
            row->orderLabel = quint32(next);
        }
        fileRow(*index, *row, true);
    }
    index->rowCount = table.rows.size();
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
        kept->unreadAppends = 0;
        return kept->index;
    }
    // with no index kept, the labels were not kept either; with one, every row change kept them
    std::shared_ptr<FieldIndex> index = build(table, field, space, m_fields.isEmpty());
    m_fields.insert(key, Kept{index, 0, 0});
    m_any.store(true, std::memory_order_release);
    return index;
}

int TableIndexes::positionOf(const TableData &table, const RecordData &row) const
{
    if (!m_any.load(std::memory_order_acquire))
        return -1;
    const auto &rows = table.rows;
    int low = 0;
    int high = rows.size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rows.at(middle)->orderLabel < row.orderLabel)
            low = middle + 1;
        else
            high = middle;
    }
    return low < rows.size() && rows.at(low).data() == &row ? low : -1;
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
    m_any.store(!m_fields.isEmpty(), std::memory_order_release);
}

void TableIndexes::extend(const TableData &table)
{
    insert(table, table.rows.size() - 1);
}

void TableIndexes::insert(const TableData &table, int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (position < 0 || position >= table.rows.size()) {
        m_fields.clear();
    } else {
        const bool last = position == table.rows.size() - 1;
        labelRow(table, position);
        RecordData &row = *table.rows.at(position);
        for (auto it = m_fields.begin(); it != m_fields.end();) {
            // in place only where no lookup holds the index (see the header), and while lookups read it
            FieldIndex &index = *it->index;
            if (it->index.use_count() == 1 && index.rowCount + 1 == table.rows.size()
                && (last ? keepsUnreadAppends(++it->unreadAppends, index.rowCount) : ++it->unread <= c_nUnreadChanges)) {
                fileRow(index, row, last);
                ++index.rowCount;
                ++it;
            } else {
                it = m_fields.erase(it);
            }
        }
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_release);
}

void TableIndexes::remove(const TableData &table, const RecordData &row, int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        FieldIndex &index = *it->index;
        if (it->index.use_count() == 1 && index.rowCount == table.rows.size() + 1 && position >= 0
            && position < index.rowCount && ++it->unread <= c_nUnreadChanges && unfileRow(index, row)
            && (--index.rowCount, fewEmptyBuckets(index))) {
            ++it;
        } else {
            it = m_fields.erase(it);
        }
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_release);
}

void TableIndexes::move(const TableData &table, int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (position < 0 || position >= table.rows.size()) {
        m_fields.clear();
    } else {
        RecordData &row = *table.rows.at(position);
        // out of every chain by the label it had, in again by its new one
        for (auto it = m_fields.begin(); it != m_fields.end();) {
            FieldIndex &index = *it->index;
            if (it->index.use_count() == 1 && index.rowCount == table.rows.size()
                && ++it->unread <= c_nUnreadChanges && unfileRow(index, row)) {
                ++it;
            } else {
                it = m_fields.erase(it);
            }
        }
        labelRow(table, position);
        for (auto &kept : m_fields)
            fileRow(*kept.index, row, false);
    }
    m_any.store(!m_fields.isEmpty(), std::memory_order_release);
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
    if (m_from >= table.rows.size())
        return nullptr;
    for (;;) {
        // the chains hold different rows: the one labelled lower comes first in the table
        Chain *lowest = nullptr;
        RecordData *lowestRow = nullptr;
        for (int i = 0; i < m_chainCount; ++i) {
            Chain &chain = m_chains[i];
            if (chain.at < 0)
                continue;
            RecordData *row = chain.index->rows[size_t(chain.at)];
            if (!lowest || row->orderLabel < lowestRow->orderLabel) {
                lowest = &chain;
                lowestRow = row;
            }
        }
        if (!lowest)
            return nullptr;
        lowest->at = lowest->index->next[size_t(lowest->at)];
        if (m_from == 0 || lowestRow->orderLabel >= m_fromLabel)
            return lowestRow;
    }
}

bool prepareEqualIndex(const TableData &table, int field)
{
    // the same tests as findEqualRows, so that it builds nothing a lookup would not read
    if (field == table.schema->primaryKeyIndex || !indexable(table, field) || table.rows.size() < IdIndex::c_nScanned)
        return false;
    table.lookupIndexes().get(table, field, TableIndexes::Values);
    return true;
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
    // a table of a few rows (the usual nested table) is read faster than an index is made and kept
    if (!indexable(table, field) || table.rows.size() < IdIndex::c_nScanned)
        return false;
    if (!value.isScalar())
        return true; // a comparison with null is false
    TableIndexes &indexes = table.lookupIndexes();
    const std::shared_ptr<const FieldIndex> values = indexes.get(table, field, TableIndexes::Values);
    // read once the index is there, so that the labels are those the index was filed by
    if (rows->m_from > 0 && rows->m_from < table.rows.size())
        rows->m_fromLabel = table.rows.at(rows->m_from)->orderLabel;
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
