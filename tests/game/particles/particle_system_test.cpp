// The particle system on the virtual clock: pool, emitters, bursts, aging,
// follow-ups, tracks, and the particles drawn on a sprite layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/math/GRandom.h"
#include "game/particles/GParticleEffect.h"
#include "game/particles/GParticleEmitter.h"
#include "game/particles/GParticleSystem.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "host/test/w32test.h"
#include "tests/game/ParticleFixtures.h"
#include "tests/graphics/LayerSurfaces.h"

namespace {

using particletest::Script;
using particletest::Strategy;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kBackground = 0x203040;

// An age curve that gives every particle the same life.
std::string Life(int ticks) {
  // The first two numbers are the curve's key places and the last four its values. With all four
  // values equal to the wanted life, it doesn't matter where on the curve a particle is born or
  // how the values are drawn.
  const std::string v = std::to_string(ticks);
  return Strategy("ipAgeStrtg", "LINEALAGE", "64 192 " + v + " " + v + " " + v + " " + v);
}

// Adds `more` to the units after the age curve, so a test can give a fixed life together with its
// own alpha or scale curve. The long lives of 1000 in many tests keep deaths out of the counts.
std::string Steady(int life, const std::string& total, const std::string& more = "") {
  return Script(Life(life) + more, total, "LabelRes=\"SPARK\"");
}

struct Layer {
  // Runs after the member initialisers below, so the surface, sprite list and dirty list already
  // exist. The store is null here; users that draw images attach again with a store. `layer` is
  // declared last and so destroyed first, while the objects it was given are still alive.
  Layer() { layer.AttachSurface(surface.get(), nullptr, sprites.get(), dirty.get()); }
  layertest::SurfacePtr surface = layertest::MakeSurface(kWidth, kHeight, kBackground);
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(1000)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(1000)};
  GSpriteLayer layer;
};

// Gives every test a new system attached to a drawing layer, with two images and a script folder.
// A test writes a script, starts it through Play and advances it with Update, directly or through
// Counts; no real time has to pass. The member order matters: `system` is declared after `scripts`
// and `layer`, so it is destroyed first and can take its sprites off a layer that still exists.
class ParticleSystem : public ::testing::Test {
 protected:
  ParticleSystem() {
    // The clock is switched before the system is created, and the destructor switches back so that
    // later tests run on real time.
    w32test::UseVirtualClock(1000);
    w32test::ResetMessageBoxes();
    // The returned indices are what the tests expect in sprite.frame. OTHER is added right after
    // SPARK because a clip with Rnd_X of 2, as in SameSeedSameParticles, must be able to pick
    // both.
    spark = scripts.AddImage("SPARK", 3, 3, 0xFFFFFF);
    other = scripts.AddImage("OTHER", 3, 3, 0xFF0000);
    // Attaches the same surface and lists again, now with the bitmap store.
    layer.layer.AttachSurface(layer.surface.get(), scripts.store.get(), layer.sprites.get(),
                              layer.dirty.get());
    system = std::make_unique<GParticleSystem>();
    system->Init(scripts.store.get(), particletest::kFolder);
    system->AttachToLayer(&layer.layer);
  }
  ~ParticleSystem() override { w32test::UseRealClock(); }

  // Returns null when StartEffect does, so callers check the result before using it. The -1 means
  // no bitmap override. The position (50, 40) is the base that later tests subtract or compare
  // with.
  GParticleEmitter* Play(int number, int delay, int lifetime, int followUp = -1) {
    GParticleEmitter* e = system->StartEffect(number, -1, followUp);
    if (e == nullptr) return nullptr;
    e->SetPosition(50, 40);
    e->Start(delay, lifetime);
    return e;
  }

  // Live particles after each of n updates.
  std::vector<int> Counts(int n) {
    std::vector<int> counts;
    for (int i = 0; i < n; ++i) {
      system->Update();
      // Checked after every update: a particle is either live or free, so the two counts must add
      // up to the pool size. A lost or doubly returned particle breaks the sum.
      EXPECT_EQ(system->ActiveCount() + system->FreeCount(), GParticleSystem::kParticleCount);
      counts.push_back(system->ActiveCount());
    }
    return counts;
  }

  // The updates (from 1) in which the live count grew.
  std::vector<int> BurstTicks(int n) {
    // Finds bursts by growth alone, so it works only while no particle dies and the pool has room.
    // A death in the same update as a burst could hide it, which is why its callers use a life of
    // 1000 and small bursts.
    std::vector<int> ticks;
    // Taken before the first update, so a burst in update 1 counts as growth.
    int before = system->ActiveCount();
    const std::vector<int> counts = Counts(n);
    for (int i = 0; i < n; ++i) {
      if (counts[i] > before) ticks.push_back(i + 1);
      before = counts[i];
    }
    return ticks;
  }

