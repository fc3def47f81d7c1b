/*
 * Keeps a list of heap-allocated CVLString objects, storing one pointer per slot of the underlying
 * LArray and deleting the strings itself. Positions are 1-based, as every loop runs from 1 to
 * GetCount(). Each way of adding text ends in the pointer overload of AddStringToList, which takes
 * ownership. Removal, emptying and destruction delete the strings they drop. Copying, cloning and
 * splitting first build a separate copy, so that a source that is this list, or one of its
 * strings, is not destroyed while it is still being read.
 */
#include "CVLStringList.h"

#include <QString>

#include <cstring>
#include <memory>

namespace {
// Slots hold CVLString*, so the slot is read as a pointer to a pointer; null when GetItemPtr gives
// no slot for the index.
CVLString* StringAt(const LArray& array, unsigned index)
{
    const void* slot = array.GetItemPtr(index);
    return slot ? *static_cast<CVLString* const*>(slot) : nullptr;
}

// Case-sensitive comparison of the pointed-to strings, used for both sort directions.
class ByteOrder : public LComparator
{
public:
    int Compare(const void* item1, const void* item2, unsigned) const override
    {
        const CVLString* a = *static_cast<CVLString* const*>(item1);
        const CVLString* b = *static_cast<CVLString* const*>(item2);
        return a->Compare(*b, false);
    }
};
}  // namespace

CVLStringList::CVLStringList()
    : LArray(sizeof(CVLString*))  // NOLINT(bugprone-sizeof-expression): the items are pointers
{
}

CVLStringList::CVLStringList(const CVLStringList& other)
    : LArray(sizeof(CVLString*))  // NOLINT(bugprone-sizeof-expression): the items are pointers
{
    AddStringListToList(other);
}

CVLStringList& CVLStringList::operator=(const CVLStringList& other)
{
    if (&other != this)
        other.Clone(*this);
    return *this;
}

CVLStringList::~CVLStringList()
{
    EmptyListAndDeleteContents();
}

bool CVLStringList::AddStringToList(const char* text, unsigned index)
{
    return AddStringToList(new CVLString(text), index);
}

bool CVLStringList::AddStringToList(const unsigned char* utf8, unsigned index)
{
    std::unique_ptr<CVLString> s(new CVLString);
    s->SetFromUTF8(utf8);
    return AddStringToList(s.release(), index);
}

bool CVLStringList::AddStringToList(const CVLString& text, unsigned index)
{
    return AddStringToList(new CVLString(text), index);
}

bool CVLStringList::AddStringToList(const QString& text, unsigned index)
{
    return AddStringToList(new CVLString(text), index);
}

bool CVLStringList::AddStringToList(CVLString* text, unsigned index)
{
    if (!text)
        return false;
    std::unique_ptr<CVLString> owned(text);
    // Index 0, or one past the count or beyond, appends. For example, index 5 on a 3-item list
    // appends as item 4.
    if (index == 0 || index > GetCount())
        index = kAppendIndex;
    // The address of the pointer is passed, so the slot receives the pointer value; if InsertItem
    // throws, owned still deletes the string.
    InsertItem(&text, index);
    static_cast<void>(owned.release());  // the list owns it now
    return true;
}

bool CVLStringList::AddStringListToList(const CVLStringList& other)
{
    // Adding a list to itself would read items while they are being appended, so the items are
    // copied first.
    if (&other == this) {
        CVLStringList copy(other);
        return AddStringListToList(copy);
    }
    Reserve(GetCount() + other.GetCount());
    for (unsigned i = 1; i <= other.GetCount(); ++i)
        AddStringToList(*StringAt(other, i));
    return true;
}

const CVLString* CVLStringList::GetStringAt(unsigned index) const
{
    return StringAt(*this, index);
}

CVLString* CVLStringList::GetNonConstStringAt(unsigned index)
{
    return StringAt(*this, index);
}

CVLString CVLStringList::GetStringCopyAt(unsigned index) const
{
    const CVLString* s = StringAt(*this, index);
    return s ? *s : CVLString();
}

bool CVLStringList::IsStringInList(const CVLString& text, bool ignoreCase, unsigned* index) const
{
    for (unsigned i = 1; i <= GetCount(); ++i) {
        // Returns the first match; index is left untouched when nothing matches.
        if (StringAt(*this, i)->Compare(text, ignoreCase) == 0) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

bool CVLStringList::DeleteString(const CVLString& text, bool ignoreCase)
{
    unsigned index = 0;
    return IsStringInList(text, ignoreCase, &index) && DeleteStringAt(index);
}

bool CVLStringList::DeleteStringAt(unsigned index)
{
    CVLString* s = StringAt(*this, index);
    if (!s)
        return false;
    // The slot is removed before the string is deleted, so the list never holds a dangling
    // pointer.
    RemoveItem(index);
    delete s;
    return true;
}

void CVLStringList::EmptyListAndDeleteContents()
{
    for (unsigned i = 1; i <= GetCount(); ++i)
        delete StringAt(*this, i);
    RemoveAll();
}

void CVLStringList::Clone(CVLStringList& target) const
{
    if (&target == this)
        return;
    // The copy is built before the target is emptied, so a failed copy leaves the target as it
    // was.
    CVLStringList copy(*this);
    target.EmptyListAndDeleteContents();
    target.SwapContents(copy);
}

void CVLStringList::MakeStringFromElements(CVLString& out, const char* separator) const
{
    // A null separator joins the items with nothing between them.
    CVLString sep(separator ? separator : "");
    CVLString joined;
    for (unsigned i = 1; i <= GetCount(); ++i) {
        if (i > 1)
            joined += sep;
        joined += *StringAt(*this, i);
    }
    // The text is built apart from out, so out may be one of this list's own strings.
    out.StealCVLStringFromCVLString(joined);
}

void CVLStringList::MakeCommaStringFromElements(CVLString& out) const
{
    MakeStringFromElements(out, ", ");
}

unsigned CVLStringList::FillListFromDelimetedString(const CVLString& text, const char* delimiters)
{
    CVLString source(text);  // text may be one of our own strings
    EmptyListAndDeleteContents();
    const char* p = source.GetBufferPtr();
    const unsigned n = source.GetLength();
    unsigned added = 0, from = 0;
    // Running i up to n treats the end as a final cut. For example, "a,,b" with "," yields "a" and
    // "b"; the empty piece between the commas is dropped.
    for (unsigned i = 0; i <= n; ++i) {
        // A null or empty delimiter set means no cuts, so a non-empty text becomes a single item.
        bool cut = i == n || (delimiters && *delimiters && std::strchr(delimiters, p[i]));
        if (!cut)
            continue;
        if (i > from) {
            AddStringToList(new CVLString(CVLString::UTF8, p + from, i - from));
            ++added;
        }
        from = i + 1;
    }
    return added;
}

void CVLStringList::SortAscending()
{
    // The second argument, false here and true in SortDescending, picks the direction.
    Sort(ByteOrder(), false);
}

void CVLStringList::SortDescending()
{
    Sort(ByteOrder(), true);
}
