// Particle scripts as text, read into effects; malformed scripts refused,
// odd values held to sound ones.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "game/particles/GParticleEffect.h"
#include "game/particles/GParticleLibrary.h"
#include "host/test/w32test.h"
#include "tests/game/ParticleFixtures.h"

namespace {

using particletest::Script;
using particletest::Strategy;

// Gives each test its own script store holding one 4 x 4 bitmap, SPARK, and a library bound to
// that store. Tests put script text into the store under a number and ask the library for the
// effect of that number, then look at the effect's fields and at the message boxes recorded on the
// way.
class ParticleScript : public ::testing::Test {
 protected:
  ParticleScript() {
    // The record of message boxes lives outside the fixture, so boxes from an earlier test would
    // otherwise be counted in this one.
    w32test::ResetMessageBoxes();
    spark = scripts.AddImage("SPARK", 4, 4, 0xFFFFFF);
    library.Bind(scripts.store.get(), particletest::kFolder);
  }

  // Reads the text as script 7. The library keeps an effect once read, so without Clear a second
  // Load in the same test would return the effect of the first text. Use a returned effect only
  // until the next Load. Null means that the script was refused.
  GParticleEffect* Load(const std::string& text) {
    scripts.Write(7, text);
    library.Clear();
    return library.GetEffect(7);
  }

  // Turns points into int pairs, which compare and print as plain values; a fraction would be
  // dropped here.
  static std::vector<std::pair<int, int>> PointsOf(const GArray<GVector2f>& points) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < points.Count(); ++i) out.emplace_back(points.At(i)->x, points.At(i)->y);
    return out;
  }

  // Declared before the library, so it is destroyed after it and the store outlives the library
  // bound to it.
  particletest::Scripts scripts;
  GParticleLibrary library;
  int spark = -1;
};