  particletest::Scripts scripts;
  Layer layer;
  std::unique_ptr<GParticleSystem> system;
  int spark = -1;
  int other = -1;
};

TEST_F(ParticleSystem, PoolNeverHoldsMoreThanAHundred) {
  // Bursts of 30 in every update: three of them take 90, the fourth asks for 30 and gets the last
  // 10, and later ones get nothing. The life of 1000 keeps particles from returning to the pool
  // meanwhile.
  scripts.Write(1, Steady(1000, "iOnesJetNum=\"30\" iTicPass=\"0\""));
  ASSERT_NE(Play(1, 0, 100), nullptr);
  EXPECT_EQ(Counts(6), (std::vector<int>{30, 60, 90, 100, 100, 100}));
  // A second emitter finds the pool empty and bursts nothing.
  ASSERT_NE(Play(1, 0, 100), nullptr);
  EXPECT_EQ(Counts(3), (std::vector<int>{100, 100, 100}));
  // The first emitter is still playing, so the second Play made a new one at index 1. It holds no
  // particles of its own, although the pool is full of live ones.
  EXPECT_EQ(system->EmitterAt(1)->particles.Count(), 0);
}

TEST_F(ParticleSystem, BurstsComeAtTheTickRate) {
  // iTicPass is the number of updates skipped between two bursts, so the period is iTicPass + 1:
  // with 2 the bursts fall on updates 1, 4, 7 and so on, with 5 on 1, 7 and 13. A value of -1
  // gives a single burst.
  const struct {
    const char* ticPass;
    std::vector<int> ticks;
  } cases[] = {
      {"0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"2", {1, 4, 7, 10, 13, 16}},
      {"5", {1, 7, 13}},
      {"-1", {1}},
  };
  // Every case gets its own effect number, because an effect once read stays in the library and a
  // rewritten script under the same number would not be read again.
  int number = 10;
  for (const auto& c : cases) {
    scripts.Write(number, Steady(1000, std::string("iTicPass=\"") + c.ticPass + "\""));
    ASSERT_NE(Play(number, 0, 1000), nullptr);
    EXPECT_EQ(BurstTicks(16), c.ticks) << "iTicPass " << c.ticPass;
    // Switching off and on returns the particles and idles the emitters, so the next case counts
    // from zero.
    system->SetEnabled(0);
    system->SetEnabled(1);
    ++number;
  }
}

TEST_F(ParticleSystem, DelayThenLifetimeThenNoMore) {
  // An iOnesJetNum of 0 still gives one particle a burst, as the expected counts show.
  scripts.Write(1, Steady(1000, "iTicPass=\"0\" iOnesJetNum=\"0\""));
  ASSERT_NE(Play(1, 5, 20), nullptr);
  // Five updates of delay with nothing, then counts 1 to 20 for the lifetime of 20, then five
  // updates that stay at 20: 5 + 20 + 5 = 30 updates. The first burst is thus in update 6, the one
  // after the delay.
  std::vector<int> want(5, 0);
  for (int i = 1; i <= 20; ++i) want.push_back(i);
  want.insert(want.end(), 5, 20);
  EXPECT_EQ(Counts(30), want);
}

TEST_F(ParticleSystem, LifetimeOfZeroOrLessIsOne) {
  scripts.Write(1, Steady(1000, "iTicPass=\"0\""));
  for (int lifetime : {0, -7}) {
    GParticleEmitter* e = Play(1, 0, lifetime);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lifetime, 1);
    // With a burst possible in every update, a final count of 1 after four updates shows that only
    // one update emitted.
    EXPECT_EQ(Counts(4).back(), 1);
    system->SetEnabled(0);
    system->SetEnabled(1);
  }
}

TEST_F(ParticleSystem, ParticlesAgeAndDie) {
  // A particle is born at age 0 and its last age equals its life, so a life of 3 is seen in four
  // updates and the fifth hands the particle back.
  scripts.Write(1, Steady(3, "iTicPass=\"-1\""));
  GParticleEmitter* e = Play(1, 0, 1);
  ASSERT_NE(e, nullptr);
  std::vector<int> ages;
  for (int i = 0; i < 4; ++i) {
    system->Update();
    ASSERT_EQ(e->particles.Count(), 1);
    // The list stores pointers to pool particles and At returns a pointer to the entry, hence the
    // double dereference.
    ages.push_back((*e->particles.At(0))->age);
  }
  EXPECT_EQ(ages, (std::vector<int>{0, 1, 2, 3}));
  system->Update();
  EXPECT_EQ(system->ActiveCount(), 0);
  EXPECT_TRUE(e->IsIdle());
  // All pool sprites stay on the layer whether their particles live or not, so a dead particle
  // must be hidden or it would go on being drawn.
  for (int i = 0; i < GParticleSystem::kParticleCount; ++i)
    EXPECT_EQ(system->ParticleAt(i).sprite.visible, 0);
  // The idle emitter is handed out again.
  EXPECT_EQ(system->StartEffect(1, -1, -1), e);
  // Still one emitter: the idle one was reused, not joined by a second.
  EXPECT_EQ(system->EmitterCount(), 1);
}

