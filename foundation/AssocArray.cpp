/*
 * Keeps key-value pairs as heap-allocated NamedPair objects, with their pointers held in an
 * LArray; the array owns them and deletes them on removal, on emptying and on destruction. Adding
 * finds a place by bisection when the array is kept sorted and by linear search otherwise. Lookups
 * go through FindKey, which bisects only for case-sensitive searches on a sorted array. Inserts
 * briefly clear m_KeepSorted so LArray stores the item at the chosen index. Indexes start at 1, as
 * the loops from 1 to GetCount show. Copying clones each pair, and assignment builds the copy
 * before it touches this array.
 */
#include "AssocArray.h"

#include <memory>

namespace {
// Items are NamedPair pointers; pairs order by key, byte for byte.
class PairComparator : public LComparator
{
public:
    // Each argument is an array slot holding a pair pointer. Keys compare case-sensitively: false
    // sits where FindKey passes ignoreCase.
    int Compare(const void* item1, const void* item2, unsigned) const override
    {
        const NamedPair* a = *static_cast<NamedPair* const*>(item1);
        const NamedPair* b = *static_cast<NamedPair* const*>(item2);
        return a->m_Key.Compare(b->m_Key, false);
    }
};
const PairComparator kPairComparator;

// The search target: the key and whether case is ignored, passed as the key argument of the search
// functions.
struct KeySearch
{
    const CVLString* key;
    bool ignoreCase;
};

int CompareKeyWithPair(const void* key, const void* item, void* context)
{
    const KeySearch* search = static_cast<const KeySearch*>(key);
    (void)context;
    const NamedPair* pair = *static_cast<NamedPair* const*>(item);
    // Reversed operands of the pair's Compare: negative means the key sorts first.
    return -pair->m_Key.Compare(*search->key, search->ignoreCase);
}

// Returns null when the index has no slot, so callers can treat a bad index as a miss.
NamedPair* PairAt(const LArray& array, unsigned index)
{
    const void* slot = array.GetItemPtr(index);
    return slot ? *static_cast<NamedPair* const*>(slot) : nullptr;
}
}  // namespace

// The items are pointers to pairs.
AssocArray::AssocArray(unsigned char keepSorted)
    : LArray(sizeof(NamedPair*), &kPairComparator, keepSorted != 0)  // NOLINT(bugprone-sizeof-expression)
{
}

// Keeps the source's sort flag; the pairs arrive in the source's order, so none needs moving.
AssocArray::AssocArray(const AssocArray& other)
    : LArray(sizeof(NamedPair*), &kPairComparator, other.IsSorted())  // NOLINT(bugprone-sizeof-expression)
{
    CopyPairsFrom(other);
}

AssocArray& AssocArray::operator=(const AssocArray& other)
{
    if (&other != this) {
        // Copying first means a throw while cloning leaves this array untouched.
        AssocArray copy(other);
        EmptyAndDeleteContents();
        // Cleared so that MovePairsTo does not sort. The flag is then set directly, because the
        // pairs already come in the source's order.
        SetKeepSorted(false);
        copy.MovePairsTo(*this);
        m_KeepSorted = other.IsSorted();
    }
    return *this;
}

AssocArray::~AssocArray()
{
    EmptyAndDeleteContents();
}

void AssocArray::CopyPairsFrom(const AssocArray& other)
{
    Reserve(other.GetCount());
    for (unsigned i = 1; i <= other.GetCount(); ++i) {
        // The unique_ptr deletes the clone if InsertItem throws.
        std::unique_ptr<NamedPair> pair(new NamedPair(*PairAt(other, i)));
        NamedPair* raw = pair.get();
        // Copy in the same order (already sorted when the source is).
        bool sorted = m_KeepSorted;
        m_KeepSorted = false;
        InsertItem(&raw, kAppendIndex);
        m_KeepSorted = sorted;
        static_cast<void>(pair.release());  // the array owns it now
    }
}

bool AssocArray::NewPair(const CVLString& key, const CVLString& value)
{
    // Empty keys are refused here, in AddPair and in SetValue.
    if (key.GetLength() == 0)
        return false;
    std::unique_ptr<NamedPair> pair(new NamedPair(key, value));
    return AddPair(pair.release());
}

