/*
 * Exercises the string list's one-based insertion, lookup, splitting, searching, deletion, cloning
 * and sorting, and checks that the list of lists owns and deep-copies what it holds. Each case
 * builds a list, changes it and compares the result through Joined. Joined flattens the list to
 * one pipe-separated string, so order and content are checked in a single comparison.
 */
#include "CVLStringList.h"
#include "CVLStringListList.h"
#include "TestStrings.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {
// Joins the elements with "|", so [a,b] becomes "a|b" and an expected order reads as one string.
std::string Joined(const CVLStringList& list)
{
    CVLString out;
    list.MakeStringFromElements(out, "|");
    return out.GetBufferPtr();
}
}  // namespace

TEST(CVLStringList, AddAtIndexesAndOutOfRange)
{
    CVLStringList list;
    EXPECT_TRUE(list.AddStringToList("b"));
    EXPECT_TRUE(list.AddStringToList(CVLString("d")));
    // Index 1 puts "a" in front of [b,d]. Index 3 then puts "c" between b and d. Index 1000 is
    // past the end and appends like kAppendIndex, giving a|b|c|d|e|f.
    EXPECT_TRUE(list.AddStringToList("a", 1));
    EXPECT_TRUE(list.AddStringToList(reinterpret_cast<const unsigned char*>("c"), 3));
    EXPECT_TRUE(list.AddStringToList(QString("e"), 1000));
    EXPECT_TRUE(list.AddStringToList(new CVLString("f"), CVLStringList::kAppendIndex));
    EXPECT_FALSE(list.AddStringToList(static_cast<CVLString*>(nullptr)));
    EXPECT_EQ(Joined(list), "a|b|c|d|e|f");
    // Indexes are one-based, so 0 gives null. So does 7, which is count+1 for six items, and so
    // does the largest unsigned value.
    EXPECT_EQ(list.GetStringAt(0), nullptr);
    EXPECT_EQ(list.GetStringAt(7), nullptr);
    EXPECT_EQ(list.GetStringAt(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(list.GetStringCopyAt(99).GetLength(), 0u);
    EXPECT_STREQ(list.GetStringCopyAt(2).GetBufferPtr(), "b");
    // A lone high byte that is not valid UTF-8 is stored as the two-byte sequence checked below.
    list.AddStringToList("\xE9");  // detected text
    EXPECT_STREQ(list.GetStringAt(7)->GetBufferPtr(), "\xC3\xA9");
}

TEST(CVLStringList, FindAndDelete)
{
    CVLStringList list;
    // The empty piece between the two semicolons is dropped, leaving One, two, THREE, two.
    list.FillListFromDelimetedString(CVLString("One,two;;THREE,two"), ",;");
    ASSERT_EQ(list.GetCount(), 4u);
    unsigned index = 0;
    // The second argument false matches case exactly and true ignores it. So "three" is found only
    // on the later call, at index 3.
    EXPECT_TRUE(list.IsStringInList(CVLString("two"), false, &index));
    EXPECT_EQ(index, 2u);  // the first match
    EXPECT_FALSE(list.IsStringInList(CVLString("three")));
    EXPECT_TRUE(list.IsStringInList(CVLString("three"), true, &index));
    EXPECT_EQ(index, 3u);
    // Only the first case-insensitive match of TWO is removed; the second "two" stays.
    EXPECT_TRUE(list.DeleteString(CVLString("TWO"), true));
    EXPECT_EQ(Joined(list), "One|THREE|two");
    EXPECT_FALSE(list.DeleteString(CVLString("absent")));
    // Index 0 is never valid, and 4 is past the three items left.
    EXPECT_FALSE(list.DeleteStringAt(0));
    EXPECT_FALSE(list.DeleteStringAt(4));
    EXPECT_TRUE(list.DeleteStringAt(1));
    EXPECT_EQ(Joined(list), "THREE|two");
    list.EmptyListAndDeleteContents();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CVLStringList, FillListFromDelimitedStringSkipsEmptyPieces)
{
    CVLStringList list;
    list.AddStringToList("stale");
    // Filling replaces "stale", drops the empty pieces at both ends and between the commas, and
    // returns how many items it kept.
    EXPECT_EQ(list.FillListFromDelimetedString(CVLString(",,a,,b,"), ","), 2u);
    EXPECT_EQ(Joined(list), "a|b");
    EXPECT_EQ(list.FillListFromDelimetedString(CVLString("whole"), nullptr), 1u);
    EXPECT_EQ(Joined(list), "whole");
    EXPECT_EQ(list.FillListFromDelimetedString(CVLString(), ","), 0u);
    // Filling from one of its own strings.
    list.AddStringToList("x y");
    // The source string belongs to the list being refilled; the expected x|y shows its text
    // outlives the clearing.
    list.FillListFromDelimetedString(*list.GetStringAt(1), " ");
    EXPECT_EQ(Joined(list), "x|y");
}

TEST(CVLStringList, CloneCopyAndSort)
{
    CVLStringList list;
    list.FillListFromDelimetedString(CVLString("pear apple \xC3\xA9"
                                               "clair Zebra"),
                                     " ");
    CVLStringList copy;
    copy.AddStringToList("old");
    // Clone replaces "old" and copies each string, so the two lists hold different pointers.
    list.Clone(copy);
    ASSERT_EQ(copy.GetCount(), 4u);
    EXPECT_NE(copy.GetStringAt(1), list.GetStringAt(1));
    list.SortAscending();
    // Sorting compares bytes. The capital Z comes before lower case, and the string starting with
    // a multibyte UTF-8 sequence comes last.
    EXPECT_EQ(Joined(list), "Zebra|apple|pear|\xC3\xA9"
                            "clair");
    list.SortDescending();
    EXPECT_EQ(Joined(list), "\xC3\xA9"
                            "clair|pear|apple|Zebra");
    EXPECT_EQ(Joined(copy), "pear|apple|\xC3\xA9"
                            "clair|Zebra");
    CVLStringList assigned;
    assigned = copy;
    // Appending a list to itself doubles it from 4 items to 8.
    assigned.AddStringListToList(assigned);
    EXPECT_EQ(assigned.GetCount(), 8u);
    CVLString comma;
    copy.MakeCommaStringFromElements(comma);
    EXPECT_STREQ(comma.GetBufferPtr(), "pear, apple, \xC3\xA9"
                                       "clair, Zebra");
}

TEST(CVLStringListList, OwnsItsLists)
{
    CVLStringListList lists;
    CVLStringList* first = new CVLStringList;
    first->AddStringToList("a");
    EXPECT_TRUE(lists.AddStringListToList(first));
    CVLStringList second;
    second.AddStringToList("b");
    // The list added by pointer is owned by lists. The one added by reference is copied in at
    // index 1, which pushes first to index 2.
    EXPECT_TRUE(lists.AddStringListToList(second, 1));
    EXPECT_FALSE(lists.AddStringListToList(static_cast<CVLStringList*>(nullptr)));
    ASSERT_EQ(lists.GetCount(), 2u);
    EXPECT_STREQ(lists.GetStringListAt(1)->GetStringAt(1)->GetBufferPtr(), "b");
    EXPECT_EQ(lists.GetStringListAt(2), first);
    EXPECT_EQ(lists.GetStringListAt(3), nullptr);
    // The copy constructor deep-copies, so deleting from lists leaves copy's count at 2.
    CVLStringListList copy(lists);
    EXPECT_NE(copy.GetStringListAt(2), first);
    EXPECT_TRUE(lists.DeleteStringListAt(1));
    EXPECT_FALSE(lists.DeleteStringListAt(5));
    EXPECT_EQ(lists.GetCount(), 1u);
    EXPECT_EQ(copy.GetCount(), 2u);
}