TEST_F(ParticleSystem, NoAgeCurveMeansTheLifeOfThePreviousUse) {
  // The empty units string leaves the effect without an age curve, so nothing sets the particle's
  // life. The result depends on a new pool: after an earlier effect the particle could still carry
  // that effect's life.
  scripts.Write(1, Script("", "iTicPass=\"-1\"", "LabelRes=\"SPARK\""));
  ASSERT_NE(Play(1, 0, 1), nullptr);
  EXPECT_EQ(Counts(2), (std::vector<int>{1, 0}));  // never used: life 0, dead at its first step
}

TEST_F(ParticleSystem, AlphaAndScaleFollowTheCurves) {
  const std::string alpha = Strategy("ipAlphaStrtg", "LINEALALPHA", "64 192 0 255 255 0");
  const std::string scale = Strategy("ipScaleStrtg", "LINEALSCALE", "64 192 0 200 200 100");
  // Without a scale curve, age 36 gives 147 - 35 * 3 = 42, and age 37 would give 39 but is held at
  // 40. With the curves, age 10 of 100 is about place 25 of 256, short of the first key at 64: 255
  // * 25 / 64 gives alpha 99 and 200 * 25 / 64 gives scale 78, both truncated. Age 50 lies between
  // the keys, where both curves are flat.
  const struct {
    std::string units;
    int life, age;
    int alpha;
    float scale;
  } cases[] = {
      // Without curves: alpha stays 1, the scale falls 3/256 a tick from
      // 147/256 to 40/256.
      {"", 60, 1, 1, 147 / 256.0f},
      {"", 60, 36, 1, 42 / 256.0f},
      {"", 60, 37, 1, 40 / 256.0f},
      {"", 60, 60, 1, 40 / 256.0f},
      {alpha + scale, 100, 10, 99, 78 / 256.0f},
      {alpha + scale, 100, 50, 255, 200 / 256.0f},
      {alpha + scale, 100, 99, 13, 105 / 256.0f},
  };
  int number = 20;
  for (const auto& c : cases) {
    scripts.Write(number, Steady(c.life, "iTicPass=\"-1\"", c.units));
    GParticleEmitter* e = Play(number, 0, 1);
    ASSERT_NE(e, nullptr);
    // One update more than the age, because the first update creates the particle at age 0.
    for (int i = 0; i <= c.age; ++i) system->Update();
    ASSERT_EQ(e->particles.Count(), 1);
    const GParticle& p = **e->particles.At(0);
    ASSERT_EQ(p.age, c.age);
    EXPECT_EQ(p.sprite.alpha, c.alpha) << c.units << " age " << c.age;
    EXPECT_FLOAT_EQ(p.sprite.scale, c.scale) << c.units << " age " << c.age;
    system->SetEnabled(0);
    system->SetEnabled(1);
    ++number;
  }
}

TEST_F(ParticleSystem, AnEffectIsReadOnceAndItsEmittersReused) {
  scripts.Write(1, Steady(5, "iTicPass=\"-1\""));
  GParticleEmitter* a = Play(1, 0, 1);
  // One update makes the first emitter busy, so the next Play can't be given the same one.
  system->Update();
  GParticleEmitter* b = Play(1, 0, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);  // the first is still playing
  EXPECT_EQ(system->Library().Count(), 1);
  // With a life of 5, the first particle is freed in update 7 and the second in update 8, so ten
  // more updates leave both emitters idle.
  Counts(10);
  EXPECT_TRUE(a->IsIdle() && b->IsIdle());
  // Both emitters would do; the earlier one in the list is chosen. Neither the emitter list nor
  // the library grows.
  EXPECT_EQ(system->StartEffect(1, -1, -1), a);
  EXPECT_EQ(system->EmitterCount(), 2);
  EXPECT_EQ(system->Library().Count(), 1);
}

