/*
 * Checks how GString looks after its buffer: when one exists, how large it is, when it is reused
 * and what a failed allocation leaves. Length counts the terminator, so an empty text reads 0
 * without a buffer and 1 after Clear on an existing one. Failures come from a shared setting that
 * a scoped guard turns on and off, so a string that needs its buffer first is made before the
 * guard.
 */
#include "base/text/GString.h"

#include <gtest/gtest.h>

namespace {

struct StringAllocationFailures {
  explicit StringAllocationFailures(int successes) { basetest::FailAllocationsAfter(successes); }
  // Ends the failures however the scope is left, or they would reach later tests.
  ~StringAllocationFailures() { basetest::FailAllocationsAfter(-1); }
};

TEST(GString, LengthCountsTheTerminatorAndBuffersAreExact) {
  GString none;
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.Length(), 0);
  EXPECT_STREQ(none.Text(), "");
  EXPECT_TRUE(none.IsEmpty());

  GString s("abcdef");
  EXPECT_EQ(s.Length(), 7);
  EXPECT_EQ(s.Capacity(), 7);
  s.SetText("ab");  // a large enough buffer is reused
  EXPECT_STREQ(s.Text(), "ab");
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Capacity(), 7);
  s.SetText("abcdefgh");
  EXPECT_EQ(s.Capacity(), 9);
}

TEST(GString, EmptyTextsAndClearing) {
  GString s("abc");
  // An empty text is ignored here; Clear is what empties a string.
  s.SetText("");
  EXPECT_STREQ(s.Text(), "abc");
  s.SetText(s.Data());
  EXPECT_STREQ(s.Text(), "abc");
  s.Clear();
  EXPECT_EQ(s.Length(), 1);
  EXPECT_STREQ(s.Text(), "");
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_NE(s.Data(), nullptr);

  GString none;
  none.Clear();
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(GString::Compare(s, none), 1);
  EXPECT_EQ(GString::Compare(none, s), -1);
  EXPECT_EQ(GString::Compare(none, GString()), 0);
}

TEST(GString, CopiesAreDeepAndCompareByText) {
  GString a("abc");
  GString b(a);
  EXPECT_NE(a.Data(), b.Data());
  EXPECT_EQ(GString::Equals(a, b), 1);
  EXPECT_EQ(GString::Compare(a, GString("abd")), -1);
  EXPECT_EQ(GString::Equals(a, GString("ab")), 0);

  const char* buffer = a.Data();
  const GString& self = a;
  a = self;
  EXPECT_EQ(a.Data(), buffer);
  EXPECT_STREQ(a.Text(), "abc");
  a = GString();
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_STREQ(b.Text(), "abc");
}

TEST(GString, AllocateGivesAnEmptyTextInAnExactBuffer) {
  GString s;
  s.Allocate(10);
  EXPECT_EQ(s.Capacity(), 10);
  // Without a text set, Length reports the whole buffer.
  EXPECT_EQ(s.Length(), 10);
  EXPECT_STREQ(s.Text(), "");
}

TEST(GString, FailedAllocationLeavesNoBuffer) {
  GString small("ab");
  {
    StringAllocationFailures fail(0);
    GString s("abc");
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_TRUE(s.IsEmpty());
    // Needs 12 bytes against the 3 held, and the failed request costs the old text too.
    small.SetText("longer text");
  }
  EXPECT_EQ(small.Data(), nullptr);
  EXPECT_EQ(small.Length(), 0);
}

}  // namespace
