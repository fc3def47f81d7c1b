/*
 * Keeps heap CVLStringList objects as pointer-sized items of an LArray, and pairs every pointer
 * that enters the array with ownership and every pointer that leaves it with a delete. The copy
 * constructor makes a fresh copy of each inner list. Clone, which assignment uses, builds a full
 * copy first and only then empties the target and swaps the copy in, so a copy that throws leaves
 * the target as it was.
 */
#include "CVLStringListList.h"

#include <memory>

namespace {
CVLStringList* ListAt(const LArray& array, unsigned index)
{
    const void* slot = array.GetItemPtr(index);
    // The array stores the pointer itself, so the slot is read as a pointer to a pointer; an
    // out-of-range index gives a null slot and so a null list.
    return slot ? *static_cast<CVLStringList* const*>(slot) : nullptr;
}
}  // namespace

CVLStringListList::CVLStringListList()
    : LArray(sizeof(CVLStringList*))  // NOLINT(bugprone-sizeof-expression): the items are pointers
{
}

CVLStringListList::CVLStringListList(const CVLStringListList& other)
    : LArray(sizeof(CVLStringList*))  // NOLINT(bugprone-sizeof-expression): the items are pointers
{
    // Each item goes through the copying overload, so this list owns new copies and never shares
    // the other list's objects.
    for (unsigned i = 1; i <= other.GetCount(); ++i)
        AddStringListToList(*ListAt(other, i));
}

CVLStringListList& CVLStringListList::operator=(const CVLStringListList& other)
{
    if (&other != this)
        other.Clone(*this);
    return *this;
}

CVLStringListList::~CVLStringListList()
{
    EmptyListAndDeleteContents();
}

bool CVLStringListList::AddStringListToList(CVLStringList* list, unsigned index)
{
    if (!list)
        return false;
    // If InsertItem throws bad_alloc, the unique_ptr deletes the list instead of leaking it;
    // ownership is released only once the pointer is in the array.
    std::unique_ptr<CVLStringList> owned(list);
    // Index 0 would insert at the front in LArray, so it is turned into an append here, as is any
    // index past the end: with 3 lists, index 0 or 5 makes the list the fourth.
    if (index == 0 || index > GetCount())
        index = kAppendIndex;
    InsertItem(&list, index);
    static_cast<void>(owned.release());  // the list owns it now
    return true;
}

bool CVLStringListList::AddStringListToList(const CVLStringList& list, unsigned index)
{
    return AddStringListToList(new CVLStringList(list), index);
}

const CVLStringList* CVLStringListList::GetStringListAt(unsigned index) const
{
    return ListAt(*this, index);
}

bool CVLStringListList::DeleteStringListAt(unsigned index)
{
    CVLStringList* list = ListAt(*this, index);
    if (!list)
        return false;
    // The slot is removed before the delete, so the array never holds a dangling pointer.
    RemoveItem(index);
    delete list;
    return true;
}

void CVLStringListList::EmptyListAndDeleteContents()
{
    // Every pointer is deleted first; RemoveAll then frees only the array's own block.
    for (unsigned i = 1; i <= GetCount(); ++i)
        delete ListAt(*this, i);
    RemoveAll();
}

void CVLStringListList::Clone(CVLStringListList& target) const
{
    if (&target == this)
        return;
    CVLStringListList copy(*this);
    target.EmptyListAndDeleteContents();
    target.SwapContents(copy);
}