// Positions, angles and frames of the live particles after n updates of an
// effect with random rotation, scatter and frames, seeded alike.
std::vector<std::tuple<int, int, float, int>> Replay(particletest::Scripts& scripts, int n) {
  // A layer and system of its own, so that nothing carries over from the previous run. The layer
  // is declared first and thus outlives the system attached to it.
  Layer layer;
  GParticleSystem system;
  system.Init(scripts.store.get(), particletest::kFolder);
  system.AttachToLayer(&layer.layer);
  GParticleEmitter* e = system.StartEffect(5, -1, -1);
  if (e == nullptr) return {};
  // There are two sources of chance, the shared particle generator and the emitter's jets. Both
  // are seeded before the first update; leaving either out could make two runs differ.
  ParticleRandom().SetSeed(1234);
  e->SeedJets(99);
  e->SetPosition(80, 60);
  e->Start(2, 40);
  for (int i = 0; i < n; ++i) system.Update();
  std::vector<std::tuple<int, int, float, int>> state;
  // Walks the pool by index, so comparing two results also checks that the same particles were
  // taken from the same places.
  for (int i = 0; i < GParticleSystem::kParticleCount; ++i) {
    const GParticle& p = system.ParticleAt(i);
    if (p.state == GParticle::kAlive) state.emplace_back(p.x, p.y, p.sprite.angle, p.sprite.frame.ToInt());
  }
  return state;
}

TEST_F(ParticleSystem, SameSeedSameParticles) {
  scripts.Write(
      5, Script(Life(30) + Strategy("ipJtShStrtgBeg", "CIRCLE", "10 12 1 0 0 0") +
                    Strategy("ipJtShStrtgEnd", "CIRCLE", "50 20 1 0 0 0") +
                    Strategy("ipMainMvmntStrtg", "LINEMVMNT", "0 0 0 0 0 0") +
                    Strategy("ipFirstAdditionalMvmntStrtg", "GRAVITY", "0 0 0 0 0 0"),
                "iOnesJetNum=\"5\" iTicPass=\"1\" iLetRndRotation=\"1\"", "LabelRes=\"SPARK\" Rnd_X=\"2\""));
  const auto first = Replay(scripts, 25);
  const auto second = Replay(scripts, 25);
  // After the delay of 2, bursts of 5 come in updates 3, 5 and so on to 25. That makes 12 bursts
  // and 60 particles, and none has reached its life of 30. The check keeps two empty results from
  // passing as equal.
  ASSERT_GT(first.size(), 20u);
  EXPECT_EQ(first, second);
  // The seed matters: the particles are scattered, turned and framed apart.
  std::set<std::pair<int, int>> places;
  std::set<float> angles;
  std::set<int> frames;
  for (const auto& [x, y, angle, frame] : first) {
    places.insert({x, y});
    angles.insert(angle);
    frames.insert(frame);
  }
  // Guards against a replay that is equal only because all particles are alike: more than half the
  // places must differ, there must be several angles, and both images must appear.
  EXPECT_GT(places.size(), first.size() / 2);
  EXPECT_GT(angles.size(), 1u);
  EXPECT_EQ(frames, (std::set<int>{spark, other}));
}

TEST_F(ParticleSystem, DisablingReleasesEveryParticleAtOnce) {
  scripts.Write(1, Steady(1000, "iOnesJetNum=\"7\" iTicPass=\"0\""));
  ASSERT_NE(Play(1, 0, 100), nullptr);
  Counts(3);
  // Three bursts of 7, so there is something to release.
  ASSERT_EQ(system->ActiveCount(), 21);
  // Takes effect at once, without waiting for an update. The emitters go idle too, and StartEffect
  // returns null until the system is enabled again.
  system->SetEnabled(0);
  EXPECT_EQ(system->ActiveCount(), 0);
  EXPECT_EQ(system->FreeCount(), GParticleSystem::kParticleCount);
  EXPECT_TRUE(system->EmitterAt(0)->IsIdle());
  EXPECT_EQ(system->StartEffect(1, -1, -1), nullptr);
  system->Update();
  EXPECT_EQ(system->ActiveCount(), 0);
  system->SetEnabled(1);
  EXPECT_NE(system->StartEffect(1, -1, -1), nullptr);
}

TEST_F(ParticleSystem, InitAgainLeavesEveryParticleFreeOnce) {
  scripts.Write(1, Steady(1000, "iOnesJetNum=\"7\" iTicPass=\"0\""));
  GParticleEmitter* e = Play(1, 0, 100);
  Counts(3);
  // Called twice with particles in flight. If a second Init put particles on the free list again,
  // the count would pass the pool size, or one particle would be handed out twice later.
  system->Init(scripts.store.get(), particletest::kFolder);
  system->Init(scripts.store.get(), particletest::kFolder);
  EXPECT_EQ(system->FreeCount(), GParticleSystem::kParticleCount);
  EXPECT_EQ(system->ActiveCount(), 0);
  // The emitter object survives Init, so the old pointer may still be used and the same emitter is
  // handed out again below.
  EXPECT_TRUE(e->IsIdle());
  // The effect plays again from an empty pool, each particle held once.
  ASSERT_EQ(Play(1, 0, 100), e);
  EXPECT_EQ(Counts(2), (std::vector<int>{7, 14}));
}

