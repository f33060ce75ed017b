/*
 * Checks the score tables in memory and as a record on disk. A score of 0 stands for a free entry,
 * so an unused mode reads as ten zeros. The file tests save a table, take the stored bytes apart
 * or damage them, and load the result into another object, so that what it holds can only come
 * from the file. A refused load has to leave the tables in memory alone, and a failed save the
 * record on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/GTopScores.h"
#include "host/test/w32test.h"
#include "tests/app/AppFixtures.h"

namespace {

using quorvel_test::TempFolder;

// Expects a mode from 0 to 2: GetEntry gives null for mode 3, and the pointer is used here
// unchecked.
std::vector<uint32_t> Scores(GTopScores& tables, int mode) {
  std::vector<uint32_t> scores;
  for (int i = 0; i < 10; ++i) scores.push_back(tables.GetEntry(mode, i)->GetScore());
  return scores;
}

GTopScoreEntry Entry(uint32_t score, const char* name) {
  GTopScoreEntry e;
  e.Make(score, name);
  return e;
}

TEST(TopScoresTest, InsertKeepsDescendingOrderOlderFirst) {
  struct Case {
    const char* name;
    std::vector<uint32_t> before;
    uint32_t inserted;
    int result;
    std::vector<uint32_t> after;
    int newAt;  // where the new entry stands, -1 when not entered
  };
  const std::vector<uint32_t> full = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
  // In the first case the new 500 goes behind the old one at index 5, the lower scores move down
  // and 100 drops out. A score has to beat the last entry to get in, so 100 against 100 is
  // refused.
  const Case kCases[] = {
      {"full table, new 500 after the old",
       full,
       500,
       1,
       {1000, 900, 800, 700, 600, 500, 500, 400, 300, 200},
       6},
      {"free entry filled",
       {900, 800, 700, 600, 500, 400, 300, 200, 100, 0},
       500,
       1,
       {900, 800, 700, 600, 500, 500, 400, 300, 200, 100},
       5},
      {"equal to the lowest of a full table", full, 100, 0, full, -1},
      {"below the lowest", full, 50, 0, full, -1},
      {"new best", full, 2000, 1, {2000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}, 0},
      {"empty table", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 7, 1, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GTopScores tables;
    // GetEntry points into the table itself, so this fills it without relying on Insert, the
    // method under test.
    for (int i = 0; i < 10; ++i) *tables.GetEntry(1, i) = Entry(c.before[static_cast<size_t>(i)], "old");
    EXPECT_EQ(tables.Insert(1, Entry(c.inserted, "new")), c.result);
    EXPECT_EQ(Scores(tables, 1), c.after);
    for (int i = 0; i < 10; ++i) {
      const bool isNew = tables.GetEntry(1, i)->GetName() == "new";
      EXPECT_EQ(isNew, i == c.newAt) << "entry " << i;
    }
    EXPECT_EQ(Scores(tables, 0), std::vector<uint32_t>(10, 0)) << "other modes untouched";
  }
}

TEST(TopScoresTest, ModesAndIndexesOutsideTheTablesAreRefused) {
  GTopScores tables;
  EXPECT_EQ(tables.Insert(3, Entry(5, "x")), 0);
  EXPECT_EQ(tables.Insert(-1, Entry(5, "x")), 0);
  EXPECT_EQ(tables.GetEntry(3, 0), nullptr);
  EXPECT_EQ(tables.GetEntry(0, 10), nullptr);
  // The low 16 bits of 0x10000 are zero, so it reaches mode 0 instead of being refused.
  EXPECT_EQ(tables.GetEntry(0x10000, 0), tables.GetEntry(0, 0)) << "taken as 16-bit values";
  tables.ClearMode(7);
}

TEST(TopScoresTest, NamesKeepTenUnits) {
  GTopScoreEntry e;
  e.SetName("ABCDEFGHIJKLM");
  EXPECT_EQ(e.GetName(), "ABCDEFGHIJ");
  EXPECT_EQ(GTopScoreEntry::Cut("Ann"), "Ann");
}

class TopScoresFileTest : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_.path() / "prof"); }
  // Clears the injected failure even when a test ends early, since it is set outside the fixture
  // and could reach later tests.
  void TearDown() override { w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone); }
  std::filesystem::path Record() const { return folder_.path() / "prof" / "00000000.bin"; }
  TempFolder folder_;
};

TEST_F(TopScoresFileTest, RecordLayout) {
  GTopScores tables;
  tables.Insert(0, Entry(0x01020304, "Ann"));
  tables.Insert(1, Entry(77, "\xC3\xA9veZ"));  // a name beyond ASCII
  ASSERT_EQ(tables.Save(0, "prof"), 1);
  const std::string bytes = app_test::ReadRecord(Record(), 0);
  // An entry takes 24 bytes: 10 name units of 2 bytes and a 4-byte score. Ten entries make 240
  // bytes a mode, three modes 720, and two 16-bit counts bring the record to 724.
  ASSERT_EQ(bytes.size(), 724u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("A\0n\0n\0\0\0", 8)) << "UTF-16LE name";
  EXPECT_EQ(bytes.substr(20, 4), std::string("\x04\x03\x02\x01", 4)) << "score at offset 20";
  EXPECT_EQ(bytes.substr(240, 4), std::string("\xE9\0v\0", 4)) << "mode 1 starts at entry 10";
  EXPECT_EQ(bytes[240 + 20], 77);
  EXPECT_EQ(bytes.substr(720), std::string("\x03\0\x0A\0", 4));

  GTopScores back;
  ASSERT_EQ(back.Load(0, "prof"), 1);
  EXPECT_EQ(back.GetEntry(0, 0)->GetName(), "Ann");
  EXPECT_EQ(back.GetEntry(0, 0)->GetScore(), 0x01020304u);
  EXPECT_EQ(back.GetEntry(1, 0)->GetName(), "\xC3\xA9veZ");
}

TEST_F(TopScoresFileTest, DamagedRecordsLeaveTheTablesAsTheyWere) {
  GTopScores good;
  good.Insert(0, Entry(500, "Ann"));
  ASSERT_EQ(good.Save(0, "prof"), 1);
  const std::string plain = app_test::ReadRecord(Record(), 0);
  struct Case {
    const char* name;
    std::string bytes;
    GTopScores::LoadResult result;
  };
  std::string badModes = plain;
  badModes[720] = 4;
  std::string badCount = plain;
  badCount[722] = 11;
  std::string negative = plain;
  // This is the high byte of the entry count: 10 becomes 0x800A, negative as a signed 16-bit
  // value, so a check for too large a count alone would let it through.
  negative[723] = static_cast<char>(0x80);
  const Case kCases[] = {
      {"mode count", badModes, GTopScores::kBadCounts},
      {"entry count", badCount, GTopScores::kBadCounts},
      {"negative count", negative, GTopScores::kBadCounts},
      {"short", plain.substr(0, 723), GTopScores::kShort},
      {"empty", "", GTopScores::kShort},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string stored = app_test::Scramble(c.bytes, 0);
    folder_.Write("prof/00000000.bin", stored);
    // Without this, the copy left by the case before could pass for a new one.
    std::filesystem::remove(Record().string() + ".damaged");
    GTopScores tables;
    tables.Insert(1, Entry(9, "kept"));
    DamagedSave damage;
    EXPECT_EQ(tables.LoadChecked(0, "prof", &damage), c.result);
    EXPECT_EQ(damage.path, "prof/00000000.bin");
    EXPECT_EQ(damage.length, static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(damage.kept, KeptAside::kCopied);
    EXPECT_EQ(TempFolder::Read(Record().string() + ".damaged"), stored) << "kept aside, an empty file too";
    EXPECT_EQ(tables.Load(0, "prof"), 0);
    EXPECT_EQ(tables.GetEntry(1, 0)->GetName(), "kept");
    // The record saved above had 500 in mode 0, so a 0 here shows that no entry was taken over
    // before the refusal.
    EXPECT_EQ(tables.GetEntry(0, 0)->GetScore(), 0u);
  }
  GTopScores none;
  std::filesystem::remove(Record());
  // An absent file has a result of its own, apart from the empty file, which counts as kShort.
  EXPECT_EQ(none.LoadChecked(0, "prof"), GTopScores::kMissing);
}

// A whole record with bytes after it is read; the bytes are no part of it,
// and the file is kept aside before a save leaves them out.
TEST_F(TopScoresFileTest, ARecordWithBytesAfterItIsReadAndKeptAside) {
  GTopScores good;
  good.Insert(1, Entry(700, "Ann"));
  ASSERT_EQ(good.Save(0, "prof"), 1);
  const std::string stored = TempFolder::Read(Record()) + std::string(1000, '\x5A');
  folder_.Write("prof/00000000.bin", stored);
  GTopScores tables;
  DamagedSave damage;
  EXPECT_EQ(tables.LoadChecked(0, "prof", &damage), GTopScores::kLongTail);
  EXPECT_EQ(Scores(tables, 1), Scores(good, 1));
  EXPECT_EQ(damage.length, GTopScores::kBytes + 1000);
  EXPECT_EQ(damage.tail, 1000);
  EXPECT_EQ(damage.kept, KeptAside::kCopied);
  EXPECT_EQ(TempFolder::Read(Record().string() + ".damaged"), stored);
  GTopScores again;
  EXPECT_EQ(again.Load(0, "prof"), 1) << "read as well";
  // Saving writes kBytes bytes and so drops the tail, after which the same check finds an ordinary
  // record.
  ASSERT_EQ(tables.Save(0, "prof"), 1);
  EXPECT_EQ(TempFolder::Read(Record()).size(), static_cast<size_t>(GTopScores::kBytes));
  EXPECT_EQ(tables.LoadChecked(0, "prof", &damage), GTopScores::kLoaded);
}

TEST_F(TopScoresFileTest, ASaveKilledAtAnyStepLeavesThePreviousRecord) {
  GTopScores tables;
  tables.Insert(0, Entry(300, "Ann"));
  ASSERT_EQ(tables.Save(0, "prof"), 1);
  // From here on memory holds 900 as the best score while the file has 300, so the score read back
  // tells which of the two a broken save left.
  tables.Insert(0, Entry(900, "Ann"));
  for (auto step : {w32test::AtomicWriteStep::kCreate, w32test::AtomicWriteStep::kWrite,
                    w32test::AtomicWriteStep::kSync, w32test::AtomicWriteStep::kRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    w32test::FailAtomicWriteAt(step);
    EXPECT_EQ(tables.Save(0, "prof"), 0);
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
    GTopScores back;
    ASSERT_EQ(back.Load(0, "prof"), 1);
    EXPECT_EQ(Scores(back, 0)[0], 300u);
  }
}

}  // namespace
