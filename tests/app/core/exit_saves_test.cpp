// What the exit saves (Quit, a signal, a lost display all end through it)
// where no player has been made yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/window/w32keys.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::GameTest;
using app_test::TextControl;

class ExitSavesTest : public GameTest {
 protected:
  // The first-player screen, past the preloader.
  bool ToTheNameBox() {
    Frames(2);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    return FramesUntilTop("FirstPlayer");
  }
  std::string Profiles() const {
    return app_test::ReadXml(std::filesystem::path(ProfileFolder()) / "profiles.xml");
  }
};

// A name typed and not confirmed makes no player: the end saves no profile,
// nameless or not, and the next start asks for the name again.
TEST_F(ExitSavesTest, AnEndAtTheNameBoxMakesNoPlayer) {
  Start();
  ASSERT_TRUE(ToTheNameBox());
  auto* edit = dynamic_cast<TextControl*>(Find("FirstPlayer", "edName"));
  ASSERT_NE(edit, nullptr);
  edit->text = "Ann";
  window->GetTopDialog()->Notify(edit);
  window->OnExit();
  const std::string saved = Profiles();
  EXPECT_NE(saved.find("<UserProfiles"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("<Profile"), std::string::npos) << saved;

  StopForARestart();
  GGameApp* app = Start();
  EXPECT_TRUE(ToTheNameBox()) << "the next start asks for the name again";
  EXPECT_TRUE(app->GetProfileStore().GetDefaultName().IsEmpty());
  window->OnExit();
  EXPECT_EQ(Profiles().find("<Profile"), std::string::npos) << Profiles();
}

}  // namespace
