#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/GGameApp.h"
#include "app/looks/G_SLBlymalo.h"
#include "app/looks/G_SLTyagalo.h"
#include "base/data/GXmlDataset.h"
#include "game/field/GEffectPlayer.h"
#include "graphics/sprite/GFlashPlayer.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "host/test/w32test.h"
#include "host/flash/w32flash_movie.h"
#include "tests/TempFolder.h"
#include "tests/game/GameFixtures.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

class FakeMovieStatus : public GMovieStatus {
 public:
  int GetPlayState() const override { return playState; }
  void SetPlayState(int state) override { playState = state; }
  int GetSoundNumber() const override { return sound; }
  void SetSoundNumber(int n) override { sound = n; }
  int playState = 1;
  int sound = -1;
};

class LooksTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetMessageBoxes();
    bubble = control_test::AddImage(core->GetBitmapStore(), "FLOATB", 16, 16);
    pop = control_test::AddImage(core->GetBitmapStore(), "FLOATB_POP", 16, 16);
    layer.Attach(nullptr, core->GetBitmapStore(), core->GetClipArray(), core->GetRectArray());
  }
  void TearDown() override { w32test::ResetMessageBoxes(); }

  GDataset* Node(const std::string& attributes) {
    auto& document = documents.emplace_back(std::make_unique<GXmlDataset>());
    EXPECT_EQ(document->LoadFromText(GWideString(("<Animator " + attributes + "/>").c_str())), 1);
    return document->Child("Animator");
  }
  std::unique_ptr<G_SLTyagalo> Bubble(const std::string& attributes) {
    return std::unique_ptr<G_SLTyagalo>(
        G_SLTyagalo::Make(Node(attributes), core->GetBitmapStore(), GWideString("skin/"), &effects, 1));
  }
  static bool InBand(const G_SLTyagalo& look) {
    const float x = look.GetX(), y = look.GetY();
    const bool inBorder = x >= look.BorderLeft() && x <= look.BorderRight() && y >= look.BorderTop() &&
                          y <= look.BorderBottom();
    const bool inInner = x >= look.BorderLeft() + 50 && x <= look.BorderRight() - 50 &&
                         y >= look.BorderTop() + 50 && y <= look.BorderBottom() - 50;
    return inBorder && !inInner;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
  std::vector<std::unique_ptr<GXmlDataset>> documents;
  GSpriteLayer layer;
  game_test::EffectLog effects;
  int bubble = -1;
  int pop = -1;
};

// --- floating bubble ---

// The registered creator asks the game application whether the processor
// is fast; on a slow one the label stands without a look.
TEST_F(LooksTest, ABubbleIsMadeOnlyOnAFastProcessor) {
  GGameApp app;  // one for both: a core takes the registrations with it when it goes
  for (int fast : {0, 1}) {
    SCOPED_TRACE(fast);
    app.SetFastCpu(fast);
    GControlFactory::Instance().SetOwner(&app);
    std::unique_ptr<GCAnimator> look(
        GControlFactory::Instance().CreateAnimator("G_SLTyagalo", Node("ID='FLOATB'"), nullptr));
    GControlFactory::Instance().SetOwner(core.get());
    EXPECT_EQ(look != nullptr, fast == 1);
    if (look != nullptr) {
      EXPECT_EQ(look->GetClassName(), GWideString("GStStaticLabelAnimator"));
    }
  }
}