TEST_F(ParticleSystem, NoEmitterWithoutLayerOrScript) {
  scripts.Write(1, Steady(5, ""));
  // Has the script but no layer, while the call for effect 2 has a layer but no script. The last
  // call has both and must succeed, which shows that the two refusals are not caused by something
  // else.
  GParticleSystem detached;
  detached.Init(scripts.store.get(), particletest::kFolder);
  EXPECT_EQ(detached.StartEffect(1, -1, -1), nullptr);
  EXPECT_EQ(system->StartEffect(2, -1, -1), nullptr);
  EXPECT_NE(system->StartEffect(1, -1, -1), nullptr);
}

TEST_F(ParticleSystem, DyingParticlesStartTheirFollowUp) {
  // A start effect with one particle of life 2 that ends 20 pixels from the emitter, so the place
  // of death is known exactly: 50 + 20 = 70.
  scripts.Write(1, Script(Life(2) + Strategy("ipJtShStrtgEnd", "CIRCLE", "20 0 1 0 0 0") +
                              Strategy("ipMainMvmntStrtg", "LINEMVMNT", ""),
                          "iTicPass=\"-1\"", "LabelRes=\"SPARK\""));
  scripts.Write(2, Steady(50, "iTicPass=\"0\" iOnesJetNum=\"2\""));
  GParticleEmitter* e = Play(1, 0, 1, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Counts(3), (std::vector<int>{1, 1, 1}));  // born, ages 1 and 2
  // A reference into the pool, read before the update in which the particle dies.
  const GParticle& dying = **e->particles.At(0);
  EXPECT_EQ(std::make_pair(int{dying.x}, int{dying.y}), std::make_pair(70, 40));  // 20 right of the emitter
  // It dies; its follow-up joins the end of the emitter list and spends its
  // delay in the same update, then bursts two a tick for 10 updates.
  system->Update();
  ASSERT_EQ(system->EmitterCount(), 2);
  // The follow-up starts where the particle died, not at the first emitter's base of (50, 40). It
  // has no follow-up of its own, so the chain ends here.
  GParticleEmitter* follow = system->EmitterAt(1);
  EXPECT_EQ(follow->effect->number, 2);
  EXPECT_EQ(std::make_pair(int{follow->baseX}, int{follow->baseY}), std::make_pair(70, 40));
  EXPECT_EQ(follow->followUp, -1);
  EXPECT_EQ(Counts(12), (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 20}));
  // Follow-up 0 accepts an idle emitter of any follow-up.
  EXPECT_EQ(system->StartEffect(1, -1, 0), e);
  // A follow-up other than 0 is not served by the first emitter, which was made for effect 2; a
  // new one is made and keeps the number 5.
  GParticleEmitter* fresh = system->StartEffect(1, -1, 5);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, e);
  EXPECT_EQ(fresh->followUp, 5);
}

TEST_F(ParticleSystem, BitmapOverrideReplacesTheParticleImage) {
  scripts.Write(1, Steady(50, "iTicPass=\"0\""));
  // Started without Play because the second argument, the override, is what is tested.
  GParticleEmitter* e = system->StartEffect(1, other, -1);
  ASSERT_NE(e, nullptr);
  e->Start(0, 5);
  system->Update();
  EXPECT_EQ((*e->particles.At(0))->sprite.frame.ToInt(), other);
  // An override of 0 or less leaves the image as it was last set.
  ASSERT_NE(system->StartEffect(1, 0, -1), nullptr);
  // The index is kept in the clip of the effect, which its emitters share, so an override outlasts
  // the call that made it and also applies to later starts of the effect.
  EXPECT_EQ(e->effect->clip->bitmapIndex, other);
}

TEST_F(ParticleSystem, EmitterTravelsItsTrack) {
  // Ten points over 100 pixels move the emitter a tenth of the way in each update. The end of the
  // track stops it in update 10, long before the lifetime of 1000.
  scripts.Write(1, Steady(1000, "iTicPass=\"0\" EmTrPointQuantity=\"10\" EmitterTrack_xyxy=\"0 0 100 0\""));
  GParticleEmitter* e = Play(1, 0, 1000);
  ASSERT_NE(e, nullptr);
  std::vector<int> xs;
  for (int i = 0; i < 12; ++i) {
    system->Update();
    // Takes the base of 50 away to leave the distance along the track. Updates in which the
    // emitter has stopped are left out.
    if (e->emitting) xs.push_back(e->currentX - 50);
  }
  // Bursts at progress 0.1 .. 0.9; the update that reaches the end stops.
  ASSERT_EQ(xs.size(), 9u);
  EXPECT_EQ(system->ActiveCount(), 9);
  // The tolerance of 12 is wider than a step of 10, so this check alone would accept neighbours in
  // the wrong order; the sorted check after it rules that out.
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 10 * (i + 1), 12) << i;
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_EQ(e->currentY, 40);
}