TEST_F(ParticleScript, FullScriptBuildsEveryStrategy) {
  // The lists mix spaces, commas and tabs, and the names mix upper and lower case, since all of
  // these must read alike. In a curve's list the first two numbers are the inner breakpoints and
  // the other four the values.
  const std::string units = Strategy("ipAlphaStrtg", "LINEALALPHA", "10 200 1 2 3 4") +
                            Strategy("ipScaleStrtg", "LinealScale", "20,210,5,6,7,8") +
                            Strategy("ipAgeStrtg", "LINEALAGE", "30\t220\t40 50 60 70") +
                            Strategy("ipJtShStrtgBeg", "CIRCLE", "12 6 0 45 9 9") +
                            Strategy("ipJtShStrtgEnd", "circle", "40 0 3 -10 0 0") +
                            Strategy("ipMainMvmntStrtg", "REVERSEMVMNT", "1 2 3 4 5 6") +
                            Strategy("ipFirstAdditionalMvmntStrtg", "VORTEX", "0 0 0 0 0 0") +
                            Strategy("ipColorStrtg", "MONOCHROME", "255 128 0 0 0 0");
  GParticleEffect* e =
      Load(Script(units,
                  "iOnesJetNum=\"6\" iTicPass=\"2\" iLetRndRotation=\"1\" iBlendMode=\"0\" "
                  "EmTrPointQuantity=\"30\" EmitterTrack_xyxy=\"0 0 80 0 80 50\" "
                  "CurveShape_xyxy=\"1,2,3\"",
                  "LabelRes=\"SPARK\" NumOfFrames=\"3\" Rnd_X=\"4\" Offset_X=\"2\" iClipType=\"12\""));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->number, 7);
  // The outer breakpoints are fixed at 0 and 255; the list's 10 and 200 stand between them.
  EXPECT_EQ(std::vector<int>(e->alphaCurve->breakpoint, e->alphaCurve->breakpoint + 4),
            (std::vector<int>{0, 10, 200, 255}));
  EXPECT_EQ(std::vector<int>(e->alphaCurve->value, e->alphaCurve->value + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(e->scaleCurve->breakpoint[1], 20);
  EXPECT_EQ(e->scaleCurve->value[3], 8);
  EXPECT_EQ(e->ageCurve->breakpoint[2], 220);
  EXPECT_EQ(e->ageCurve->value[0], 40);
  ASSERT_TRUE(e->beginShape && e->endShape);
  EXPECT_EQ(e->beginShape->radius, 12);
  EXPECT_EQ(e->beginShape->scatter, 6);
  // The list asks for 0, but a shape has a count of at least 1.
  EXPECT_EQ(e->beginShape->count, 1);
  // The script gives degrees, the effect keeps radians.
  EXPECT_FLOAT_EQ(e->beginShape->startAngle, 45 * 3.1415926535f / 180);
  EXPECT_EQ(e->endShape->radius, 40);
  EXPECT_EQ(e->endShape->count, 3);
  // A negative angle, here -10, is held at 0.
  EXPECT_EQ(e->endShape->startAngle, 0.0f);
  EXPECT_NE(dynamic_cast<GReverseMovement*>(e->mainMovement.get()), nullptr);
  // The one additional movement element fills either of two fields, depending on its name: a
  // vortex goes to secondMovement and leaves firstMovement null, while gravity does the reverse.
  EXPECT_EQ(e->firstMovement, nullptr);
  EXPECT_NE(dynamic_cast<GVortexMovement*>(e->secondMovement.get()), nullptr);
  ASSERT_NE(e->palette, nullptr);
  EXPECT_EQ(e->palette->mode, 0);
  EXPECT_EQ(e->onesJetNum, 6);
  EXPECT_EQ(e->ticPass, 2);
  EXPECT_EQ(e->letRndRotation, 1);
  EXPECT_EQ(e->blendMode, 0);
  EXPECT_EQ(e->trackPointQuantity, 30);
  EXPECT_EQ(PointsOf(e->trackPoints), (std::vector<std::pair<int, int>>{{0, 0}, {80, 0}, {80, 50}}));
  // The list "1,2,3" has an odd count, so the 3 finds no partner and is dropped.
  EXPECT_EQ(PointsOf(e->curveShapePoints), (std::vector<std::pair<int, int>>{{1, 2}}));
  ASSERT_NE(e->clip, nullptr);
  EXPECT_EQ(e->clip->bitmapIndex, spark);
  EXPECT_EQ(e->clip->frameCount, 3);
  // Rnd_X counts the choices and the clip keeps the highest one: 4 becomes 3.
  EXPECT_EQ(e->clip->randomRange, 3);
  EXPECT_EQ(e->clip->offset, 2);
  EXPECT_EQ(e->clip->randomOffset, 0);
  EXPECT_EQ(e->clip->drawMode, 12);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

// A strategy element that is absent leaves its pointer null, so code that uses an effect must test
// each one. The numbers expected here are those an attribute takes when the script leaves it out.
TEST_F(ParticleScript, DefaultsOfAnEmptyScript) {
  GParticleEffect* e = Load(Script("", "", "LabelRes=\"SPARK\""));
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->alphaCurve || e->scaleCurve || e->ageCurve || e->palette || e->beginShape || e->endShape ||
               e->mainMovement || e->firstMovement || e->secondMovement);
  EXPECT_EQ(e->onesJetNum, 1);
  EXPECT_EQ(e->ticPass, 5);
  EXPECT_EQ(e->letRndRotation, 0);
  EXPECT_EQ(e->blendMode, 1);
  EXPECT_EQ(e->trackPointQuantity, 50);
  EXPECT_EQ(e->trackPoints.Count(), 0);
  EXPECT_EQ(e->clip->frameCount, 1);
  EXPECT_EQ(e->clip->randomRange, 0);
  EXPECT_EQ(e->clip->offset, 0);
  EXPECT_EQ(e->clip->drawMode, 3);
}

TEST_F(ParticleScript, StrategyNamesAreMatchedInCapitals) {
  struct Case {
    std::string units;
    bool line, reverse, gravity, vortex, turbulent, circle;
  };
  // A name counts only in the element it belongs to: GRAVITY as main movement and LINEMVMNT as
  // additional movement give nothing. Case is ignored, but a leading space or a misspelling is not
  // forgiven. An unknown name, however long, leaves the field null and the script still loads.
  const Case cases[] = {
      {Strategy("ipMainMvmntStrtg", "linemvmnt", ""), true, false, false, false, false, false},
      {Strategy("ipMainMvmntStrtg", "ReverseMvmnt", ""), false, true, false, false, false, false},
      {Strategy("ipMainMvmntStrtg", "GRAVITY", ""), false, false, false, false, false, false},
      {Strategy("ipFirstAdditionalMvmntStrtg", "gravity", ""), false, false, true, false, false, false},
      {Strategy("ipFirstAdditionalMvmntStrtg", "Turbulent", ""), false, false, false, false, true, false},
      {Strategy("ipFirstAdditionalMvmntStrtg", "LINEMVMNT", ""), false, false, false, false, false, false},
      {Strategy("ipJtShStrtgBeg", "circle", "1 1 1 1 1 1"), false, false, false, false, false, true},
      {Strategy("ipJtShStrtgBeg", "CIRCEL", "1 1 1 1 1 1"), false, false, false, false, false, false},
      {Strategy("ipJtShStrtgBeg", " CIRCLE", "1 1 1 1 1 1"), false, false, false, false, false, false},
      {Strategy("ipJtShStrtgBeg", std::string(5000, 'C'), "1"), false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    GParticleEffect* e = Load(Script(c.units, "", "LabelRes=\"SPARK\""));
    // Only the first 80 characters go into a failure message, because one case has a name of 5000
    // letters.
    ASSERT_NE(e, nullptr) << c.units.substr(0, 80);
    // A dynamic_cast of a null pointer gives null, so a missing movement and one of another type
    // both count as false.
    EXPECT_EQ(dynamic_cast<GLineMovement*>(e->mainMovement.get()) != nullptr, c.line)
        << c.units.substr(0, 80);
    EXPECT_EQ(dynamic_cast<GReverseMovement*>(e->mainMovement.get()) != nullptr, c.reverse);
    EXPECT_EQ(dynamic_cast<GGravityMovement*>(e->firstMovement.get()) != nullptr, c.gravity);
    EXPECT_EQ(dynamic_cast<GVortexMovement*>(e->secondMovement.get()) != nullptr, c.vortex);
    EXPECT_EQ(dynamic_cast<GTurbulentMovement*>(e->secondMovement.get()) != nullptr, c.turbulent);
    EXPECT_EQ(e->beginShape != nullptr, c.circle);
  }
}

// The numbers given replace the leading defaults in order, and the rest stay. An alpha list of
// just "10" changes the first inner breakpoint and keeps 192 for the second and 0, 255, 255, 0 for
// the values.
TEST_F(ParticleScript, ShortTuneListsKeepTheDefaultsOfTheRest) {
  GParticleEffect* e = Load(
      Script(Strategy("ipAlphaStrtg", "LINEALALPHA", "10") + Strategy("ipAgeStrtg", "LINEALAGE", "") +
                 Strategy("ipJtShStrtgBeg", "CIRCLE", "20 4") + Strategy("ipColorStrtg", "MONOCHROME", "1 2"),
             "", "LabelRes=\"SPARK\""));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::vector<int>(e->alphaCurve->breakpoint, e->alphaCurve->breakpoint + 4),
            (std::vector<int>{0, 10, 192, 255}));
  EXPECT_EQ(std::vector<int>(e->alphaCurve->value, e->alphaCurve->value + 4),
            (std::vector<int>{0, 255, 255, 0}));
  // An empty list still creates the curve, whose default value at 50 of 100 is 255.
  EXPECT_EQ(e->ageCurve->Value(50, 100), 255);
  EXPECT_EQ(e->beginShape->radius, 20);
  EXPECT_EQ(e->beginShape->scatter, 4);
  EXPECT_EQ(e->beginShape->count, 1);
  GMonochromePalette want;
  // The list supplies 1 and 2; the 12 stands in for the third number, which it leaves out. The
  // final 1 equals the default blend mode.
  want.Build(1, 2, 12, 1);
  EXPECT_EQ(std::vector<uint32_t>(e->palette->tables[0], e->palette->tables[0] + 256),
            std::vector<uint32_t>(want.tables[0], want.tables[0] + 256));
}

// Numbers are taken two at a time as x and y, and a last one without a partner is dropped, so "9"
// gives no point at all. A run of commas, tabs, line breaks and spaces counts as one separator.
TEST_F(ParticleScript, PointListsPairTheirNumbers) {
  const struct {
    const char* list;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {"0 0 80 0 80 50", {{0, 0}, {80, 0}, {80, 50}}},
      {"0 0 80", {{0, 0}}},
      {"0,\t0,\n-5, 7", {{0, 0}, {-5, 7}}},
      {"9", {}},
  };
  for (const auto& c : cases) {
    GParticleEffect* e =
        Load(Script("", std::string("EmitterTrack_xyxy=\"") + c.list + "\"", "LabelRes=\"SPARK\""));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(PointsOf(e->trackPoints), c.points) << c.list;
  }
}

// iClipType takes effect only when the effect may rotate or has a scale strategy; otherwise the
// mode is 3 whatever the script says. With rotation on and no iClipType, the mode is 15. The
// random range is Rnd_X less one and never below 0: 9 gives 8, while 0 and the lowest int both
// give 0.
TEST_F(ParticleScript, ClipDrawModeAndRandomRange) {
  const struct {
    const char* total;
    const char* units;
    const char* animation;
    int drawMode, randomRange;
  } cases[] = {
      {"", "", "iClipType=\"12\"", 3, 0},
      {"iLetRndRotation=\"1\"", "", "iClipType=\"12\"", 12, 0},
      {"iLetRndRotation=\"1\"", "", "", 15, 0},
      {"", "<ipScaleStrtg name=\"LINEALSCALE\"/>", "iClipType=\"2\"", 2, 0},
      {"", "", "Rnd_X=\"0\"", 3, 0},
      {"", "", "Rnd_X=\"-2147483648\"", 3, 0},
      {"", "", "Rnd_X=\"9\"", 3, 8},
  };
  for (const auto& c : cases) {
    GParticleEffect* e = Load(Script(c.units, c.total, std::string("LabelRes=\"SPARK\" ") + c.animation));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->clip, nullptr);
    EXPECT_EQ(e->clip->drawMode, c.drawMode) << c.total << c.units << c.animation;
    EXPECT_EQ(e->clip->randomRange, c.randomRange) << c.animation;
  }
}

