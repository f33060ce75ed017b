/*
 * Runs qpack and qres as child processes and checks their results by reading them back: qpack's
 * folders through GBitmapStore, qres's single files through the TGA, JPM and JPEG loaders. The
 * tools get relative paths, so each test needs its temporary folder as the working folder. For
 * qpack the expected pixels are not kept: PictureOf makes them once for the PNG and again for the
 * comparison, so it must give the same result both times. Tool output lands in out.txt, which the
 * next run overwrites.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test_msgbox.h"
#include "tests/TempFolder.h"
#include "tests/graphics/PackedFiles.h"

namespace {

using quorvel_test::TempFolder;

// Runs a tool of the build with `args` (and `environment` before it); its
// exit status, or -1 when it did not exit.
int RunPackTool(const std::string& tool, const std::string& args, const std::string& environment = "") {
  // The environment text comes first so that the shell sets it for this one command and the test
  // program's own environment stays unchanged.
  const std::string command =
      environment + " " + std::string(QUORVEL_BINARY_DIR) + "/tools/" + tool + " " + args + " >out.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A line of the packer's list. The type is that of the record, which is not always the type of the
// image read back.
struct Entry {
  const char* name;
  int type;
  int width, height;
  const char* options;
};

// Every kind of record the packer writes, with names up to 19 characters.
constexpr Entry kEntries[] = {
    {"opaque", 0, 7, 5, ""},
    {"Keyed", 1, 3, 3, "key=FF00ff"},
    {"PLANE", 2, 6, 4, ""},
    {"plane_again", 2, 6, 4, ""},  // the same picture: its plane record is shared
    {"table_with_plane", 12, 5, 5, ""},
    {"only_a_plane", 14, 4, 3, ""},
    {"indexed", 16, 9, 1, ""},
    {"indexed_keyed", 18, 4, 4, "key=123456"},
    {"indexed_plane", 20, 3, 5, ""},
    {"jpeg", 22, 40, 24, "quality=95 key=010203"},
    {"NineteenCharacters", 23, 17, 9, "quality=95"},
};

class Qpack : public testing::Test {
 protected:
  // The picture of an entry; the indexed ones use few colours.
  static RgbaImage PictureOf(const Entry& e) {
    // Types 22 and 23 are JPEG, compared with a tolerance. The other pictures depend on nothing
    // but their size, so PLANE and plane_again, both 6x4, come out identical, as the shared plane
    // needs.
    RgbaImage picture = e.type >= 22 ? packed::Gradient(e.width, e.height)
                                     : packed::Picture(e.width, e.height, static_cast<uint32_t>(e.width));
    // Keeps the top two bits of red, so 0xB7 becomes 0x80 and red has four possible values.
    if (e.type >= 16 && e.type <= 20)
      for (size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i] &= 0xC0;
    return picture;
  }

  void WriteList() {
    std::ofstream list(temp_.path() / "list.txt");
    list << "# every kind of record\n\n";
    for (const Entry& e : kEntries) {
      const std::string png = std::string(e.name) + ".png";
      ASSERT_TRUE(WritePng((temp_.path() / png).string(), PictureOf(e)));
      list << e.name << " " << e.type << " " << png << " " << e.options << "\n";
    }
  }

  // Checks image `index` of the store against the entry's picture.
  static void Expect(const GImage* image, const Entry& e) {
    SCOPED_TRACE(e.name);
    const RgbaImage picture = PictureOf(e);
    // The JPEG records come back as the plain types: 22 as 0 and 23, which has a plane, as 2.
    const int expectedType = e.type == 22 ? 0 : e.type == 23 ? 2 : e.type;
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->name, e.name);
    EXPECT_EQ(image->type, expectedType);
    EXPECT_EQ(image->width, e.width);
    EXPECT_EQ(image->height, e.height);
    // Keys are written in the list as hexadecimal RRGGBB in either case; an entry without one must
    // read back 0.
    const uint32_t key = e.type == 1 ? 0xFF00FF : e.type == 18 ? 0x123456 : e.type == 22 ? 0x010203 : 0;
    EXPECT_EQ(image->colourKey, key);
    const bool hasPlane = e.type == 2 || e.type == 12 || e.type == 14 || e.type == 20 || e.type == 23;
    ASSERT_EQ(image->GetPlane() != nullptr, hasPlane);
    // In an indexed image the palette starts at byte 2 with three bytes a colour, and the pixel
    // indexes follow at 2 + 256 * 3 = 770. Index 5 thus finds its colour at byte 17.
    const uint8_t* block = image->GetPixels();
    for (int i = 0; i < e.width * e.height; ++i) {
      const uint8_t* rgba = &picture.rgba[i * 4];
      if (hasPlane) {
        // A plane holds inverted alpha: opaque 255 is stored as 0. It must match exactly even
        // beside JPEG colours.
        ASSERT_EQ(image->GetPlane()[i], 255 - rgba[3]) << i;
      }
      if (e.type == 14) continue;
      if (e.type == 12) {
        // One grey byte a pixel. The weights add up to 256 and 128 rounds the result, so white
        // stays 255 and pure red gives 77.
        ASSERT_EQ(block[i], (77 * rgba[0] + 150 * rgba[1] + 29 * rgba[2] + 128) >> 8) << i;
        continue;
      }
      // Indexed pictures carry their colours in the palette.
      const uint8_t* bgr = e.type >= 16 && e.type <= 20 ? block + 2 + 3 * block[770 + i] : block + i * 3;
      const int tolerance = e.type >= 22 ? 16 : 0;
      // Stored colours run blue, green, red, so byte 0 is compared with rgba[2].
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(bgr[c], rgba[2 - c], tolerance) << i << " " << c;
    }
  }

  TempFolder temp_;
};

TEST_F(Qpack, StoreReadsBackImageForImage) {
  WriteList();
  // One data file, and one per record or two.
  for (const char* limit : {"", "--max-file-bytes 300"}) {
    SCOPED_TRACE(limit);
    // A fresh folder for each pass, or data files of one pass could be taken for those of the
    // next.
    std::filesystem::remove_all(temp_.path() / "out");
    std::filesystem::create_directory(temp_.path() / "out");
    ASSERT_EQ(RunPackTool("qpack", std::string("list.txt out ") + limit), 0) << TempFolder::Read("out.txt");
    // The 15 are 11 image records and four planes, for PLANE, table_with_plane, indexed_plane and
    // NineteenCharacters; plane_again adds none.
    EXPECT_EQ(TempFolder::Read("out.txt"), "11 images in 15 records\n");
    EXPECT_EQ(std::filesystem::exists(temp_.path() / "out/bmdt1.bin"), limit[0] != '\0');

    std::unique_ptr<GBitmapStore> store(GBitmapStore::Create("out", 2, 0));
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->GetFixedCount(), 11);
    for (int i = 0; i < 11; ++i) {
      Expect(store->GetImage(i), kEntries[i]);
      EXPECT_EQ(store->FindByName(kEntries[i].name, 0, -1), i);
    }
    // Compares pointers, not contents: two equal copies of the plane would fail.
    EXPECT_EQ(store->GetImage(2)->GetPlane(), store->GetImage(3)->GetPlane());
  }
  // The tool's listing reads the files back through the store as well.
  ASSERT_EQ(RunPackTool("qpack", "--dump out"), 0);
  // Forty characters are the first two lines, 15 and 14 with their line ends, and 11 of the third,
  // which stops before PLANE's height.
  EXPECT_EQ(TempFolder::Read("out.txt").substr(0, 40), "0 opaque 0 7x5\n1 Keyed 1 3x3\n2 PLANE 2 6");
}

TEST_F(Qpack, RefusesWhatTheStoreCannotHold) {
  // 20x20 gives 400 pixels, enough to pass the 256 colours that the type 16 case must exceed.
  ASSERT_TRUE(WritePng((temp_.path() / "many.png").string(), packed::Picture(20, 20)));
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"TwentyCharactersLong 0 many.png", "list.txt:1: name longer than 19 characters"},
      {"a 16 many.png", "list.txt:1: more than 256 colours"},
      {"a 15 many.png", "list.txt:1: record type 15 makes no usable image"},
      {"a 0 missing.png", "list.txt:1: missing.png"},
      {"a 22 many.png quality=0", "list.txt:1: bad option quality=0"},
  };
  for (const auto& c : cases) {
    // Each list holds a single line, which is why every message points at list.txt:1.
    temp_.Write("list.txt", std::string(c.line) + "\n");
    EXPECT_EQ(RunPackTool("qpack", "list.txt out"), 1) << c.line;
    EXPECT_NE(TempFolder::Read("out.txt").find(c.message), std::string::npos) << TempFolder::Read("out.txt");
  }
  temp_.Write("list.txt", "twice 0 many.png\ntwice 0 many.png\n");
  EXPECT_EQ(RunPackTool("qpack", "list.txt out"), 1);
  // Without the output folder the command line itself is wrong, which gives 2; a list that is
  // refused gives 1.
  EXPECT_EQ(RunPackTool("qpack", "list.txt"), 2);
}

// Missing or oversized packed files end the program that loads them, after
// one message in the Alert box: the reader's own first, then the damaged
// file's full path and what to do.
TEST_F(Qpack, UnreadablePackedFilesEndTheProgram) {
  // The folder "two" gets its index and bmdt0.bin but no bmdt1.bin, and "none" is never created.
  temp_.Write("two/bmst.bin", packed::Index(2, 1));
  temp_.Write("two/bmdt0.bin", packed::Record(0, 1, 1, 0, "A", "abc", true));
  temp_.Write("big/bmst.bin", packed::Index(1, 1));
  // The record's data is just a length, 0x100001, one more than 1 MiB, with no JPEG bytes behind
  // it.
  temp_.Write("big/bmdt0.bin", packed::Record(22, 8, 8, 0, "BIG", packed::Le32(0x100001), false));
  const struct {
    const char* folder;
    int status;
    const char* box;
    const char* file;
  } cases[] = {
      {"none", 255, "none\\bmst.bin not found!", "none/bmst.bin"},
      {"two", 255, "Cannot open file two\\bmdt1.bin", "two/bmdt1.bin"},
      {"big", 100, "Jpeg data too big!", "big/bmdt0.bin"},
  };
  for (const auto& c : cases) {
    // One log per folder, so the count of one box below covers this run alone.
    const std::string log = (temp_.path() / (std::string(c.folder) + ".log")).string();
    EXPECT_EQ(RunPackTool("qpack", std::string("--dump ") + c.folder, "QUORVEL_MSGBOX_LOG=" + log), c.status)
        << c.folder;
    const auto boxes = w32test::ReadMessageBoxLog(log);
    ASSERT_EQ(boxes.size(), 1u) << c.folder;
    EXPECT_EQ(boxes[0].caption, "Alert");
    // The reader's own message has backslashes and a relative path; the line added after it gives
    // the full path with forward slashes.
    EXPECT_EQ(boxes[0].text, std::string(c.box) + "\n\nThe game's file\n" + (temp_.path() / c.file).string() +
                                 "\nis missing or damaged. Please reinstall the game.");
  }
}

// Each form of resource file comes back through the loaders, tried in the
// callers' order, as the form it was written in.
TEST(Qres, ResourceFilesReadBackThroughTheLoaders) {
  TempFolder temp;
  const RgbaImage picture = packed::Gradient(24, 16);
  ASSERT_TRUE(WritePng((temp.path() / "p.png").string(), picture));
  const struct {
    const char* kind;
    int loader;  // 1 TGA, 2 JPM, 3 JPEG
    int type;
    bool plane;
    int tolerance;
  } cases[] = {
      {"tga24", 1, 0, false, 0}, {"tga32", 1, 2, true, 0},  {"tga8", 1, 14, true, 0},
      {"jpm", 2, 2, true, 16},   {"jpeg", 3, 0, false, 16},
  };
  std::filesystem::create_directory(temp.path() / "res");
  // Slots are not freed between the forms, so all five images stay in this store, created with 8.
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(8));
  for (int n = 0; n < 5; ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(RunPackTool("qres", std::string(c.kind) + " p.png res/Data" + std::to_string(n) + ".dat"), 0);
    // All forms share the name Data<n>.dat, so only the contents decide which loader accepts one.
    // The chain stops at the first success, and its number shows whether an earlier loader took a
    // file meant for a later one.
    int32_t slot = -1;
    int loader = 0;
    if (LoadTgaImage(n, &slot, store.get(), "res"))
      loader = 1;
    else if (LoadJpmImage(n, &slot, store.get(), "res", 219))
      loader = 2;
    else if (LoadJpegImage(n, &slot, store.get(), "res"))
      loader = 3;
    ASSERT_EQ(loader, c.loader);
    const GImage* image = store->GetImage(slot);
    ASSERT_EQ(image->type, c.type);
    ASSERT_EQ(image->width, 24);
    ASSERT_EQ(image->height, 16);
    ASSERT_EQ(image->GetPlane() != nullptr, c.plane);
    // Type 14, from tga8, is a plane without colours, so there is nothing to compare here.
    if (c.type != 14) {
      EXPECT_LE(packed::MaxColourDifference(*image, picture), c.tolerance);
    }
    // The plane is compared exactly for jpm too, though its colours may differ by 16.
    for (int i = 0; c.plane && i < 24 * 16; ++i)
      ASSERT_EQ(image->GetPlane()[i], 255 - picture.rgba[i * 4 + 3]) << i;
  }
  // An unknown kind counts as a wrong command line, hence 2.
  EXPECT_EQ(RunPackTool("qres", "bmp p.png res/Data9.dat"), 2);
}

}  // namespace
