/*
 * Exercises the key/value list in its unsorted (default or 0) and sorted (constructor argument 1)
 * forms. It covers adding, looking up, changing and removing pairs, 1-based index access, copying,
 * moving and assignment. A repeated key is added in front of the older pair, so lookups find the
 * newest value. The sorted form orders keys byte-wise, which puts upper-case keys first.
 */
#include "AssocArray.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
// Renders the pairs as "key=value" joined by commas, walking indices 1 to GetCount, so a whole
// ordering can be compared as one string.
std::string Keys(const AssocArray& pairs)
{
    std::string out;
    for (unsigned i = 1; i <= pairs.GetCount(); ++i) {
        NamedPair* pair = nullptr;
        EXPECT_TRUE(pairs.GetNamedPairAtIndex(i, &pair));
        if (!out.empty())
            out += ',';
        out += pair->GetKey().GetBufferPtr();
        out += '=';
        out += pair->GetValue().GetBufferPtr();
    }
    return out;
}
}  // namespace

// The sorted and the unsorted list answer lookups alike; only the order differs.
class AssocArrayBoth : public ::testing::TestWithParam<unsigned char>
{
};

TEST_P(AssocArrayBoth, LookupsAndChanges)
{
    AssocArray pairs(GetParam());
    EXPECT_TRUE(pairs.NewPair("number", "12"));
    EXPECT_TRUE(pairs.NewPair("Name", "n1"));
    EXPECT_TRUE(pairs.NewPair("table", "dfct"));
    // An empty key is refused, so the count stays at 3.
    EXPECT_FALSE(pairs.NewPair("", "empty key"));
    EXPECT_EQ(pairs.GetCount(), 3u);

    CVLString value("untouched");
    EXPECT_TRUE(pairs.GetValue("number", value));
    EXPECT_STREQ(value.GetBufferPtr(), "12");
    value = "untouched";
    // A failed lookup leaves the out value untouched.
    EXPECT_FALSE(pairs.GetValue("name", value));  // keys are case-sensitive
    EXPECT_STREQ(value.GetBufferPtr(), "untouched");
    // The reference form returns the shared empty string for a missing key, compared here by
    // address.
    EXPECT_EQ(&pairs.GetValue("absent"), &CVLString::kEmptyString);
    unsigned index = 0;
    // With its third argument true, FindKey finds "Name" from "name", unlike GetValue.
    EXPECT_TRUE(pairs.FindKey("name", &index, true));

    EXPECT_TRUE(pairs.SetValue("number", "13"));
    // SetValue adds a pair when the key is missing, which raises the count to 4.
    EXPECT_TRUE(pairs.SetValue("new", "v"));
    EXPECT_FALSE(pairs.SetValue("", "v"));
    EXPECT_STREQ(pairs.GetValue("number").GetBufferPtr(), "13");
    EXPECT_EQ(pairs.GetCount(), 4u);

    EXPECT_TRUE(pairs.DeletePair("Name"));
    EXPECT_FALSE(pairs.DeletePair("Name"));
    EXPECT_EQ(pairs.GetCount(), 3u);
    // The pointer is preset to a non-null value to show that a failed index lookup sets it to
    // null.
    NamedPair* pair = reinterpret_cast<NamedPair*>(1);
    // Indices are 1-based: 0 fails, and so does 4 with 3 pairs.
    EXPECT_FALSE(pairs.GetNamedPairAtIndex(0, &pair));
    EXPECT_EQ(pair, nullptr);
    EXPECT_FALSE(pairs.GetNamedPairAtIndex(4, &pair));

    AssocArray copy(pairs);
    // Emptying the original leaves the copy's three pairs intact.
    pairs.EmptyAndDeleteContents();
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_STREQ(copy.GetValue("table").GetBufferPtr(), "dfct");
}

INSTANTIATE_TEST_SUITE_P(SortedAndUnsorted, AssocArrayBoth, ::testing::Values(0, 1));

TEST(AssocArray, SortedKeepsByteOrderAndDuplicatesGoInFront)
{
    AssocArray pairs(1);
    pairs.NewPair("openpref", "1");
    pairs.NewPair("clientloc", "/Applications");
    pairs.NewPair("defaultclienttimeout", "2000");
    // "Zeta" sorts first because upper-case letters come before lower-case ones in byte order.
    pairs.NewPair("Zeta", "upper case sorts first");
    EXPECT_EQ(Keys(pairs), "Zeta=upper case sorts first,clientloc=/Applications,defaultclienttimeout=2000,"
                           "openpref=1");
    pairs.NewPair("clientloc", "second");
    // Only the first 50 characters are compared. The newer clientloc pair must come before the
    // older one, whose text begins right after it.
    EXPECT_EQ(Keys(pairs).substr(0, 50), "Zeta=upper case sorts first,clientloc=second,clien");
    EXPECT_STREQ(pairs.GetValue("clientloc").GetBufferPtr(), "second");
}

TEST(AssocArray, UnsortedKeepsInsertionOrder)
{
    AssocArray pairs;
    pairs.NewPair("b", "1");
    pairs.NewPair("a", "2");
    pairs.NewPair("c", "3");
    EXPECT_EQ(Keys(pairs), "b=1,a=2,c=3");
}

TEST(AssocArray, ManySortedPairsFoundByBisection)
{
    AssocArray pairs(1);
    // The keys are inserted in descending order, so each new key lands at the front. Sampling
    // every 37th key then checks lookups across the whole sorted range.
    for (int i = 999; i >= 0; --i) {
        char key[16];
        std::snprintf(key, sizeof key, "k%04d", i);
        ASSERT_TRUE(pairs.NewPair(key, CVLString(i)));
    }
    for (int i = 0; i < 1000; i += 37) {
        char key[16];
        std::snprintf(key, sizeof key, "k%04d", i);
        EXPECT_EQ(pairs.GetValue(key).AtoI(), i);
    }
    NamedPair* first = nullptr;
    ASSERT_TRUE(pairs.GetNamedPairAtIndex(1, &first));
    EXPECT_STREQ(first->GetKey().GetBufferPtr(), "k0000");
}

TEST(AssocArray, MovePairsEmptiesTheSource)
{
    AssocArray source(1), target(1);
    source.NewPair("x", "1");
    source.NewPair("y", "2");
    target.NewPair("old", "gone");
    // Moving replaces the target's contents: its "old" pair is gone afterwards.
    source.MovePairsTo(target);
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_EQ(Keys(target), "x=1,y=2");
    AssocArray assigned;
    assigned = target;
    EXPECT_EQ(Keys(assigned), "x=1,y=2");
}

TEST(AssocArray, RepeatedKeyInUnsortedListGoesInFront)
{
    AssocArray pairs;
    pairs.NewPair("a", "old");
    pairs.NewPair("b", "1");
    pairs.NewPair("a", "new");
    // The unsorted form also puts a repeated key in front, so GetValue returns the newer value.
    EXPECT_EQ(Keys(pairs), "a=new,a=old,b=1");
    EXPECT_STREQ(pairs.GetValue("a").GetBufferPtr(), "new");
}