// Each marked pixel becomes a point measured from the bitmap's middle, (width / 2, height / 2) in
// whole numbers, and multiplied by ShapeScale. In CORNER the pixel (2, 2) less (1, 1) is (1, 1),
// and times 4 is (4, 4). A scale of 0 acts as 1. BAR shows the order: the pixels of a row come out
// from right to left, x = 3 - 2 = 1 first.
TEST_F(ParticleScript, ShapeBitmapGivesTheEndPoints) {
  scripts.AddImage("CENTRE", 3, 3, 0, "....#....");
  scripts.AddImage("CORNER", 3, 3, 0, "........#");
  scripts.AddImage("BAR", 4, 2, 0, "####....");
  const struct {
    const char* shape;
    int scale;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {"CENTRE", 4, {{0, 0}}},
      {"CORNER", 4, {{4, 4}}},
      {"CORNER", 0, {{1, 1}}},
      {"BAR", 1, {{1, -1}, {0, -1}, {-1, -1}, {-2, -1}}},
  };
  for (const auto& c : cases) {
    const std::string total =
        std::string("FX_ShapeBMP=\"") + c.shape + "\" ShapeScale=\"" + std::to_string(c.scale) + "\"";
    GParticleEffect* e =
        Load(Script(Strategy("ipJtShStrtgEnd", "CIRCLE", "5 0 1 0 0 0"), total, "LabelRes=\"SPARK\""));
    ASSERT_NE(e, nullptr);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < e->endShape->shape.Count(); ++i) {
      got.emplace_back(e->endShape->shape.At(i).x, e->endShape->shape.At(i).y);
    }
    EXPECT_EQ(got, c.points) << c.shape << " x" << c.scale;
  }
}