TEST_F(ParticleSystem, TracksWithoutLengthOrQuantity) {
  // A track whose start and end coincide is ignored, so the lifetime of 6 gives 6 particles. With
  // a real track but a point quantity of 0 or less, the emitter is finished before its first
  // burst.
  const struct {
    const char* total;
    int particles;
  } cases[] = {
      {"EmitterTrack_xyxy=\"5 5 5 5\"", 6},                           // no track: emits for its lifetime
      {"EmitterTrack_xyxy=\"0 0 60 0\" EmTrPointQuantity=\"0\"", 0},  // over at the first update
      {"EmitterTrack_xyxy=\"0 0 60 0\" EmTrPointQuantity=\"-3\"", 0},
  };
  int number = 30;
  for (const auto& c : cases) {
    scripts.Write(number, Steady(1000, std::string("iTicPass=\"0\" ") + c.total));
    GParticleEmitter* e = Play(number, 0, 6);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Counts(10).back(), c.particles) << c.total;
    for (int i = 0; i < e->particles.Count(); ++i) {
      // The ignored track must not shift the emitter by its 5 pixels either, so the origin stays
      // at 50.
      EXPECT_EQ((*e->particles.At(i))->path.originX, 50) << c.total;
    }
    system->SetEnabled(0);
    system->SetEnabled(1);
    ++number;
  }
}

TEST_F(ParticleSystem, FourKeyTrackRunsFromTheSecondKeyToTheThird) {
  // With four keys the outer two don't bound the travel. Three points give 10 + 10 / 3 + 0.5 =
  // 13.83 and 10 + 20 / 3 + 0.5 = 17.17, truncated to 13 and 17. Only two updates are made because
  // the third reaches the end.
  scripts.Write(
      1, Steady(1000, "iTicPass=\"0\" EmTrPointQuantity=\"3\" EmitterTrack_xyxy=\"0 0 10 0 20 0 30 0\""));
  GParticleEmitter* e = Play(1, 0, 1000);
  ASSERT_NE(e, nullptr);
  std::vector<int> xs;
  for (int i = 0; i < 2; ++i) {
    system->Update();
    xs.push_back(e->currentX - 50);
  }
  // At 1/3 and 2/3 of the way from 10 to 20, half a pixel up, truncated.
  EXPECT_EQ(xs, (std::vector<int>{13, 17}));
}

TEST_F(ParticleSystem, KillHandsEveryParticleBack) {
  scripts.Write(1, Steady(1000, "iOnesJetNum=\"4\" iTicPass=\"0\""));
  GParticleEmitter* e = Play(1, 0, 100);
  Counts(2);
  // Eight particles are live here. Kill returns them at once, with no update in between.
  e->Kill();
  EXPECT_EQ(system->ActiveCount(), 0);
  EXPECT_TRUE(e->IsIdle());
}

TEST_F(ParticleSystem, LayerHoldsTheSpritesOnceAndLosesThemWithTheSystem) {
  // The fixture has already attached this layer, so attaching it again must not add the sprites a
  // second time.
  system->AttachToLayer(&layer.layer);
  Layer second;
  // While the system is on one layer, attaching it to another changes nothing, and so does
  // detaching it from a layer it isn't on.
  system->AttachToLayer(&second.layer);
  EXPECT_EQ(layer.sprites->Count(), GParticleSystem::kParticleCount);
  EXPECT_EQ(second.sprites->Count(), 0);
  system->DetachFromLayer(&second.layer);
  EXPECT_EQ(layer.sprites->Count(), GParticleSystem::kParticleCount);
  // Destroying the system must take its sprites off the layer, which would otherwise keep pointers
  // to sprites that no longer exist. The render afterwards finds nothing to draw.
  system.reset();
  EXPECT_EQ(layer.sprites->Count(), 0);
  GRect rect;
  EXPECT_FALSE(layer.layer.Render(rect, 0, 0));
}

