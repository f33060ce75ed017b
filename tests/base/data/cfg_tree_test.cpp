/*
 * Checks how GCfgTree answers lookups by dotted path. The FilledTree fixture fills the public maps
 * directly, so the queries run against known values without a parser. A string or integer query
 * that fails hands back the caller's default and leaves a code in a static LastError: 9 from the
 * string lookups here, 10 from the integer ones. Because the code is not tied to one tree and can
 * outlast the call that set it, the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/data/GCfgTree.h"

namespace {

TEST(GCfgTree, EmptyTreeGivesDefaults) {
  GCfgTree tree;
  EXPECT_EQ(tree.GetI("Speed", 42), 42);
  EXPECT_EQ(GCfgTree::LastError(), 10);
  EXPECT_STREQ(tree.Get("a.b", "dflt"), "dflt");
  EXPECT_EQ(GCfgTree::LastError(), 9);

  // The stale entry shows that a failed GetArray empties the output array rather than leaving old
  // contents in it.
  GArray<GString> texts;
  texts.Append(GString("stale"));
  EXPECT_EQ(tree.GetArray("Name", texts), 9);
  EXPECT_EQ(texts.Count(), 0);
  EXPECT_FALSE(tree.HasObject("x"));
  EXPECT_FALSE(tree.HasValue("x"));
  EXPECT_TRUE(tree.FindObjects("x") == tree.ObjectsEnd());
  EXPECT_TRUE(tree.FindObjects("x.y") == tree.ObjectsEnd());

  GCfgObjectRef end = tree.ObjectsEnd();
  EXPECT_FALSE(end.Begin() != end.End());
  EXPECT_EQ(end.End().Current(), nullptr);
  EXPECT_EQ(end.At(0), nullptr);
}

// A tree with parameters at the top and in the first of two "Sub" objects.
class FilledTree : public ::testing::Test {
 protected:
  FilledTree() {
    tree.values["Count"] = {"12", "0x1F", "x", "-3"};
    // Ten F digits need 40 bits. GetI is expected to give -1 for this, with no error raised.
    tree.values["Hex"] = {"0xFFFFFFFFFF"};
    tree.values["Word"] = {"abc"};
    tree.values["Empty"] = {};
    auto first = std::make_unique<GCfgTree>();
    first->values["Inner"] = {"7"};
    // Naming the key is enough to create an empty list, and HasObject goes by the key.
    first->objects["Leaf"];
    tree.objects["Sub"].push_back(std::move(first));
    tree.objects["Sub"].push_back(std::make_unique<GCfgTree>());
    tree.objects["None"];
  }
  GCfgTree tree;
};

TEST_F(FilledTree, DottedPathsDescendIntoTheFirstObject) {
  EXPECT_EQ(tree.GetI("Sub.Inner", 0), 7);
  EXPECT_EQ(GCfgTree::LastError(), 0);
  EXPECT_TRUE(tree.HasValue("Sub.Inner"));
  EXPECT_TRUE(tree.HasObject("Sub.Leaf"));
  EXPECT_FALSE(tree.HasObject("None.Leaf"));  // an empty list cannot be descended into
  EXPECT_TRUE(tree.HasObject("None"));
  EXPECT_STREQ(tree.Get("Sub.Missing", "d"), "d");
  EXPECT_EQ(GCfgTree::LastError(), 9);
  EXPECT_STREQ(tree.Get("Empty", "d"), "d");
  EXPECT_STREQ(tree.Get("Word", "d"), "abc");
}

TEST_F(FilledTree, IntegerQueries) {
  struct Case {
    const char* path;
    int32_t value;
    int32_t error;
  } cases[] = {{"Count", 12, 0}, {"Hex", -1, 0}, {"Word", 5, 10}, {"Missing", 5, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(tree.GetI(c.path, 5), c.value) << c.path;
    EXPECT_EQ(GCfgTree::LastError(), c.error) << c.path;
  }
  GArray<int32_t> numbers;
  tree.GetI("Count", 0);  // clears the error
  EXPECT_EQ(tree.GetIArray("Count", numbers), 10);
  // The "x" gives 0 but keeps its slot, so the -3 behind it is still at index 3.
  ASSERT_EQ(numbers.Count(), 4);
  EXPECT_EQ(*numbers.At(0), 12);
  EXPECT_EQ(*numbers.At(1), 31);
  EXPECT_EQ(*numbers.At(2), 0);
  EXPECT_EQ(*numbers.At(3), -3);
  // "7" is a valid number; the 10 is left over from the call before.
  EXPECT_EQ(tree.GetIArray("Sub.Inner", numbers), 10);  // sticky
}

TEST_F(FilledTree, CursorsWalkTheObjectsOfOneName) {
  GCfgObjectRef subs = tree.FindObjects("Sub");
  ASSERT_TRUE(subs != tree.ObjectsEnd());
  int n = 0;
  for (GCfgObjectCursor c = subs.Begin(); c != subs.End(); c.Next()) {
    EXPECT_EQ(c.Current(), subs.At(n));
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(subs.At(2), nullptr);
  // A name with an empty list differs from ObjectsEnd, so that comparison tells whether the name
  // exists, not whether it has objects.
  GCfgObjectRef none = tree.FindObjects("None");
  EXPECT_TRUE(none != tree.ObjectsEnd());
  EXPECT_FALSE(none.Begin() != none.End());
  EXPECT_TRUE(tree.FindObjects("Sub.Leaf") != tree.ObjectsEnd());
  EXPECT_TRUE(tree.FindObjects("Sub.Inner") == tree.ObjectsEnd());
}

}  // namespace