// A border given the wrong way round, one narrower than the band and one of
// no width all give a birth point in the band, and at once.
TEST_F(LooksTest, EveryBorderGivesABirthPointInItsBand) {
  const struct {
    const char* name;
    const char* border;
  } cases[] = {
      {"defaults", ""},
      {"inverted", "Bord_left='900' Bord_right='-100' Bord_top='700' Bord_bottom='-100'"},
      {"narrower than the band", "Bord_left='10' Bord_right='60' Bord_top='0' Bord_bottom='30'"},
      {"no width", "Bord_left='300' Bord_right='300' Bord_top='300' Bord_bottom='300'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto look = Bubble(std::string("ID='FLOATB' ") + c.border);
    ASSERT_NE(look, nullptr);
    EXPECT_LE(look->BorderLeft(), look->BorderRight());
    EXPECT_LE(look->BorderTop(), look->BorderBottom());
    for (int i = 0; i < 50; ++i) {
      look->SetPhase(G_SLTyagalo::kWaiting);
      ASSERT_TRUE(InBand(*look)) << look->GetX() << "," << look->GetY();
    }
  }
}

// With the defaults a bubble is born at once, moves speed² pixels a tick
// and bounces inside its border for good.
TEST_F(LooksTest, ADriftingBubbleBouncesInsideItsBorder) {
  auto look = Bubble("ID='FLOATB' Bord_left='0' Bord_top='0' Bord_right='300' Bord_bottom='200'");
  look->AttachToLayer(&layer);
  look->Update();
  ASSERT_EQ(look->GetPhase(), G_SLTyagalo::kMoving);
  EXPECT_GE(look->GetSpeed(), 1.0f);
  EXPECT_LE(look->GetSpeed(), 2.0f);
  const float reach = look->GetSpeed() * look->GetSpeed() + 0.01f;
  std::vector<float> angles{look->GetAngle()};
  for (int tick = 0; tick < 3000; ++tick) {
    look->Update();
    ASSERT_EQ(look->GetPhase(), G_SLTyagalo::kMoving) << "tick " << tick;
    ASSERT_GE(look->GetX(), -reach);
    ASSERT_LE(look->GetX(), 300 + reach);
    ASSERT_GE(look->GetY(), -reach);
    ASSERT_LE(look->GetY(), 200 + reach);
    if (look->GetAngle() != angles.back()) angles.push_back(look->GetAngle());
  }
  EXPECT_GE(angles.size(), 3u) << "it never bounced";
  EXPECT_EQ(look->GetSprite()->visible, 1);
  look->DetachFromLayer(&layer);
}

// A sine bubble rises straight up; past the top of its border it shows its
// dying frame for five ticks, hides, waits its ripening time and is born
// again at its start point.
TEST_F(LooksTest, ASineBubbleRisesDiesAndIsBornAgain) {
  auto look = Bubble(
      "ID='FLOATB' iIsSinusBublleMove='1' iDyingFrame='FLOATB_POP' StartPosX='100' StartPosY='30' "
      "MinForce='10' MaxForce='10' MinRipening='3' MaxRipening='3' Bord_left='0' Bord_top='0' "
      "Bord_right='300' Bord_bottom='200'");
  look->AttachToLayer(&layer);
  std::vector<int> phases;
  std::vector<int> frames;
  for (int tick = 0; tick < 60; ++tick) {
    look->Update();
    phases.push_back(look->GetPhase());
    frames.push_back(look->GetSprite()->visible != 0 ? look->GetSprite()->frame.ToInt() : -1);
    if (look->GetPhase() == G_SLTyagalo::kMoving) {
      EXPECT_FLOAT_EQ(look->GetX(), 100.0f);
    }
  }
  // Born on the third update (ripening 3) and launched to y 29, one pixel a
  // tick: on update 34 it stands above the border's top edge.
  std::vector<int> expected = {4, 4};
  expected.insert(expected.end(), 31, 6);  // rising
  expected.insert(expected.end(), 5, 2);   // five ticks of the dying frame
  expected.push_back(3);                   // die
  expected.insert(expected.end(), 3, 4);   // ripening
  expected.resize(60, 6);                  // born again
  EXPECT_EQ(phases, expected);
  EXPECT_EQ(frames[33], pop) << "the dying frame shows while dying";
  EXPECT_EQ(frames[38], -1) << "hidden after it died";
  EXPECT_EQ(frames[42], bubble) << "born again with its own bitmap";
  EXPECT_NEAR(look->GetY(), 30.0f - (60 - 42), 0.01f);
  look->DetachFromLayer(&layer);
}

TEST_F(LooksTest, LifeIsDrawnOnlyFromASmallRange) {
  const struct {
    const char* keys;
    int low, high;
  } cases[] = {
      {"MinLife='100' MaxLife='200'", 100, 200},
      {"MinLife='40000' MaxLife='50000'", 9999999, 9999999},
      {"MinLife='300' MaxLife='300'", 9999999, 9999999},
      {"", 9999999, 9999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    auto look = Bubble(std::string("ID='FLOATB' ") + c.keys);
    for (int i = 0; i < 20; ++i) {
      look->SetPhase(G_SLTyagalo::kBirth);
      EXPECT_GE(look->GetCountdown(), c.low);
      EXPECT_LE(look->GetCountdown(), c.high);
    }
  }
}

// A missing bitmap is reported when the look is made and then once more,
// not in every frame.
TEST_F(LooksTest, AMissingBubbleBitmapIsReportedOnceAFrame) {
  auto look = Bubble("ID='NOSUCH'");
  ASSERT_NE(look, nullptr);
  for (int i = 0; i < 10; ++i) look->Update();
  std::vector<std::string> boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2], "Clip alloc error.");
  EXPECT_EQ(boxes.back(), "-1 frame");
}

// --- pulsing label ---