TEST_F(ParticleSystem, OutlandishNumbersPlaySoundly) {
  // Fills the fields with the limits of int, negative values and key pairs that coincide, such as
  // "0 0" and "255 255", which leave no distance to divide by. What the effect looks like is not
  // checked, only that the pool counts hold, the frames are valid and the drawing finishes.
  scripts.Write(1, Script(Strategy("ipAgeStrtg", "LINEALAGE", "-7 900 2147483647 -2147483648 5 2147483647") +
                              Strategy("ipAlphaStrtg", "LINEALALPHA", "0 0 2147483647 -1 7 300") +
                              Strategy("ipScaleStrtg", "LINEALSCALE", "255 255 -300 -300 999 999") +
                              Strategy("ipJtShStrtgBeg", "CIRCLE", "2147483647 2147483647 0 2147483647 0 0") +
                              Strategy("ipJtShStrtgEnd", "CIRCLE", "-2147483648 40000 5 5 0 0") +
                              Strategy("ipMainMvmntStrtg", "REVERSEMVMNT", "") +
                              Strategy("ipFirstAdditionalMvmntStrtg", "TURBULENT", "") +
                              Strategy("ipColorStrtg", "MONOCHROME", "-1 -1 -1 -1"),
                          "iOnesJetNum=\"2147483647\" iTicPass=\"-2147483648\" iLetRndRotation=\"-1\" "
                          "iBlendMode=\"-5\" EmTrPointQuantity=\"2147483647\" "
                          "EmitterTrack_xyxy=\"0 0 2147483647 -2147483648 -2147483648 2147483647\"",
                          "LabelRes=\"SPARK\" NumOfFrames=\"2147483647\" Offset_X=\"-2147483648\" "
                          "iClipType=\"255\""));
  GParticleEmitter* e = Play(1, 0, 2000000000);
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 200; ++i) {
    system->Update();
    // ASSERT rather than EXPECT, so the loop ends at the first update that breaks the pool.
    ASSERT_LE(system->ActiveCount(), GParticleSystem::kParticleCount);
    ASSERT_EQ(system->ActiveCount() + system->FreeCount(), GParticleSystem::kParticleCount);
  }
  for (int i = 0; i < GParticleSystem::kParticleCount; ++i) {
    // A frame is either -1, meaning no image, or an index the store can resolve. The huge
    // NumOfFrames must not lead past the images that exist.
    const int frame = system->ParticleAt(i).sprite.frame.ToInt();
    EXPECT_TRUE(frame == -1 || scripts.store->GetImage(frame) != nullptr) << frame;
  }
  GRect rect;
  layer.layer.Render(rect, 1, 0);
}

// A new sprite showing what the particle's sprite shows.
std::unique_ptr<GRotoSprite> CopyOf(const GRotoSprite& s) {
  // Takes over the properties that decide the look, one by one, into a sprite with no drawing
  // history. A property that affects drawing and is added to the particle's sprite has to be
  // copied here too, or FullRedraw will differ from the screen.
  auto copy = std::make_unique<GRotoSprite>();
  copy->SetBitmapStore(s.bitmapStore);
  copy->frame = s.frame;
  copy->SetPosition(s.x, s.y);
  copy->alignment = s.alignment;
  copy->visible = s.visible;
  copy->drawMode = s.drawMode;
  copy->alpha = s.alpha;
  copy->colourTable = s.colourTable;
  copy->angle = s.angle;
  copy->scale = s.scale;
  copy->additive = s.additive;
  copy->cacheEnabled = s.cacheEnabled;
  return copy;
}

// Copies of the particle sprites drawn at once onto the bare background.
std::vector<uint8_t> FullRedraw(GParticleSystem& system, GBitmapStore* store) {
  Layer fresh;
  fresh.layer.AttachSurface(fresh.surface.get(), store, fresh.sprites.get(), fresh.dirty.get());
  // The fill must have the colour the surface was made with, because the result is compared pixel
  // by pixel with a screen filled the same way.
  fresh.layer.fill = 1;
  fresh.layer.fillColour = kBackground;
  std::vector<std::unique_ptr<GRotoSprite>> copies;
  // Goes through the whole pool by index, dead particles included; their copied `visible` keeps
  // them out of the picture.
  for (int i = 0; i < GParticleSystem::kParticleCount; ++i) {
    copies.push_back(CopyOf(system.ParticleAt(i).sprite));
    fresh.layer.AddSprite(copies.back().get());
  }
  // The right and bottom edges belong to the rectangle, hence the - 1.
  GRect rect(0, 0, kWidth - 1, kHeight - 1);
  fresh.layer.Update();
  // The 1 asks for the whole rectangle, while the frame loop in the test below passes 0 and
  // redraws only what changed.
  fresh.layer.Render(rect, 1, 0);
  return layertest::Pixels(*fresh.surface);
}

