/*
 * Checks button looks and the intro's progress mask, starting with the arithmetic: first the
 * spring alone, then a particle button that swings on such a spring, then a resizing button whose
 * pointer zone follows its caption, and last a mask that rewrites a bitmap's plane. The looks are
 * built from XML attributes against a bitmap store, driven by state numbers and ticks, and judged
 * by their sprite, hit test or region. A particle look takes its kick from the last pointer
 * position, so the pointer has to move before the hover state is set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/GIntroDialog.h"
#include "app/looks/G_PRT_ButtonAnimator.h"
#include "app/looks/G_Rsz_BtnAnmtr.h"
#include "base/data/GXmlDataset.h"
#include "game/field/GEffectPlayer.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "tests/graphics/FontStrips.h"
#include "tests/game/GameFixtures.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// --- spring ---

// Kick(100, 0) on the defaults (damping 768 / 256 = 3, stiffness 200):
// v += (-d * 200 - 3 * v) * 0.02, then d += 0.02 * v, five times.
TEST(SpringTest, AKickSwingsOutAsTheStepsSay) {
  GSpring spring;
  spring.Set(768 / 256.0, 200);
  spring.Kick(100, 0);
  // The kick goes into velocity while displacement is still zero, so rest cannot be judged from
  // displacement alone.
  EXPECT_EQ(spring.IsAtRest(), 0);
  const double expected[] = {1.88, 3.4968, 4.736848, 5.52354528, 5.8211571008};
  for (double d : expected) {
    // Velocity is updated before displacement, so the first step already moves: v goes from 100 to
    // 100 - 3 * 100 * 0.02 = 94, and d to 0.02 * 94 = 1.88.
    spring.Step(0.02);
    EXPECT_NEAR(spring.displacementX, d, 1e-9);
    EXPECT_EQ(spring.displacementY, 0.0);
  }
  EXPECT_NEAR(spring.velocityX, 14.880591039999992, 1e-9);
}

// s = |trunc(d * stiffness)| + |trunc(v)| over both axes; below
// stiffness / 4 (50) the spring comes to rest at once.
TEST(SpringTest, TheSpringRestsBelowAQuarterOfItsStiffness) {
  const struct {
    double dx, vx, dy, vy;
    bool rests;
  } table[] = {
      {0.245, 0, 0, 0, true},         // 49
      {0.25, 0, 0, 0, false},         // 50
      {0, 49.9, 0, 0, true},          // 49
      {0, 0, -0.1, -29.9, true},      // 20 + 29
      {0.1, 15.5, 0.05, 9.9, false},  // 20 + 15 + 10 + 9 = 54
  };
  for (const auto& c : table) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.vx << " " << c.dy << " " << c.vy);
    GSpring spring;
    spring.Set(3, 200);
    spring.Kick(0, 0);
    // The fields are written after the kick so that it cannot overwrite the row's values.
    spring.displacementX = c.dx;
    spring.velocityX = c.vx;
    spring.displacementY = c.dy;
    spring.velocityY = c.vy;
    // The sum is taken before the step moves anything. Row two shows it: 0.25 * 200 = 50 is not
    // below 50, so the spring goes on; after the move d would be 0.23 and v -1, a sum of 46 + 1 =
    // 47, and it would rest.
    spring.Step(0.02);
    EXPECT_EQ(spring.IsAtRest() != 0, c.rests);
    if (c.rests) {
      // Rest snaps leftovers to exactly zero, hence the exact comparison: row one starts at 0.245
      // and ends at 0.
      EXPECT_EQ(spring.displacementX, 0.0);
      EXPECT_EQ(spring.velocityY, 0.0);
    } else {
      EXPECT_NE(spring.displacementX, c.dx);
    }
  }
}

TEST(SpringTest, AKickedSpringComesBackToRest) {
  GSpring spring;
  spring.Set(3, 200);
  spring.Kick(300, -200);
  int steps = 0;
  // The limit of 2000 steps turns a spring that never settles into a failed check instead of an
  // endless loop.
  while (spring.IsAtRest() == 0 && steps < 2000) {
    spring.Step(0.02);
    ++steps;
  }
  EXPECT_EQ(spring.IsAtRest(), 1);
  EXPECT_GT(steps, 20) << "it swung for a while";
  EXPECT_EQ(spring.displacementX, 0.0);
}

// --- particle button ---

class ParticleButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetMessageBoxes();
    first = control_test::AddFrames(core->GetBitmapStore(), "PB", 4, 20, 10);
  }
  // Wraps the attributes in an Animator element and loads a look from it. Each call reloads the
  // one shared document, so a node taken from it earlier should not be used after the next call.
  std::unique_ptr<G_PRT_ButtonAnimator> Make(const std::string& attributes) {
    EXPECT_EQ(document.LoadFromText(GWideString(("<Animator " + attributes + "/>").c_str())), 1);
    auto look = std::make_unique<G_PRT_ButtonAnimator>();
    look->Load(document.Child("Animator"), core->GetBitmapStore(), GWideString("skin/"), &effects);
    return look;
  }
  // Subtracting the store index of the first frame lets the tests speak of frames 0 to 3, wherever
  // the store put them.
  int Frame(const G_PRT_ButtonAnimator& look) const { return look.GetSprite().frame.ToInt() - first; }

  // Members are destroyed in reverse order, so the folder and the registry snapshot exist before
  // the core and outlast it.
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
  GXmlDataset document;
  game_test::EffectLog effects;
  int first = -1;
};

TEST_F(ParticleButtonTest, TheHoverAnimationStepsEveryDelayAndHoldsOrLoops) {
  const struct {
    int loop;
    std::vector<int> frames;  // at ticks 1, 10, 11, 20, 21, 30, 31, 40, 41
  } cases[] = {
      {0, {1, 1, 2, 2, 3, 3, 3, 3, 3}},
      {1, {1, 1, 2, 2, 3, 3, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    auto look = Make("AnimBaseFrame='PB' NumAnimFrames='4' AnimDelay='10' IsLoopPlay='" +
                     std::to_string(c.loop) + "'");
    look->SetState(1);
    look->SetState(5);
    EXPECT_EQ(Frame(*look), 1) << "hover frame";
    std::vector<int> frames;
    // The hover state itself sets frame 1, which lasts ten ticks, so changes fall on ticks 11, 21
    // and 31. On tick 31 the looping look wraps from 3 to 0 while the other stays on 3.
    for (int tick = 1; tick <= 41; ++tick) {
      look->Tick();
      if (tick == 1 || tick % 10 == 0 || tick % 10 == 1) frames.push_back(Frame(*look));
    }
    EXPECT_EQ(frames, c.frames);
    // One event for the whole run: neither the later frames nor the wrap back to 0 plays the sound
    // again.
    EXPECT_EQ(effects.events, std::vector<int>{0}) << "the hover sound";
    effects.events.clear();
  }
}

// A pixel of the bitmap hits while its plane value is below 240; the
// bitmap stands where the sprite is.
TEST_F(ParticleButtonTest, TheHitTestFollowsTheBitmapsPlane) {
  GImage* image = core->GetBitmapStore()->GetImage(first);
  // The plane index is y * 20 + x, so with the look at (100, 50) these pixels are the points (103,
  // 52) and (104, 52), one on each side of the limit.
  image->GetPlane()[2 * 20 + 3] = 239;
  image->GetPlane()[2 * 20 + 4] = 240;
  auto look = Make("AnimBaseFrame='PB' Pos_x='100' Pos_y='50'");
  look->SetState(1);
  // The last column is 100 + 20 - 1 = 119 and the last row 50 + 10 - 1 = 59; the misses at x 120,
  // x 99 and y 60 lie one pixel outside.
  const struct {
    int x, y, hit;
  } cases[] = {{103, 52, 1}, {104, 52, 0}, {100, 50, 1}, {119, 59, 1},
               {120, 59, 0}, {99, 50, 0},  {110, 60, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(look->HitTestBounds(c.x, c.y), c.hit);
  }
  auto none = Make("Pos_x='100' Pos_y='50'");
  EXPECT_EQ(none->HitTestBounds(103, 52), 0) << "no bitmap, no hit";
}

// The pointer's last position aims the kick: the bitmap swings away from
// it and comes back to rest where it belongs.
TEST_F(ParticleButtonTest, HoverFlingsTheBitmapAwayFromThePointer) {
  // Looks are counted from construction to destruction, so the test compares with the count at its
  // start rather than with zero.
  const int before = G_PRT_ButtonAnimator::InstanceCount();
  auto look = Make("AnimBaseFrame='PB' Pos_x='100' Pos_y='50' PrtX_offset='100' PrtY_offset='-100'");
  EXPECT_EQ(G_PRT_ButtonAnimator::InstanceCount(), before + 1);
  look->SetState(1);
  // This has to precede the hover state, which launches the kick. Per axis it is position minus
  // pointer plus offset: 100 - 90 + 100 = 110 and 50 - 60 - 100 = -110.
  G_PRT_ButtonAnimator::MouseMoveAll(90, 60);  // kicked by (110, -110)
  look->SetState(5);
  G_PRT_ButtonAnimator::TickAll();
  EXPECT_GT(look->GetSprite().x.ToInt(), 100) << "pushed right, away from x 90";
  // The raw value counts 256ths of a pixel, so even a push of less than one pixel shows.
  EXPECT_LT(look->GetSprite().y.raw, 50 * 256) << "pushed up, away from y 60";
  // Leaving while it wobbles: this look's frame change still happens.
  look->SetState(6);
  EXPECT_EQ(Frame(*look), 0);
  for (int i = 0; i < 1000 && look->GetSpring().IsAtRest() == 0; ++i) G_PRT_ButtonAnimator::TickAll();
  // One more tick after the spring reports rest, so the sprite is read after a tick that began at
  // rest.
  G_PRT_ButtonAnimator::TickAll();
  EXPECT_EQ(look->GetSprite().x.raw, 100 * 256);
  EXPECT_EQ(look->GetSprite().y.raw, 50 * 256);
  look->SetState(8);
  EXPECT_EQ(look->GetSprite().alpha, 80);
  look.reset();
  EXPECT_EQ(G_PRT_ButtonAnimator::InstanceCount(), before);
}

// --- resizing button ---

TEST(ResizingButtonTest, TheClickZoneIsTheCaptionAboveTheCentre) {
  const struct {
    int offset;
    GRect zone;
  } cases[] = {{0, GRect(159, 209, 239, 229)}, {10, GRect(159, 199, 239, 229)}};
  // The centre is ((100 + 299) / 2, (200 + 259) / 2) = (199, 229) in whole numbers. A caption of
  // 80 by 20 gives left 199 - 40 = 159, right 239, bottom 229 and top 229 - 20 = 209; an offset of
  // 10 lifts only the top, to 199.
  const GRect bounds(100, 200, 299, 259);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const GRect zone = G_Rsz_BtnAnmtr::ClickZone(bounds, 80, 20, c.offset);
    EXPECT_EQ(zone.left, c.zone.left);
    EXPECT_EQ(zone.top, c.zone.top);
    EXPECT_EQ(zone.right, c.zone.right);
    EXPECT_EQ(zone.bottom, c.zone.bottom);
    EXPECT_FALSE(zone.Contains(150, 220)) << "inside the bounds, left of the caption";
    // The right and bottom edges belong to the zone.
    EXPECT_TRUE(zone.Contains(239, 229));
  }
}

// A test core with one bitmap font, Big, cut from a generated strip, so that a caption has a real
// width and height to derive its click zone from.
class FontCore : public gui_test::TestCore {
 public:
  FontCore() {
    fontstrip::ImagePtr strip = fontstrip::MakeStrip(12, std::vector<int>{5, 6, 5}, 12);
    const int slot = bitmapStore->PutImage(strip->width, strip->height, 0, 12, strip->GetPixelBlock(),
                                           strip->GetPlaneBlock(), -1);
    // The font entry below refers to the strip by this name, so it is set before the list is
    // loaded.
    bitmapStore->GetSlots()->GetImage(slot)->SetName("Big");
    bmpFontManager = GBmpFontManager::Create(bitmapStore);
    fonts.LoadFromText(GWideString("<FontManager><Font FontName='Big'/></FontManager>"));
    bmpFontManager->LoadFromDataset(fonts.Child("FontManager"), GWideString(""));
  }
  GXmlDataset fonts;
};

TEST(ResizingButtonTest, OnlyTheCaptionTakesThePointerAndSavingKeepsTheLook) {
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  auto core = std::make_unique<FontCore>();
  control_test::AddFrames(core->GetBitmapStore(), "WIDE", 3, 200, 60);
  GXmlDataset document;
  control_test::RecordingSink sink;
  auto control = control_test::MakeControl(
      document,
      "<Control Type='BUTTON' Name='b'><Animator Class='G_Rsz_BtnAnmtr' ID='WIDE' Pos_x='100' Pos_y='200' "
      "Caption='~!!' Fontname='Big' HighClickZoneOffset='10'/></Control>",
      &sink);
  ASSERT_NE(control, nullptr);
  auto* look = dynamic_cast<G_Rsz_BtnAnmtr*>(control->GetAnimator());
  ASSERT_NE(look, nullptr);
  ASSERT_NE(look->GetCaption(), nullptr);
  const int w = look->GetCaption()->GetWidth();
  const int h = look->GetCaption()->GetHeight();
  ASSERT_GT(w, 0);
  // With frames 200 wide, a caption under 100 keeps the zone within 50 columns of the centre, so
  // the point at bounds.left + 1 is surely beside it.
  ASSERT_LT(w, 100);
  const GRect bounds = look->GetBounds();
  const int cx = (bounds.left + bounds.right) / 2;
  const int cy = (bounds.top + bounds.bottom) / 2;
  EXPECT_EQ(look->HitTestBounds(cx, cy), 1);
  // This is the topmost row of the zone: caption height plus the offset of 10 above the centre.
  EXPECT_EQ(look->HitTestBounds(cx, cy - h - 10), 1) << "the offset stretches the zone up";
  EXPECT_EQ(look->HitTestBounds(cx, cy + 1), 0) << "below the centre";
  EXPECT_EQ(look->HitTestBounds(bounds.left + 1, cy), 0) << "inside the bounds, beside the caption";
  EXPECT_EQ(look->GetRegion().left, cx - w / 2) << "the zone is the look's region";
  EXPECT_EQ(control->HitTest(cx, cy), 1);

  GXmlDataset saved;
  // Save writes into a node it is given, so the document starts with an empty Animator element.
  ASSERT_EQ(saved.LoadFromText(GWideString("<Animator/>")), 1);
  EXPECT_EQ(look->Save(saved.Child("Animator")), 1);
  EXPECT_EQ(saved.Child("Animator")->GetAttributeString("Class", ""), GWideString("G_Rsz_BtnAnmtr"));
  // The default of 0 differs from 10, so an attribute that was not written would fail here.
  EXPECT_EQ(saved.Child("Animator")->GetAttributeInt("HighClickZoneOffset", 0), 10);
  std::unique_ptr<GCAnimator> again(
      GControlFactory::Instance().CreateAnimator("G_Rsz_BtnAnmtr", saved.Child("Animator"), nullptr));
  auto* reread = dynamic_cast<G_Rsz_BtnAnmtr*>(again.get());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetHighClickZoneOffset(), 10);
}

// --- intro progress mask ---

// A 200-pixel bar in 30 steps shows ((2000 / 30) * k) / 10 = 66 * k / 10
// columns at step k, and 199 once complete.
TEST(IntroMaskTest, TheBarIsRevealedColumnByColumn) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  const int slot = store->GetSlots()->Put(200, 3, 0, 2, nullptr, nullptr, -1);
  GImage* image = store->GetSlots()->GetImage(slot);
  // The pattern runs from 0 to 60 and never reaches 255, so a restored pixel cannot be mistaken
  // for a hidden one.
  for (int i = 0; i < 200 * 3; ++i) image->GetPlane()[i] = static_cast<uint8_t>(i % 7 * 10);
  {
    // The inner block ends the mask's life before the final check, while the store and its image
    // live on.
    GIntroProgressMask mask;
    mask.SetImage(image);
    const struct {
      int k, columns;
    } cases[] = {{0, 0}, {1, 6}, {2, 13}, {29, 191}, {30, 199}, {45, 199}, {-3, 0}};
    // One mask serves all the steps, and the last goes from 45 back to -3, so columns must be
    // hidden again as well as revealed. Step 29 gives 66 * 29 / 10 = 191; step 30 would give 198
    // by the formula but shows 199, and column 199 stays hidden even then.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.k);
      mask.Apply(c.k);
      int shown = 0;
      for (int col = 0; col < 200; ++col) {
        const bool restored = image->GetPlane()[2 * 200 + col] == static_cast<uint8_t>((400 + col) % 7 * 10);
        const bool hidden = image->GetPlane()[2 * 200 + col] == 255;
        ASSERT_TRUE(col < c.columns ? restored : hidden) << col;
        shown += col < c.columns ? 1 : 0;
      }
      EXPECT_EQ(shown, c.columns);
      EXPECT_EQ(mask.IsComplete(), c.k >= 30);
    }
    // Leaves six columns shown, so pixel 150 is hidden when the mask is destroyed and its value
    // 150 % 7 * 10 = 30 must be put back by that.
    mask.Apply(1);
  }
  EXPECT_EQ(image->GetPlane()[150], 150 % 7 * 10) << "the image's own plane comes back";
}

}  // namespace