// The shape bitmap belongs to the end shape alone. With only a begin shape it has nowhere to go,
// and the begin shape must not pick it up.
TEST_F(ParticleScript, ShapeNeedsAnEndShape) {
  scripts.AddImage("CORNER", 3, 3, 0, "........#");
  GParticleEffect* e = Load(Script(Strategy("ipJtShStrtgBeg", "CIRCLE", "5 0 1 0 0 0"),
                                   "FX_ShapeBMP=\"CORNER\"", "LabelRes=\"SPARK\""));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->beginShape->shape.Count(), 0);
}

// A missing bitmap does not refuse the script: the effect loads with a null clip or an empty
// shape, so a non-null effect may still have no clip to draw.
TEST_F(ParticleScript, MissingBitmapsAreReportedAndLeftOut) {
  GParticleEffect* e = Load(Script(Strategy("ipJtShStrtgEnd", "CIRCLE", "5 0 1 0 0 0"),
                                   "FX_ShapeBMP=\"NOSHAPE\"", "LabelRes=\"NOSPARK\""));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->clip, nullptr);
  EXPECT_EQ(e->endShape->shape.Count(), 0);
  std::vector<std::string> texts;
  for (const auto& box : w32test::MessageBoxes()) {
    EXPECT_EQ(box.caption, "Alert");
    texts.push_back(box.text);
  }
  // The order matters too: the animation's bitmap is looked up before the shape's, and its absence
  // shows two boxes, the shape's only one.
  EXPECT_EQ(texts, (std::vector<std::string>{"Cannot find bitmap NOSPARK",
                                             "Can't find particle animation! Check bmi.xls \n Label:NOSPARK ",
                                             "Cannot find bitmap NOSHAPE"}));
}

