/*
 * Checks the registry key wrapper against keys kept in a temporary folder. A key has to be opened
 * before values are read or written, and opening takes one flag to create the key and another to
 * make it read-only. Calls report trouble through the public failed field, so the tests look at it
 * right after each call, beside the returned length or value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files/GRegistryKey.h"
#include "tests/TempFolder.h"

namespace {

constexpr const char* kGameKey = "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\";

class RegistryKey : public testing::Test {
 protected:
  // Points the registry at a folder of this test, so no test sees another's keys or the real
  // settings.
  void SetUp() override { setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1); }

  // Creates the game's key (the installation's job) and opens it.
  static void OpenGameKey(GRegistryKey& key, bool read_only) {
    // The first Open creates the key; the second opens the existing one with the access the test
    // wants, since a read-only key could not be shown to work without one being there.
    key.Open(HKEY_LOCAL_MACHINE, kGameKey, true, false);
    ASSERT_EQ(key.failed, 0);
    key.Open(HKEY_LOCAL_MACHINE, kGameKey, false, read_only);
    ASSERT_EQ(key.failed, 0);
  }

  quorvel_test::TempFolder folder_;
};

TEST_F(RegistryKey, MissingKeyFailsToOpenAndEveryReadFails) {
  GRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kGameKey, false, false);
  EXPECT_EQ(key.failed, 1);
  EXPECT_EQ(key.key, nullptr);
  EXPECT_EQ(key.SubKey(), nullptr);

  char text[8] = "stale";
  // A failed read still empties the text, so a caller never goes on with what the buffer held
  // before.
  EXPECT_EQ(key.ReadString("app_path", text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(key.failed, 1);
  int value = 7;
  // A number behaves the other way round: the value passed in comes back, which lets a caller use
  // it as the default.
  EXPECT_EQ(key.ReadDword("Count", value), 7);
  EXPECT_EQ(key.failed, 1);
  key.WriteString("app_path", "x");
  EXPECT_EQ(key.failed, 1);
}

TEST_F(RegistryKey, LeadingSeparatorsOpenTheSameKey) {
  {
    GRegistryKey key;
    OpenGameKey(key, false);
    key.WriteString("app_path", "\\opt\\quorvel\\");
  }
  // Leading slashes of either kind, alone or mixed, are dropped, and SubKey gives the path without
  // them.
  for (const char* path :
       {"\\SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\", "/SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\",
        "\\/\\SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\"}) {
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, path, false, true);
    ASSERT_EQ(key.failed, 0) << path;
    EXPECT_STREQ(key.SubKey(), kGameKey);
    char text[64];
    EXPECT_EQ(key.ReadString("app_path", text, sizeof text), 13);
    EXPECT_STREQ(text, "\\opt\\quorvel\\");
  }
}

TEST_F(RegistryKey, WriteStringStoresTheTextWithoutItsTerminator) {
  GRegistryKey key;
  OpenGameKey(key, false);
  key.WriteString("ScreenSaverIsAble", "True");
  EXPECT_EQ(key.failed, 0);
  char data[32];
  // The raw read shows what is stored: 4 bytes for "True". WriteBinary stores exactly the size it
  // is given, so 5 below includes the terminator.
  EXPECT_EQ(key.ReadBinary("ScreenSaverIsAble", data, sizeof data), 4);
  EXPECT_EQ(std::string(data, 4), "True");

  key.WriteBinary("ScreenSaverIsAble", "True", 5);
  EXPECT_EQ(key.ReadBinary("ScreenSaverIsAble", data, sizeof data), 5);
}

TEST_F(RegistryKey, ReadStringIntoASmallBufferReportsTheNeededSize) {
  GRegistryKey key;
  OpenGameKey(key, false);
  key.WriteString("app_path", "0123456789");

  char small[7] = "xxxxxx";
  // The result is the full length of 10 even when the text is cut. A size of 5 holds 4 characters
  // and a terminator, and cutting is not counted as a failure.
  EXPECT_EQ(key.ReadString("app_path", small, 5), 10);
  EXPECT_EQ(small[4], '\0');
  EXPECT_EQ(small[5], 'x');  // nothing past the size given
  EXPECT_EQ(key.failed, 0);

  char exact[11];
  // Ten bytes are one too few, as the terminator takes the last place; the caller needs the
  // returned length plus one.
  EXPECT_EQ(key.ReadString("app_path", exact, 10), 10);
  EXPECT_EQ(exact[9], '\0');
  EXPECT_EQ(key.ReadString("app_path", exact, 11), 10);
  EXPECT_STREQ(exact, "0123456789");
}

TEST_F(RegistryKey, ReadOnlyKeyRefusesChangesAndCloseClearsEverything) {
  GRegistryKey key;
  OpenGameKey(key, true);
  key.WriteString("app_path", "x");
  EXPECT_EQ(key.failed, 1);
  key.DeleteValue("app_path");
  EXPECT_EQ(key.failed, 1);
  int value = 0;
  // Reading is allowed on this key, so the failure here means that the value does not exist and
  // the refused write left nothing behind.
  key.ReadDword("app_path", value);
  EXPECT_EQ(key.failed, 1);  // nothing was written
  key.Close();
  EXPECT_EQ(key.failed, 0);
  EXPECT_EQ(key.key, nullptr);
  EXPECT_EQ(key.root, nullptr);
  EXPECT_EQ(key.SubKey(), nullptr);
}

TEST_F(RegistryKey, DwordsRoundTripAndDeletedValuesAreGone) {
  GRegistryKey key;
  OpenGameKey(key, false);
  int stored = -123456;
  // A number is stored as the raw bytes of an int, which ReadDword takes back with the sign kept.
  key.WriteBinary("Count", &stored, sizeof stored);
  int value = 0;
  EXPECT_EQ(key.ReadDword("Count", value), -123456);
  key.DeleteValue("Count");
  EXPECT_EQ(key.failed, 0);
  value = 5;
  // The deleted value gives the caller's 5 back, and failed is what tells this from a stored 5.
  EXPECT_EQ(key.ReadDword("Count", value), 5);
  EXPECT_EQ(key.failed, 1);
}

}  // namespace