TEST_F(LooksTest, APulseGrowsToThePeakAndShrinksBack) {
  std::unique_ptr<G_SLBlymalo> look(
      G_SLBlymalo::Make(Node("ID='FLOATB' BlmDelay='5' Pos_x='100' Pos_y='50' Align='1'"),
                        core->GetBitmapStore(), nullptr, nullptr, &effects));
  look->AttachToLayer(&layer);
  look->Update();
  EXPECT_EQ(look->GetPulseSprite().visible, 0) << "hidden until a pulse";
  look->SetPhase(G_SLBlymalo::kGrowing);
  std::vector<int> scales;
  for (int i = 0; i < 12; ++i) {
    look->Update();
    scales.push_back(look->GetPulseSprite().scale);
  }
  EXPECT_EQ(scales, (std::vector<int>{264, 273, 282, 291, 300, 300, 291, 282, 273, 264, 255, 255}));
  EXPECT_EQ(look->GetPhase(), G_SLBlymalo::kNormal);
  EXPECT_EQ(look->GetPulseSprite().visible, 1);
  EXPECT_EQ(look->GetPulseSprite().x.ToInt(), 100);
  look->DetachFromLayer(&layer);
}

TEST_F(LooksTest, TheMovieAsksForSoundsTwoToSix) {
  const struct {
    int request;
    std::vector<int> played;
  } cases[] = {{3, {4}}, {1, {2}}, {5, {6}}, {0, {}}, {6, {}}};
  GFlashPlayer player;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    FakeMovieStatus status;
    effects.events.clear();
    std::unique_ptr<G_SLBlymalo> look(
        G_SLBlymalo::Make(Node("ID='FLOATB'"), core->GetBitmapStore(), &player, &status, &effects));
    status.sound = c.request;
    look->Update();
    look->Update();
    EXPECT_EQ(effects.events, c.played);
    EXPECT_EQ(status.sound, -1);
  }
}

TEST_F(LooksTest, TheMovieIsFinishedWhenItSaysSoOrThereIsNone) {
  GFlashPlayer player;
  FakeMovieStatus status;
  const struct {
    const char* keys;
    GFlashPlayer* player;
    GMovieStatus* status;
  } alone[] = {{"ID='FLOATB' iwsFlashFile='a.swf'", nullptr, nullptr},
               {"ID='FLOATB' iwsFlashFile='a.swf'", &player, nullptr},
               {"ID='FLOATB'", &player, &status}};
  for (const auto& c : alone) {
    SCOPED_TRACE(c.keys);
    std::unique_ptr<G_SLBlymalo> look(
        G_SLBlymalo::Make(Node(c.keys), core->GetBitmapStore(), c.player, c.status, nullptr));
    EXPECT_EQ(look->IsMovieFinished(), 1) << "nothing to wait for";
  }
  std::unique_ptr<G_SLBlymalo> hosted(G_SLBlymalo::Make(Node("ID='FLOATB' iwsFlashFile='a.swf'"),
                                                        core->GetBitmapStore(), &player, &status, nullptr));
  EXPECT_EQ(hosted->IsMovieFinished(), 0);
  status.playState = 0;
  EXPECT_EQ(hosted->IsMovieFinished(), 1);
}

// Without a control window the player can load nothing: the look says so
// once and goes on without its movie.
TEST_F(LooksTest, AMovieThatCannotLoadIsReportedAndSkipped) {
  GFlashPlayer player;
  FakeMovieStatus status;
  std::unique_ptr<G_SLBlymalo> look(G_SLBlymalo::Make(Node("ID='FLOATB' iwsFlashFile='800x600/Intro.swf'"),
                                                      core->GetBitmapStore(), &player, &status, nullptr));
  look->SetPhase(G_SLBlymalo::kMovie);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"FPC load from memory failed!!!"}));
  EXPECT_EQ(player.visible, 0);
  EXPECT_EQ(look->IsMovieFinished(), 1) << "the screen waiting for it goes on";
}

// The intro movie of the data set reads as a movie, asks for the intro
// sounds and ends by saying it has finished, which ends the intro.
TEST(IntroMovieTest, TheIntroMovieEndsWithFinish) {
  const std::string text =
      quorvel_test::TempFolder::Read(std::string(QUORVEL_SOURCE_DIR) + "/data/flash/Intro.swf");
  host::FlashMovie movie;
  std::string error;
  ASSERT_TRUE(host::ParseFlashMovie(text.data(), text.size(), &movie, &error)) << error;
  std::vector<std::string> commands;
  for (const auto& frame : movie.frames)
    for (const auto& action : frame.actions) commands.push_back(action.command + " " + action.argument);
  EXPECT_EQ(commands, (std::vector<std::string>{"PlayState play", "PlaySound 1", "PlaySound 2", "PlaySound 3",
                                                "PlayState finish"}));
  EXPECT_FALSE(movie.loop);
}

}  // namespace
