/*
 * Implements a growable array of fixed-size items addressed from 1, held in one block that realloc
 * grows. Insertions and removals shift the tail with memmove. When keep-sorted is on and a
 * comparator is set, InsertItem takes the lower-bound place from FindItem and ignores the index it
 * was given. Comparisons go through the comparator, or fall back to memcmp over the item size.
 * Copying duplicates the bytes and shares the comparator pointer.
 */
#include "LArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

LArray::LArray(unsigned itemSize, const LComparator* comparator, bool keepSorted)
    : m_ItemSize(itemSize ? itemSize : 1),
      m_pComparator(comparator),
      m_KeepSorted(keepSorted)
{
}

LArray::LArray(const LArray& other)
    : m_ItemSize(other.m_ItemSize),
      m_pComparator(other.m_pComparator),
      m_KeepSorted(other.m_KeepSorted)
{
    // Reserve may throw before anything is copied; m_Count is set last, so the new array never
    // counts items it lacks.
    Reserve(other.m_Count);
    if (other.m_Count)
        std::memcpy(m_pItems, other.m_pItems, static_cast<size_t>(other.m_Count) * m_ItemSize);
    m_Count = other.m_Count;
}

LArray& LArray::operator=(const LArray& other)
{
    if (&other != this) {
        // The copy is built first, so a throw leaves this array unchanged; the old block is freed
        // when copy goes out of scope.
        LArray copy(other);
        SwapContents(copy);
        m_pComparator = other.m_pComparator;
        m_KeepSorted = other.m_KeepSorted;
    }
    return *this;
}

LArray::~LArray()
{
    std::free(m_pItems);
}

void LArray::SetKeepSorted(bool keepSorted)
{
    m_KeepSorted = keepSorted;
    // Without a comparator the flag is only stored, and InsertItem ignores it because that method
    // needs both.
    if (keepSorted && m_pComparator)
        Sort(false);
}

bool LArray::GetItem(unsigned index, void* out) const
{
    if (!IsValidIndex(index) || !out)
        return false;
    std::memcpy(out, ItemAt(index), m_ItemSize);
    return true;
}

const void* LArray::GetItemPtr(unsigned index) const
{
    return IsValidIndex(index) ? ItemAt(index) : nullptr;
}

void* LArray::GetItemPtr(unsigned index)
{
    return IsValidIndex(index) ? ItemAt(index) : nullptr;
}

void LArray::Reserve(unsigned count)
{
    if (count <= m_Capacity)
        return;
    size_t bytes = static_cast<size_t>(count) * m_ItemSize;
    // Refuses counts above 0x7FFFFFFF and a byte size that overflowed size_t. A failed realloc
    // leaves the old block and capacity as they were.
    if (count > 0x7FFFFFFFu || bytes / m_ItemSize != count)
        throw std::bad_alloc();
    void* block = std::realloc(m_pItems, bytes);
    if (!block)
        throw std::bad_alloc();
    m_pItems = static_cast<char*>(block);
    m_Capacity = count;
}

unsigned LArray::InsertItem(const void* item, unsigned index)
{
    if (!item)
        return 0;
    if (m_KeepSorted && m_pComparator) {
        unsigned at = 1;
        // FindItem yields the lower bound, so an item equal to existing ones goes in front of
        // them.
        FindItem(item, &at);
        index = at;
    }
    // 0 maps to the front and anything past the count to count+1: with 4 items, kAppendIndex
    // becomes 5.
    if (index < 1 || index > m_Count)
        index = index < 1 ? 1 : m_Count + 1;
    // item may live inside our block: copy it before the block moves.
    std::vector<char> saved(static_cast<const char*>(item), static_cast<const char*>(item) + m_ItemSize);
    if (m_Count == m_Capacity) {
        if (m_Count >= 0x7FFFFFFEu)
            throw std::bad_alloc();
        // Capacity grows by half, at least 8, and never past 0x7FFFFFFE: 0 becomes 8 and 20
        // becomes 30.
        unsigned grow = m_Capacity < 8 ? 8 : m_Capacity / 2;
        Reserve(m_Capacity + std::min(grow, 0x7FFFFFFEu - m_Capacity));
    }
    char* slot = ItemAt(index);
    // Items index..count move up one slot; for an append the length is 0.
    std::memmove(slot + m_ItemSize, slot, static_cast<size_t>(m_Count - index + 1) * m_ItemSize);
    std::memcpy(slot, saved.data(), m_ItemSize);
    ++m_Count;
    return index;
}