TEST_F(ParticleSystem, IncrementalRedrawEqualsFullRedraw) {
  const std::string flight = Life(24) + Strategy("ipAlphaStrtg", "LINEALALPHA", "64 192 120 255 255 60") +
                             Strategy("ipJtShStrtgBeg", "CIRCLE", "4 6 1 0 0 0") +
                             Strategy("ipJtShStrtgEnd", "CIRCLE", "45 10 1 0 0 0") +
                             Strategy("ipMainMvmntStrtg", "LINEMVMNT", "") +
                             Strategy("ipFirstAdditionalMvmntStrtg", "VORTEX", "");
  const std::string growth = Strategy("ipScaleStrtg", "LINEALSCALE", "64 192 160 255 255 200");
  // Out past the screen's edges, fading to nothing before they die.
  const std::string away = Life(24) + Strategy("ipAlphaStrtg", "LINEALALPHA", "64 192 120 255 200 0") +
                           Strategy("ipJtShStrtgBeg", "CIRCLE", "4 6 1 0 0 0") +
                           Strategy("ipJtShStrtgEnd", "CIRCLE", "130 10 1 0 0 0") +
                           Strategy("ipMainMvmntStrtg", "LINEMVMNT", "");
  const struct {
    const char* look;
    std::string units;
    const char* total;
  } looks[] = {
      {"plain", flight, "iBlendMode=\"0\""},
      {"turned and scaled through the cache", flight + growth, "iLetRndRotation=\"1\" iBlendMode=\"0\""},
      {"added straight onto the screen", flight + growth, "iLetRndRotation=\"1\" iBlendMode=\"1\""},
      {"through the cache, off the screen and faded out", away + growth,
       "iLetRndRotation=\"1\" iBlendMode=\"0\""},
  };
  // A soft disc, large enough to show turned and scaled down.
  const char* disc =
      "....####...."
      "..########.."
      ".##########."
      ".##########."
      "############"
      "############"
      "############"
      "############"
      ".##########."
      ".##########."
      "..########.."
      "....####....";
  scripts.AddImage("DISC", 12, 12, 0xFFC080, disc);
  // Added right after DISC, so that Rnd_X of 2 in the scripts below mixes the two colours.
  scripts.AddImage("DISC2", 12, 12, 0x80C0FF, disc);
  int number = 40;
  for (const auto& look : looks) {
    SCOPED_TRACE(look.look);
    scripts.Write(number, Script(look.units, std::string("iOnesJetNum=\"6\" iTicPass=\"2\" ") + look.total,
                                 "LabelRes=\"DISC\" Rnd_X=\"2\""));
    // The screen is declared before the system drawn on it, so the system is destroyed first and
    // can still remove its sprites.
    Layer screen;
    screen.layer.AttachSurface(screen.surface.get(), scripts.store.get(), screen.sprites.get(),
                               screen.dirty.get());
    screen.layer.fill = 1;
    screen.layer.fillColour = kBackground;
    GParticleSystem drawn;
    drawn.Init(scripts.store.get(), particletest::kFolder);
    drawn.AttachToLayer(&screen.layer);
    GParticleEmitter* e = drawn.StartEffect(number++, -1, -1);
    ASSERT_NE(e, nullptr);
    e->SeedJets(7);
    e->SetPosition(80, 60);
    e->Start(1, 30);
    // Taken before anything is drawn, as the reference for the empty screen at the end.
    const std::vector<uint8_t> bare = layertest::Pixels(*screen.surface);
    GRect rect(0, 0, kWidth - 1, kHeight - 1);
    // One full drawing first, so the frames that follow start from a complete picture and need to
    // redraw only changes.
    screen.layer.Render(rect, 1, 0);
    bool shown = false;
    // After the delay of 1, bursts come in updates 2, 5 and so on to 29. Particles of life 24 born
    // in update 29 are freed in update 54, so 70 frames cover the whole effect and some empty
    // frames after it.
    for (int frame = 0; frame < 70; ++frame) {
      // A frame as a dialog makes it: its particles, its sprites, then the drawing.
      drawn.Update();
      screen.layer.Update();
      screen.layer.Render(rect, 0, 0);
      const std::vector<uint8_t> pixels = layertest::Pixels(*screen.surface);
      // Compared after every frame, so a changed area that was not marked, such as the place a
      // particle has just left, shows up in the frame where it first goes wrong.
      ASSERT_EQ(pixels, FullRedraw(drawn, scripts.store.get())) << "frame " << frame;
      // Without this, two pictures that both stayed empty would pass every comparison.
      shown = shown || pixels != bare;
    }
    EXPECT_TRUE(shown);
    // Once every particle has died the screen is bare again.
    EXPECT_EQ(drawn.ActiveCount(), 0);
    EXPECT_EQ(layertest::Pixels(*screen.surface), bare);
  }
}

}  // namespace
