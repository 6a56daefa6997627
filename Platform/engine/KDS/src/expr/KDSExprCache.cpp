/*
 * Finds or creates the compiled form of an expression text, kept with the schema it was compiled
 * against. Both compile overloads end in the ranged one, which fetches the schema's cache through
 * cacheOf, looks the key up under the lock, parses with the lock released and takes it again to
 * store the result.
 */
#include "KDSExprCache_p.h"

#include "KDSException.h"
#include "KDSExprParser_p.h"
#include "core/KDSData_p.h"

#include <atomic>

namespace kdsp {

namespace {

std::shared_ptr<ExprCache> cacheOf(const TableSchemaData &schema)
{
    std::shared_ptr<ExprCache> cache = std::atomic_load(&schema.exprCache);
    if (cache)
        return cache;
    auto fresh = std::make_shared<ExprCache>();
    // On failure the exchange loads the pointer that is already stored into cache, so the losing
    // thread drops its fresh object and all threads share one cache and one mutex.
    if (std::atomic_compare_exchange_strong(&schema.exprCache, &cache, fresh))
        return fresh;
    return cache; // another thread made it first
}

} // namespace

QSharedPointer<const CompiledExpr> ExprCache::compile(const TableSchemaData &schema, const QString &text, ExprMode mode)
{
    return compile(schema, text, 0, text.size(), mode);
}

QSharedPointer<const CompiledExpr> ExprCache::compile(const TableSchemaData &schema, const QString &text,
                                                      int start, int end, ExprMode mode)
{
    const std::shared_ptr<ExprCache> cache = cacheOf(schema);
    const Key key{text, start, end, mode};
    const int fieldCount = schema.fields.size();
    {
        std::lock_guard<std::mutex> lock(cache->m_mutex);
        if (cache->m_fieldCount != fieldCount) {
            cache->m_entries.clear();
            cache->m_fieldCount = fieldCount;
        }
        const auto found = cache->m_entries.constFind(key);
        if (found != cache->m_entries.constEnd())
            return found.value();
    }
    // Parsing runs without the lock, so two threads may compile the same key; the later insert
    // replaces the earlier entry, whose holders keep it alive through their shared pointer.
    auto compiled = QSharedPointer<CompiledExpr>::create();
    compiled->text = text;
    compiled->mode = mode;
    compiled->fieldCount = fieldCount;
    try {
        compiled->root = ExprParser(text, start, end, schema, mode).parse();
    } catch (const KDSException &) {
        // In field-value mode the entry without a root is stored too, so a bad text is not parsed
        // again on each use.
        if (mode == ExprMode::Condition)
            throw;
    }
    std::lock_guard<std::mutex> lock(cache->m_mutex);
    if (cache->m_entries.size() >= c_maxEntries)
        cache->m_entries.clear(); // texts of field values vary per record; keep the memory bounded
    cache->m_entries.insert(key, compiled);
    return compiled;
}

} // namespace kdsp
