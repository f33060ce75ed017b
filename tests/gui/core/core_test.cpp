#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/data/GDictionary.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/core/GOldFontManager.h"
#include "gui/command/GStdCommandFactory.h"
#include "host/test/w32test.h"
#include "tests/TempFolder.h"
#include "tests/gui/GuiTestSupport.h"
#include "tools/lib/PackWriter.h"

namespace {

// Adds nothing; it gives the test a factory of a derived type to pass in.
class GameFactory : public GStdCommandFactory {};

// The window as the game makes it before the core is initialised.
class Window : public GDialogStack {
 public:
  Window() : GDialogStack(&GDibSurface::CreateBackBuffer) {}
  // Replaces the base's own work at creation and simply reports success.
  bool OnCreate() override { return true; }
};

class CoreTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    // The working folder is the game's, where the log stays.
    setenv("QUORVEL_GAME_DIR", folder.path().c_str(), 1);
    // The common skin's packed files with one picture.
    RgbaImage picture;
    picture.width = picture.height = 4;
    picture.rgba.assign(4 * 4 * 4, 0x80);
    PackWriter writer;
    std::string error;
    // A failed assertion here skips the test body, but TearDown still runs and clears the
    // environment.
    ASSERT_TRUE(writer.Add("LOGO", 0, picture, 0, 0, &error)) << error;
    std::filesystem::create_directories("800x600/Interface/common_skin");
    ASSERT_TRUE(writer.Write("800x600/Interface/common_skin", 1 << 20));
  }
  void TearDown() override {
    // Later tests must not be pointed at a folder that is about to be removed.
    unsetenv("QUORVEL_GAME_DIR");
    w32test::ResetWindows();
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
};

TEST_F(CoreTest, InitMakesEveryServiceItOwns) {
  Window window;
  auto core = std::make_unique<GBaseApp>();
  ASSERT_EQ(core->Init(&window, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(core->GetMainWindow(), &window);
  EXPECT_TRUE(std::filesystem::exists("Zembra.html"));
  ASSERT_NE(core->GetBitmapStore(), nullptr);
  // The count is at least the fixed minimum although the skin holds one picture, so it does not
  // tell how many were loaded.
  EXPECT_GE(core->GetBitmapStore()->GetFixedCount(), GBaseApp::kStoreLoadCount);
  EXPECT_EQ(core->GetBitmapStore()->FindByName("LOGO", 0, -1), 0);
  EXPECT_EQ(core->GetClipArray()->Capacity(), 10000);
  EXPECT_EQ(core->GetRectArray()->Capacity(), 10000);
  EXPECT_NE(core->GetClipboardBuffer(), nullptr);
  EXPECT_EQ(core->GetClipboardSize(), 2048);
  EXPECT_NE(core->GetCommandInvoker(), nullptr);
  ASSERT_NE(core->GetBmpFontManager(), nullptr);
  EXPECT_EQ(core->GetBmpFontManager()->GetFontCount(), 0);
  EXPECT_NE(core->GetOldFontManager(), nullptr);
  EXPECT_EQ(core->GetOldFontManager()->GetStore(), core->GetBitmapStore());
  ASSERT_NE(core->GetDictionary(), nullptr);
  // With no dictionary given, a default one is made, and a text it does not know comes back as its
  // own key.
  EXPECT_EQ(core->GetDictionary()->Lookup("lblHello"), "lblHello");
  ASSERT_NE(core->GetCommandFactory(), nullptr);
  EXPECT_EQ(core->RunCommand("cmUnLock", nullptr), 1);
  // Unlike the command factory and the dictionary, a listener factory that is not given stays
  // null.
  EXPECT_EQ(core->GetListenerFactory(), nullptr);
  EXPECT_EQ(GControlFactory::Instance().GetOwner(), core.get());
  EXPECT_EQ(core->GetSkinPath(), "800x600\\Interface\\common_skin");
  EXPECT_EQ(core->GetGreyBackground(), -1);
}

TEST_F(CoreTest, GivenFactoryDictionaryAndLogNameAreTaken) {
  Window window;
  // These three are handed to Init as raw pointers and never deleted here; the core uses the very
  // same objects.
  auto* factory = new GameFactory;
  auto* dictionary = new GDictionary;
  auto* listeners = new gui_test::RecordingListenerFactory;
  auto core = std::make_unique<GBaseApp>();
  ASSERT_EQ(core->Init(&window, factory, listeners, dictionary, "other.html"), 1);
  EXPECT_EQ(core->GetCommandFactory(), factory);
  EXPECT_EQ(core->GetDictionary(), dictionary);
  EXPECT_EQ(core->GetListenerFactory(), listeners);
  EXPECT_TRUE(std::filesystem::exists("other.html"));
  EXPECT_FALSE(std::filesystem::exists("Zembra.html"));
}

// One row as wide as the window: the veil draws it on every row.
TEST_F(CoreTest, GreyBackgroundIsAnOpaqueRowAsWideAsTheWindow) {
  Window window;
  ASSERT_TRUE(window.Create("Quorvel", "Quorvel", 800, 600));
  auto core = std::make_unique<GBaseApp>();
  ASSERT_EQ(core->Init(&window, nullptr, nullptr, nullptr, nullptr), 1);
  core->MakeGreyBackground(0x123456);
  GBitmapStore* store = core->GetBitmapStore();
  const int index = store->FindByName("BGR_GRAY", 0, -1);
  // A number at or past the fixed count means that the row was put in a slot and not loaded from
  // the skin.
  ASSERT_GE(index, store->GetFixedCount());
  EXPECT_EQ(core->GetGreyBackground(), index);
  const GImage* image = store->GetImage(index);
  ASSERT_EQ(image->width, 800);
  ASSERT_EQ(image->height, 1);
  EXPECT_EQ(image->type, 2);
  // First, middle and last pixel. Each takes three bytes with the lowest colour byte first, so
  // 0x123456 is stored as 56, 34, 12.
  for (int at : {0, 400, 799}) {
    const uint8_t* p = image->GetPixels() + at * 3;
    EXPECT_EQ(p[0], 0x56);
    EXPECT_EQ(p[1], 0x34);
    EXPECT_EQ(p[2], 0x12);
    EXPECT_EQ(image->GetPlane()[at], 0);
  }
}

}  // namespace
