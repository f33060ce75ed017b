// qsynth and qmusic: what they write decodes through the engine's own Ogg
// sources with the promised format, length and level, loops without a seam,
// comes out the same on every run, and bad recipes and scores are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/TempFolder.h"
#include "tests/tools/DecodedSound.h"

namespace {

using quorvel_test::DecodedSound;
using quorvel_test::TempFolder;

// Goes through the shell, which splits `args` at spaces and sends both output streams to out.txt.
// Each run overwrites that file, so a test must read it before the next call. Gives the exit
// status, or -1 when no normal exit was reported.
int RunSoundTool(const std::string& tool, const std::string& args) {
  const std::string command =
      std::string(QUORVEL_BINARY_DIR) + "/tools/" + tool + " " + args + " >out.txt 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself: on Linux an exit code of 2
  // arrives as 512, and WEXITSTATUS turns it back into 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Music(const std::string& score, const std::string& out) {
  return score + " " + QUORVEL_GM_SOUNDFONT + " " + out;
}

struct EffectCase {
  const char* name;
  const char* recipe;
  double seconds;  // exact: the last voice's end plus the echo's repeats
  double peak_db;
};

// The saw starts at 0.05 and lasts 0.3, so it ends at 0.35, after the noise; the third note starts
// at 2 * 0.1 and lasts 0.15, again 0.35. The '#' of G#5 must be read as a sharp, not as the start
// of a comment, or the step behind it would be lost.
const EffectCase kEffects[] = {
    {"one tone", "peak -6\nvoice pitch=A4 length=0.2 decay=0.1\n", 0.2, -6},
    {"noise and a glide",
     "voice wave=noise length=0.1 lowpass=4000:500\nvoice wave=saw at=0.05 length=0.3 "
     "pitch=200:800 amp=0.5 release=0.05 # C#5 in a comment\n",
     0.35, -3},
    {"notes", "peak -10\nvoice wave=square length=0.15 notes=C5,E5,G#5 step=0.1 fm=2:1\n", 0.35, -10},
    // Repeats every 0.1 s at half the level each time until -60 dB: ten of them.
    {"echo", "peak -4\necho 0.1 0.5\nvoice wave=triangle length=0.2 pitch=300 vibrato=5:0.5\n", 1.2, -4},
};

TEST(QSynth, EffectsDecodeAsMonoWithTheirLengthAndPeakAndNoEdgeClicks) {
  TempFolder folder;
  for (const EffectCase& c : kEffects) {
    folder.Write("fx.sfx", c.recipe);
    ASSERT_EQ(RunSoundTool("qsynth", "fx.sfx fx.ogg"), 0) << c.name << ": " << TempFolder::Read("out.txt");
    const DecodedSound sound = quorvel_test::DecodeEffect("fx.ogg");
    ASSERT_TRUE(sound.opened) << c.name;
    EXPECT_EQ(sound.channels, 1) << c.name;
    EXPECT_EQ(sound.rate, 44100) << c.name;
    EXPECT_EQ(sound.bits, 16) << c.name;
    EXPECT_EQ(sound.samples.size() * 2, sound.length) << c.name;
    // Rounded, because a product such as 0.35 * 44100 can fall just under 15435 in floating point
    // and a plain cast would lose a frame.
    EXPECT_EQ(sound.Frames(), static_cast<size_t>(std::lround(c.seconds * 44100))) << c.name;
    // The encoder moves the peak a little; a wrong level is off by far more.
    const double peak_db = 20 * std::log10(quorvel_test::Peak(sound) / 32768.0);
    EXPECT_NEAR(peak_db, c.peak_db, 1.0) << c.name;
    // Starts from silence and fades out: the edges are near zero.
    EXPECT_LT(std::abs(sound.samples.front()), 400) << c.name;
    // 400 of 32768 is about -38 dB: room for the encoder's small errors, yet far below a wave cut
    // off near its peak.
    EXPECT_LT(std::abs(sound.samples.back()), 400) << c.name;
  }
}

TEST(QSynth, RefusesBadRecipesNamingTheLine) {
  TempFolder folder;
  // Messages are searched for as parts of the output, so the line number is checked just where a
  // case spells it out. The blank first line of the H4 recipe shows that empty lines count, and
  // attack and release of 0.01 each are more than a length of 0.01.
  const struct {
    const char* recipe;
    const char* message;
  } cases[] = {
      {"", "no voice"},
      {"# only a comment\n", "no voice"},
      {"voice pitch=440\n", "line 1: a voice needs a length"},
      {"voice length=0.1\n", "line 1: a tone needs a pitch"},
      {"\nvoice pitch=H4 length=0.1\n", "line 2: bad frequency"},
      {"voice pitch=440 length=0.1 colour=red\n", "unknown key 'colour'"},
      {"voice pitch=440 length=0.1 wave=pulse\n", "unknown wave 'pulse'"},
      {"voice pitch=440 length=0.01 attack=0.01 release=0.01\n", "attack and release exceed the length"},
      {"voice pitch 440 length=0.1\n", "expected KEY=VALUE"},
      {"peak 3\nvoice pitch=440 length=0.1\n", "line 1: bad peak"},
      {"echo 0.1 1.5\nvoice pitch=440 length=0.1\n", "bad echo feedback"},
      {"boom\n", "unknown statement 'boom'"},
  };
  for (const auto& c : cases) {
    folder.Write("bad.sfx", c.recipe);
    EXPECT_EQ(RunSoundTool("qsynth", "bad.sfx bad.ogg"), 1) << c.recipe;
    EXPECT_NE(TempFolder::Read("out.txt").find(c.message), std::string::npos)
        << c.recipe << " gave " << TempFolder::Read("out.txt");
    // The cases share one output name, so a file left by one refusal would also fail the cases
    // after it.
    EXPECT_FALSE(std::filesystem::exists("bad.ogg")) << c.recipe;
  }
  EXPECT_EQ(RunSoundTool("qsynth", "missing.sfx out.ogg"), 1);
  // A wrong command line gives 2, a failed run 1. bad.sfx still holds the last bad recipe, so a
  // tool that read it before checking its arguments would give 1 here.
  EXPECT_EQ(RunSoundTool("qsynth", "--quality 2 bad.sfx out.ogg"), 2);
  EXPECT_EQ(RunSoundTool("qsynth", "bad.sfx"), 2);
}

// Two bars at 120 beats a minute: exactly 4 seconds. The piano's last chord
// and the reverb ring over the end, and both parts start with a rest, so
// the track's first moments hold only what rang over from the end.
constexpr char kScore[] =
    "tempo 120\nbars 2\nreverb 0.8 0.3 0.8\nlevel -24 -2\n"
    "channel 0 program 0 volume 110 reverb 100 gate 1\n"
    "channel 9 program 0 drums\n"
    "pattern tune\n  r*1 C4,E4,G4*1!100 D4,F4,A4 B3,D4,G4 | C4,E4,G4,C5*4!110 |\nend\n"
    "pattern beat\n  r*1/2 hat hat hat kick,snare hat hat ohat |\nend\n"
    "play 0 tune\nplay 9 beat x2\n";

TEST(QMusic, TracksAreOnePeriodOfStereoThatRepeatsWithoutASeam) {
  TempFolder folder;
  folder.Write("tune.score", kScore);
  ASSERT_EQ(RunSoundTool("qmusic", Music("tune.score", "tune.ogg")), 0) << TempFolder::Read("out.txt");
  const DecodedSound track = quorvel_test::DecodeTrack("tune.ogg");
  ASSERT_TRUE(track.opened);
  EXPECT_EQ(track.channels, 2);
  EXPECT_EQ(track.rate, 44100);
  EXPECT_EQ(track.bits, 16);
  // Two bars of four beats at half a second each are 176400 frames; the ringing tail must not
  // lengthen the file.
  EXPECT_EQ(track.Frames(), 4u * 44100);
  EXPECT_LT(quorvel_test::SeamJumpRatio(track), 2.0);
  // The chord that rang over the end sounds during the opening rest.
  DecodedSound opening = track;
  // 4410 stereo frames are the first 0.1 s, well inside both rests: the piano's lasts one beat,
  // 0.5 s, the drums' half a beat, 0.25 s.
  opening.samples.resize(2 * 4410);
  EXPECT_GT(quorvel_test::RmsDb(opening), -45);
  EXPECT_NEAR(quorvel_test::RmsDb(track), -24, 1.0);
  EXPECT_LT(quorvel_test::Peak(track), 32767 * 0.8);
}

TEST(QMusic, RefusesBadScoresNamingTheLine) {
  TempFolder folder;
  const std::string head = "tempo 100\nbars 1\nchannel 0 program 0\n";
  const struct {
    // Owns its text, since cases are joined to `head`; a pointer into such a temporary would
    // dangle once the table is made.
    std::string score;
    const char* message;
  } cases[] = {
      {"bars 1\nchannel 0 program 0\n", "tempo and bars must be given"},
      {head, "channel 0 plays 0"},
      {head + "pattern a\n C4*3\nend\nplay 0 a\n", "channel 0 plays 3"},
      {head + "pattern a\n C4*3 |\nend\n", "line 5: bar line at beat 3"},
      {head + "play 0 b\n", "line 4: no pattern 'b'"},
      {head + "pattern a\n H4*4\nend\n", "line 5: bad pitch 'H4'"},
      {head + "pattern a\n C4*4!200\nend\n", "bad velocity"},
      {head + "pattern a\n C4*4\n", "pattern without end"},
      {head + "pattern a\n C4*4\nend\npattern a\n C4*4\nend\n", "line 7: pattern 'a' made twice"},
      {head + "pattern a\n G9*4\nend\nplay 0 a+12\n", "transposed out of range"},
      {head + "play 0 x2\n", "'x2' repeats nothing"},
      {head + "play 1\n", "play needs a channel and patterns"},
      {head + "pattern a\n C4*4\nend\nplay 1 a\n", "channel 1 is not set up"},
      {"tempo 100\nbars 1\nchannel 3 program 0 drums\n", "the drum kit plays on channel 9"},
      {"tempo 100\nbars 1\nchannel 0 program 0 loud 3\n", "unknown channel setting 'loud'"},
      {"tempo 1000\n", "line 1: bad tempo"},
      {"tempo 100\nbars 1\n", "no channel plays"},
  };
  for (const auto& c : cases) {
    folder.Write("bad.score", c.score);
    EXPECT_EQ(RunSoundTool("qmusic", Music("bad.score", "bad.ogg")), 1) << c.score;
    EXPECT_NE(TempFolder::Read("out.txt").find(c.message), std::string::npos)
        << c.score << " gave " << TempFolder::Read("out.txt");
    EXPECT_FALSE(std::filesystem::exists("bad.ogg")) << c.score;
  }
  // With a good score, the missing SoundFont is the one thing left to refuse.
  folder.Write("tune.score", kScore);
  EXPECT_EQ(RunSoundTool("qmusic", "tune.score missing.sf2 out.ogg"), 1);
  EXPECT_NE(TempFolder::Read("out.txt").find("cannot load the SoundFont"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("out.ogg"));
}

TEST(SoundTools, WriteTheSameBytesEveryRun) {
  TempFolder folder;
  // The recipe with the noise voice: its samples must come out equal in two separate runs of the
  // tool.
  folder.Write("fx.sfx", kEffects[1].recipe);
  folder.Write("tune.score", kScore);
  ASSERT_EQ(RunSoundTool("qsynth", "fx.sfx a.ogg"), 0);
  ASSERT_EQ(RunSoundTool("qsynth", "fx.sfx b.ogg"), 0);
  ASSERT_EQ(RunSoundTool("qmusic", Music("tune.score", "a2.ogg")), 0);
  ASSERT_EQ(RunSoundTool("qmusic", Music("tune.score", "b2.ogg")), 0);
  EXPECT_EQ(TempFolder::Read("a.ogg"), TempFolder::Read("b.ogg"));
  EXPECT_EQ(TempFolder::Read("a2.ogg"), TempFolder::Read("b2.ogg"));
  // Two empty files would compare equal as well, so this rules that out for the track.
  EXPECT_FALSE(TempFolder::Read("a2.ogg").empty());
}

}  // namespace