bool LArray::RemoveItem(unsigned index)
{
    return RemoveItems(index, 1);
}

bool LArray::RemoveItems(unsigned index, unsigned count)
{
    if (!IsValidIndex(index) || count == 0)
        return false;
    // count is cut back to the items from index to the end: with 5 items, RemoveItems(4, 10)
    // removes 2.
    if (count > m_Count - index + 1)
        count = m_Count - index + 1;
    char* slot = ItemAt(index);
    size_t tail = static_cast<size_t>(m_Count - index + 1 - count) * m_ItemSize;
    std::memmove(slot, slot + static_cast<size_t>(count) * m_ItemSize, tail);
    m_Count -= count;
    return true;
}

void LArray::RemoveAll()
{
    std::free(m_pItems);
    m_pItems = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

int LArray::CompareItems(const void* a, const void* b) const
{
    return m_pComparator ? m_pComparator->Compare(a, b, m_ItemSize) : std::memcmp(a, b, m_ItemSize);
}

bool LArray::FindItem(const void* item, unsigned* index) const
{
    if (!item)
        return false;
    if (m_KeepSorted) {
        // Lower bound: the first item not before item.
        unsigned lo = 1, hi = m_Count + 1;
        while (lo < hi) {
            unsigned mid = lo + (hi - lo) / 2;
            if (CompareItems(ItemAt(mid), item) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        bool found = lo <= m_Count && CompareItems(ItemAt(lo), item) == 0;
        if (index)
            *index = lo;
        return found;
    }
    // The unsorted search returns the first equal item; on a miss, index gets count+1, the append
    // place.
    for (unsigned i = 1; i <= m_Count; ++i) {
        if (CompareItems(ItemAt(i), item) == 0) {
            if (index)
                *index = i;
            return true;
        }
    }
    if (index)
        *index = m_Count + 1;
    return false;
}

bool LArray::BisectSearch(const void* key, LArrayKeyCompare compare, void* context, unsigned* index) const
{
    // Without a compare function nothing is searched and index is not set.
    if (!compare)
        return false;
    unsigned lo = 1, hi = m_Count + 1;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        // The key is the first argument, so a positive result means the key sorts after the item.
        if (compare(key, ItemAt(mid), context) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    bool found = lo <= m_Count && compare(key, ItemAt(lo), context) == 0;
    if (index)
        *index = lo;
    return found;
}

bool LArray::LinearSearch(const void* key, LArrayKeyCompare compare, void* context, unsigned* index,
                          unsigned start) const
{
    if (!compare)
        return false;
    // start 0 counts as 1, and on a miss index is left as it was.
    for (unsigned i = start < 1 ? 1 : start; i <= m_Count; ++i) {
        if (compare(key, ItemAt(i), context) == 0) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

void LArray::Sort(bool descending)
{
    if (m_pComparator) {
        Sort(*m_pComparator, descending);
        return;
    }
    // This local comparator makes the no-comparator case order items by memcmp, as CompareItems
    // does.
    struct Bytes : LComparator
    {
        int Compare(const void* a, const void* b, unsigned size) const override { return std::memcmp(a, b, size); }
    } bytes;
    Sort(bytes, descending);
}

void LArray::Sort(const LComparator& comparator, bool descending)
{
    if (m_Count < 2)
        return;
    // The sort works on 1-based indexes rather than on the items, which are raw bytes of a size
    // known only at run time. stable_sort keeps equal items in their old order.
    std::vector<unsigned> order(m_Count);
    for (unsigned i = 0; i < m_Count; ++i)
        order[i] = i + 1;
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        int c = comparator.Compare(ItemAt(a), ItemAt(b), m_ItemSize);
        // Descending flips the test rather than swapping the arguments, so equal items keep their
        // order both ways.
        return descending ? c > 0 : c < 0;
    });
    std::vector<char> sorted(static_cast<size_t>(m_Count) * m_ItemSize);
    for (unsigned i = 0; i < m_Count; ++i)
        std::memcpy(&sorted[static_cast<size_t>(i) * m_ItemSize], ItemAt(order[i]), m_ItemSize);
    // The result is built in a separate buffer, since permuting in place would overwrite items
    // that are still to be read.
    std::memcpy(m_pItems, sorted.data(), sorted.size());
}

void LArray::SwapContents(LArray& other)
{
    // Arrays with different item sizes are left untouched.
    if (other.m_ItemSize != m_ItemSize)
        return;
    std::swap(m_Count, other.m_Count);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_pItems, other.m_pItems);
}