// Takes ownership of pair in every case: the pair is deleted when its key is empty or the insert
// throws.
bool AssocArray::AddPair(NamedPair* pair)
{
    if (!pair)
        return false;
    std::unique_ptr<NamedPair> owned(pair);
    if (pair->m_Key.GetLength() == 0)
        return false;
    // A repeated key goes in front of the existing one, so lookups find the newest pair.
    unsigned index = kAppendIndex;
    KeySearch search{&pair->m_Key, false};
    if (m_KeepSorted)
        BisectSearch(&search, CompareKeyWithPair, nullptr, &index);
    else
        LinearSearch(&search, CompareKeyWithPair, nullptr, &index);
    NamedPair* raw = pair;
    bool sorted = m_KeepSorted;
    m_KeepSorted = false;  // the place is already chosen
    // The flag is restored on both paths, so a failed insert leaves the sort setting as it was.
    try {
        InsertItem(&raw, index);
    } catch (...) {
        m_KeepSorted = sorted;
        throw;
    }
    m_KeepSorted = sorted;
    static_cast<void>(owned.release());  // the array owns it now
    return true;
}

bool AssocArray::SetValue(const CVLString& key, const CVLString& value)
{
    if (key.GetLength() == 0)
        return false;
    unsigned index = 0;
    // With repeated keys the first match found gets the new value, and no new pair is added.
    if (FindKey(key, &index)) {
        PairAt(*this, index)->m_Value = value;
        return true;
    }
    return NewPair(key, value);
}

bool AssocArray::FindKey(const CVLString& key, unsigned* index, bool ignoreCase) const
{
    KeySearch search{&key, ignoreCase};
    unsigned at = 0;
    // Bisection assumes the case-sensitive sort order, so a case-insensitive search on a sorted
    // array has to scan.
    bool found = (m_KeepSorted && !ignoreCase) ? BisectSearch(&search, CompareKeyWithPair, nullptr, &at)
                                               : LinearSearch(&search, CompareKeyWithPair, nullptr, &at);
    if (found && index)
        *index = at;
    return found;
}

bool AssocArray::GetValue(const CVLString& key, CVLString& out) const
{
    unsigned index = 0;
    if (!FindKey(key, &index))
        return false;
    out = PairAt(*this, index)->m_Value;
    return true;
}

const CVLString& AssocArray::GetValue(const CVLString& key) const
{
    unsigned index = 0;
    // A missing key and an empty value look alike here; the bool overload tells them apart.
    if (!FindKey(key, &index))
        return CVLString::kEmptyString;
    return PairAt(*this, index)->m_Value;
}

bool AssocArray::DeletePair(const CVLString& key)
{
    unsigned index = 0;
    return FindKey(key, &index) && DeletePairAtIndex(index);
}

bool AssocArray::DeletePairAtIndex(unsigned index)
{
    NamedPair* pair = PairAt(*this, index);
    if (!pair)
        return false;
    // The pair leaves the array before it is deleted, so no slot holds a freed pointer.
    RemoveItem(index);
    delete pair;
    return true;
}

bool AssocArray::GetNamedPairAtIndex(unsigned index, NamedPair** pair) const
{
    NamedPair* found = PairAt(*this, index);
    if (pair)
        *pair = found;
    return found != nullptr;
}

const NamedPair* AssocArray::GetPairAt(unsigned index) const
{
    return PairAt(*this, index);
}

void AssocArray::EmptyAndDeleteContents()
{
    // The slots hold only pointers, so each pair is deleted before the slots are removed.
    for (unsigned i = 1; i <= GetCount(); ++i)
        delete PairAt(*this, i);
    RemoveAll();
}

void AssocArray::MovePairsTo(AssocArray& target)
{
    if (&target == this)
        return;
    // The target's own pairs are deleted before the swap, so this array is left with the target's
    // emptied contents.
    target.EmptyAndDeleteContents();
    bool targetSorted = target.m_KeepSorted;
    SwapContents(target);
    target.m_KeepSorted = false;
    if (targetSorted)
        target.SetKeepSorted(true);  // sorts when the source kept another order
}