// Rewriting or removing the script after the first read changes nothing: the same pointer and the
// same values come back until the library is cleared.
TEST_F(ParticleScript, EffectIsReadOnceAndKept) {
  scripts.Write(3, Script("", "iOnesJetNum=\"4\"", "LabelRes=\"SPARK\""));
  GParticleEffect* first = library.GetEffect(3);
  ASSERT_NE(first, nullptr);
  scripts.Write(3, Script("", "iOnesJetNum=\"9\"", "LabelRes=\"SPARK\""));
  EXPECT_EQ(library.GetEffect(3), first);
  EXPECT_EQ(first->onesJetNum, 4);
  scripts.Remove(3);
  EXPECT_EQ(library.GetEffect(3), first);
  EXPECT_EQ(library.Count(), 1);
}

// A failed lookup is not remembered, so a script that appears later is found without a Clear.
// Unlike a missing bitmap, a missing script shows no message box.
TEST_F(ParticleScript, MissingScriptIsTriedAgainAndShowsNothing) {
  EXPECT_EQ(library.GetEffect(26), nullptr);
  EXPECT_EQ(library.GetEffect(26), nullptr);
  EXPECT_EQ(library.Count(), 0);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
  scripts.Write(26, Script("", "", "LabelRes=\"SPARK\""));
  EXPECT_NE(library.GetEffect(26), nullptr);
}

// The script is in the store, but this library was never bound to it, so the lookup must give
// null.
TEST_F(ParticleScript, NoStoreNoEffect) {
  scripts.Write(1, Script("", "", "LabelRes=\"SPARK\""));
  GParticleLibrary unbound;
  EXPECT_EQ(unbound.GetEffect(1), nullptr);
}

TEST_F(ParticleScript, MalformedScriptsAreRefused) {
  const std::string good = Script("", "", "LabelRes=\"SPARK\"");
  // After the empty, non-XML and truncated texts come scripts lacking SyntaxUnits, Total and
  // AnimationStrtg in turn. The last two have a wrong root name; unlike strategy names, the root
  // must match in case.
  const std::string cases[] = {
      "",
      "not xml at all",
      good.substr(0, good.size() / 2),
      "<ParticleFx><Total/><AnimationStrtg/></ParticleFx>",
      "<ParticleFx><SyntaxUnits/><AnimationStrtg/></ParticleFx>",
      "<ParticleFx><SyntaxUnits/><Total/></ParticleFx>",
      "<Particlefx><SyntaxUnits/><Total/><AnimationStrtg/></Particlefx>",
      "<Other><SyntaxUnits/><Total/><AnimationStrtg/></Other>",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(Load(text), nullptr) << text;
    // Load has just cleared the library, so a count of 0 shows that the refused script left no
    // entry behind.
    EXPECT_EQ(library.Count(), 0);
  }
  // The elements may stand in any order, with others between.
  EXPECT_NE(Load("<ParticleFx><AnimationStrtg LabelRes=\"SPARK\"/><x/><Total/><SyntaxUnits/></ParticleFx>"),
            nullptr);
}

TEST_F(ParticleScript, NumbersOutOfRangeAreHeld) {
  GParticleEffect* e = Load(
      Script(Strategy("ipJtShStrtgBeg", "CIRCLE", "2147483647 -5 -9 -2147483648 0 0") +
                 Strategy("ipJtShStrtgEnd", "CIRCLE", "0 0 1 0 0 0"),
             "EmTrPointQuantity=\"-4\" ShapeScale=\"2147483647\" FX_ShapeBMP=\"SPARK\"",
             "LabelRes=\"SPARK\" Offset_X=\"2147483647\" NumOfFrames=\"-2147483648\" Rnd_X=\"2147483647\""));
  ASSERT_NE(e, nullptr);
  EXPECT_LE(e->beginShape->radius, 32767);
  EXPECT_EQ(e->beginShape->scatter, 0);
  EXPECT_EQ(e->beginShape->count, 1);
  // The lowest int as an angle is held at 0, like any negative one.
  EXPECT_EQ(e->beginShape->startAngle, 0.0f);
  // A frame far past the store names no image rather than a wrapped one.
  EXPECT_EQ(e->clip->Frame(0, 1), -1);
  // The shape's points stay within reach of the screen.
  ASSERT_EQ(e->endShape->shape.Count(), 16);
  // SPARK's 4 x 4 pixels give the 16 points. Multiplying their offsets by the largest int would
  // overflow, so the scale has to be limited first; 1 << 20 is about a million.
  for (int i = 0; i < 16; ++i) EXPECT_LE(std::abs(e->endShape->shape.At(i).x), 1 << 20);
}

}  // namespace
