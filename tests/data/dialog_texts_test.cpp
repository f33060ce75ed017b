// Every dialog of every interface skin, built from the game folder with the
// engine's own controls and looks and drawn as the game draws it: every text
// stands out from what is behind it, every button's caption sits in the
// middle of its button, and every text lies well inside each frame, panel or
// button it is drawn on, or well clear of it. Texts that the game fills in
// (names, scores) get a sample text, or the texts the game puts there; the
// floating bubbles and movies, which drift over anything, are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/ControlText.h"
#include "app/looks/G_SLBlymalo.h"
#include "app/looks/G_SLTyagalo.h"
#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "game/config/GGameConfig.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GBmpTextSprite.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/looks/GStBmpFontButtonAnimator.h"
#include "host/test/w32test_msgbox.h"
#include "tests/TempFolder.h"
#include "tests/data/DataTree.h"
#include "tests/graphics/LayerSurfaces.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using data_test::GameDir;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The usual accessibility figure for text.
constexpr double kLeastContrast = 4.5;
// How far a caption's middle may stand from its button's middle.
constexpr double kCentreTolerance = 1.5;

// A GUI core over the built data set with one interface skin loaded as the
// game loads it: the common pictures and fonts, the bubble skin, the
// interface skin with its particles, and the skin's dictionary.
class SkinCore : public GBaseApp {
 public:
  explicit SkinCore(int skin) {
    Init(nullptr, nullptr, nullptr, nullptr, "dialog-texts.html");
    const std::string n = std::to_string(skin);
    const std::string folder = "800x600/Interface/Skin" + n + "/";
    SetSkinPath(folder.c_str());
    bitmapStore->ReloadRange(("800x600/Game/Skin" + n).c_str(), 1000, -1);
    bitmapStore->ReloadRange(folder.c_str(), 2000, -1);
    bitmapStore->ReloadRange((folder + "PARTICLES").c_str(), 3000, 3500);
    bmpFontManager->Load("fonts.xml", "800x600/Interface/common_skin/");
    GetDictionaryDataset()->Load((folder + "Dict.xml").c_str(), 219);
    dictionary->SetDataset(GetDictionaryDataset()->Child("Dictionary"));
    // The veil behind popups: clear, as the game makes it.
    const int slot = bitmapStore->GetSlots()->Put(8, 8, 0, dmPlane, nullptr, nullptr, -1);
    bitmapStore->GetSlots()->GetImage(slot)->SetName("BGR_GRAY");
  }
};

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using Picture = std::vector<Rgb>;

// One dialog of one skin, built and shown as in the game, drawn into a
// surface of its own.
class ShownDialog {
 public:
  ShownDialog(SkinCore& core, const std::string& file) : core(core) {
    opened = dialog.Open(&core, file.c_str());
    surface = layertest::MakeSurface(kWidth, kHeight, 0);
    dialog.AttachSurface(surface.get(), core.GetBitmapStore(), core.GetClipArray(), core.GetRectArray());
    if (opened == 0) return;
    GDialogData* data = dialog.GetControlData();
    for (int i = 0; i < data->GetControlCount(); ++i) Show(data->GetControl(i));
    for (int i = 0; i < data->GetControlCount(); ++i) data->GetControl(i)->Update();
  }
  ~ShownDialog() { dialog.DetachFromLayer(); }

  GDialogData* Data() { return dialog.GetControlData(); }

  // The sprites that the control's look draws, text glyphs apart.
  struct Parts {
    std::vector<GSprite*> glyphs;
    std::vector<GSprite*> pictures;
  };
  Parts PartsOf(GBaseControl* control) {
    const std::vector<GSprite*> before = VisibleSprites();
    control->Hide();
    Parts parts;
    for (GSprite* sprite : before) {
      if (sprite->visible != 0) continue;
      (IsGlyph(*sprite) ? parts.glyphs : parts.pictures).push_back(sprite);
    }
    control->Reset();
    for (GSprite* sprite : before) sprite->visible = 1;
    return parts;
  }

  // The picture with the given sprites hidden (the others as shown).
  Picture Draw(const std::vector<GSprite*>& hidden = {}) {
    for (GSprite* sprite : hidden) sprite->visible = 0;
    const GRect all(0, 0, kWidth - 1, kHeight - 1);
    surface->Lock();
    FillRect24(surface.get(), 0, &all);
    surface->Unlock();
    GSpriteList* list = core.GetClipArray();
    for (int i = 0; i < list->Count(); ++i) (*list->At(i))->drawnFrame = GFixed::FromInt(-10);
    GRect rect = all;
    dialog.Render(rect, 1, 0);
    for (GSprite* sprite : hidden) sprite->visible = 1;
    Picture picture(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t c = layertest::PixelAt(*surface, x, y);
        picture[static_cast<size_t>(y) * kWidth + x] = Rgb{static_cast<uint8_t>(c >> 16),
                                                          static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
      }
    }
    return picture;
  }

  // The pictures shown (glyphs apart), placed at the last Draw.
  std::vector<GSprite*> PictureSprites() const {
    std::vector<GSprite*> pictures;
    for (GSprite* sprite : VisibleSprites())
      if (!IsGlyph(*sprite)) pictures.push_back(sprite);
    return pictures;
  }

  int opened = 0;

 private:
  // Decorations that drift over anything, and movies, are not shown.
  static bool Drifts(GBaseControl* control) {
    GCAnimator* look = control->GetAnimator();
    return dynamic_cast<G_SLTyagalo*>(look) != nullptr || dynamic_cast<G_SLBlymalo*>(look) != nullptr;
  }
  static void Show(GBaseControl* control) {
    if (Drifts(control)) {
      control->Hide();
      return;
    }
    control->Reset();
    // Texts the game fills in get a sample; the shots gauge is a picture.
    const GWideString text = GetControlText(control);
    if (!(control->GetName() == "pbIndicator") && (text.IsEmpty() || text == " "))
      SetControlText(control, "Sample text 123");
  }
  bool IsGlyph(const GSprite& sprite) const {
    const GImage* image = core.GetBitmapStore()->GetImage(sprite.frame.ToInt());
    return image != nullptr && UsesColourTable(image->type);
  }
  std::vector<GSprite*> VisibleSprites() const {
    std::vector<GSprite*> shown;
    GSpriteList* list = core.GetClipArray();
    for (int i = 0; i < list->Count(); ++i) {
      GSprite* sprite = *list->At(i);
      if (sprite->visible != 0) shown.push_back(sprite);
    }
    return shown;
  }

  SkinCore& core;
  GDialog dialog;
  layertest::SurfacePtr surface;
};

// Every dialog file of the skin folder.
std::vector<std::string> DialogFiles(int skin) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(GameDir() / data_test::Interface(skin))) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && entry.path().extension() == ".xml" && name != "Dict.xml") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The game folder's data under the test's working folder, which the engine
// reads relative paths from; the log stays in the test's folder.
class DialogTextsTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    w32test::ResetMessageBoxes();
    std::filesystem::create_directory_symlink(GameDir() / "800x600", folder.path() / "800x600");
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
};

Rgb FromTable(uint32_t colour) {
  return Rgb{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
}

// What a text's strokes are seen against, measured at their edges: for
// every fully covered pixel of a glyph beside a pixel that is not, the
// contrast between the pixel's colour and what lies beside it, which is the
// glyph's own outline where it has one (value 255, drawn in the colour
// table's last entry), else the picture without the text.
struct EdgeContrast {
  int samples = 0;
  int passing = 0;
  double worst = 1e9;
  int worstX = 0, worstY = 0;

  void Add(const GSprite& glyph, const GImage& image, const Picture& behind) {
    const int w = image.width, h = image.height;
    const uint8_t* values = image.GetPixels();
    const uint8_t* plane = image.GetPlane();
    const auto value = [&](int i, int j) { return values[static_cast<size_t>(j) * w + i]; };
    const auto opacity = [&](int i, int j) {
      return i < 0 || j < 0 || i >= w || j >= h ? 0 : 255 - plane[static_cast<size_t>(j) * w + i];
    };
    const auto stroke = [&](int i, int j) { return opacity(i, j) >= 250 && value(i, j) < 255; };
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        if (!stroke(i, j)) continue;
        const Rgb text = FromTable(glyph.colourTable[value(i, j)]);
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
          const int ni = i + step[0], nj = j + step[1];
          if (opacity(ni, nj) >= 250 && value(ni, nj) < 255) continue;
          const int x = glyph.screenRect.left + ni, y = glyph.screenRect.top + nj;
          if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
          Rgb beside = behind[static_cast<size_t>(y) * kWidth + x];
          if (opacity(ni, nj) >= 250 && value(ni, nj) == 255) beside = FromTable(glyph.colourTable[255]);
          Note(Contrast(text, beside), x, y);
        }
      }
    }
  }
  void Note(double contrast, int x, int y) {
    ++samples;
    passing += contrast >= kLeastContrast ? 1 : 0;
    if (contrast < worst) {
      worst = contrast;
      worstX = x;
      worstY = y;
    }
  }
  double Share() const { return samples > 0 ? static_cast<double>(passing) / samples : 1.0; }
};

// The measure itself: a white stroke over a pale sky falls short, the same
// stroke inside its outline reaches far beyond the figure.
TEST(EdgeContrastTest, APlainStrokeOnAPaleSkyFailsAndAnOutlinedOnePasses) {
  const Rgb sky{200, 230, 250};
  const Picture behind(static_cast<size_t>(kWidth) * kHeight, sky);
  uint32_t table[256];
  std::fill(table, table + 255, 0xFFFFFFu);  // a white text's ramp
  table[255] = 0;                            // the entry a text draws black
  for (const bool outlined : {false, true}) {
    SCOPED_TRACE(outlined ? "outlined" : "plain");
    std::unique_ptr<GImage> glyph(GImage::Create(6, 6, 0, dmTablePlane, GMemBlock::Create(6 * 7 + 1, nullptr),
                                                 GMemBlock::Create(GImage::PlaneBlockSize(6, 6), nullptr)));
    for (int j = 0; j < 6; ++j) {
      for (int i = 0; i < 6; ++i) {
        const bool stroke = i >= 2 && i <= 3 && j >= 2 && j <= 3;
        const bool ring = !stroke && i >= 1 && i <= 4 && j >= 1 && j <= 4;
        glyph->GetPixels()[j * 6 + i] = stroke ? 0 : 255;
        glyph->GetPlane()[j * 6 + i] = stroke || (ring && outlined) ? 0 : 255;
      }
    }
    GSprite sprite;
    sprite.colourTable = table;
    sprite.screenRect = GRect(100, 100, 105, 105);
    EdgeContrast edges;
    edges.Add(sprite, *glyph, behind);
    EXPECT_EQ(edges.samples, 8) << "two edges of each of the four stroke pixels";
    EXPECT_EQ(edges.Share(), outlined ? 1.0 : 0.0);
    EXPECT_NEAR(edges.worst, outlined ? 21.0 : Contrast(Rgb{255, 255, 255}, sky), 1e-9);
  }
}

// Calls `check` with every control of every dialog of the skin, the dialog
// shown as in the game.
template <class Check>
void ForEachControl(SkinCore& core, int skin, Check check) {
  for (const std::string& file : DialogFiles(skin)) {
    SCOPED_TRACE("Skin" + std::to_string(skin) + "/" + file);
    ShownDialog dialog(core, file);
    ASSERT_EQ(dialog.opened, 1);
    GDialogData* data = dialog.Data();
    for (int i = 0; i < data->GetControlCount(); ++i) {
      GBaseControl* control = data->GetControl(i);
      // Controls in one place take turns (the duel banner's buttons): the
      // player never sees them over each other.
      std::vector<GBaseControl*> turns;
      for (int j = 0; j < data->GetControlCount(); ++j) {
        GBaseControl* other = data->GetControl(j);
        if (other != control && other->GetAnimator() != nullptr && control->GetAnimator() != nullptr &&
            other->GetAnimator()->GetBounds() == control->GetAnimator()->GetBounds())
          turns.push_back(other);
      }
      for (GBaseControl* other : turns) other->Hide();
      check(dialog, control);
      for (GBaseControl* other : turns) other->Reset();
    }
  }
}

TEST_P(DialogTextsTest, EveryTextStandsOutFromWhatIsBehindIt) {
  SkinCore core(GetParam());
  int texts = 0;
  ForEachControl(core, GetParam(), [&](ShownDialog& dialog, GBaseControl* control) {
    const ShownDialog::Parts parts = dialog.PartsOf(control);
    if (parts.glyphs.empty() || control->GetName() == "pbIndicator") return;
    dialog.Draw();  // places the glyphs' screen rectangles
    const Picture behind = dialog.Draw(parts.glyphs);
    EdgeContrast edges;
    for (GSprite* glyph : parts.glyphs) {
      const GImage* image = core.GetBitmapStore()->GetImage(glyph->frame.ToInt());
      if (glyph->colourTable != nullptr && image->GetPlane() != nullptr) edges.Add(*glyph, *image, behind);
    }
    if (edges.samples == 0) return;
    ++texts;
    // Every stroke edge, even over a star or a bubble's glint of the backdrop.
    EXPECT_EQ(edges.passing, edges.samples)
        << control->GetName().Narrow() << ": " << static_cast<int>(100 * edges.Share()) << "% of "
        << edges.samples << " stroke edges reach " << kLeastContrast << ":1; the least is " << edges.worst
        << ":1 at (" << edges.worstX << ", " << edges.worstY << ")";
  });
  EXPECT_GT(texts, 50) << "the dialogs show texts";
}

// The rows in which at least `least` pixels differ clearly between a and b.
std::vector<int> RowsApart(const Picture& a, const Picture& b, int least) {
  std::vector<int> found;
  for (int y = 0; y < kHeight; ++y) {
    int changed = 0;
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = a[static_cast<size_t>(y) * kWidth + x], q = b[static_cast<size_t>(y) * kWidth + x];
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
    }
    if (changed >= least) found.push_back(y);
  }
  return found;
}

TEST_P(DialogTextsTest, ButtonCaptionsSitInTheMiddleOfTheirButtons) {
  SkinCore core(GetParam());
  int captions = 0;
  ForEachControl(core, GetParam(), [&](ShownDialog& dialog, GBaseControl* control) {
    GCAnimator* look = control->GetAnimator();
    auto* button = dynamic_cast<GStBmpFontButtonAnimator*>(look);
    if (button == nullptr || button->GetCaption() == nullptr || button->GetCaption()->GetText().IsEmpty()) return;
    // Capitals without descenders show the band a caption's middle is seen in.
    const_cast<GBmpTextSprite*>(button->GetCaption())->SetText("HH");
    const ShownDialog::Parts parts = dialog.PartsOf(control);
    if (parts.glyphs.empty() || parts.pictures.empty()) return;
    ++captions;
    std::vector<GSprite*> all = parts.glyphs;
    all.insert(all.end(), parts.pictures.begin(), parts.pictures.end());
    const Picture shown = dialog.Draw();
    const Picture bare = dialog.Draw(parts.glyphs);
    const std::vector<int> capRows = RowsApart(shown, bare, 1);
    // The button's body: rows it covers across most of its width (a soft
    // shadow under it changes the picture only a little).
    const std::vector<int> bodyRows = RowsApart(bare, dialog.Draw(all), look->GetBounds().Width() / 2);
    ASSERT_FALSE(capRows.empty()) << control->GetName().Narrow();
    ASSERT_FALSE(bodyRows.empty()) << control->GetName().Narrow();
    const double capMiddle = (capRows.front() + capRows.back()) / 2.0;
    const double bodyMiddle = (bodyRows.front() + bodyRows.back()) / 2.0;
    EXPECT_LE(std::abs(capMiddle - bodyMiddle), kCentreTolerance)
        << control->GetName().Narrow() << " (" << bodyMiddle - capMiddle << " too high): capitals on rows "
        << capRows.front() << ".." << capRows.back() << ", button on rows " << bodyRows.front() << ".."
        << bodyRows.back();
  });
  EXPECT_GT(captions, 20) << "the dialogs have captioned buttons";
}

GBaseControl* Named(GDialogData* data, const char* name) {
  for (int i = 0; i < data->GetControlCount(); ++i)
    if (data->GetControl(i)->GetName() == name) return data->GetControl(i);
  return nullptr;
}

// How far a text's drawn pixels (strokes and outline) must stay from the
// line of a frame or panel it sits in or beside, and from the picture's
// edge; the frames' lines are at most kFrameLine pixels wide at the edge of
// their pictures.
constexpr int kTextMargin = 4;
constexpr int kFrameLine = 3;
// What counts as part of a frame: panels are see-through, their soft shadows
// more so.
constexpr int kFrameOpacity = 96;

// Where a picture may hold a text: "deep" inside it, past its line and the
// margin, or "clear" of it by the margin; in between lies its edge.
class FrameZones {
 public:
  FrameZones(const GSprite& sprite, const GImage& image, int line) {
    const int pad = kFrameLine + kTextMargin + 1;
    const int left = sprite.screenRect.left, top = sprite.screenRect.top;
    area = GRect(left - pad, top - pad, left + image.width - 1 + pad, top + image.height - 1 + pad);
    w = area.Width();
    h = area.Height();
    std::vector<uint8_t> solid(static_cast<size_t>(w) * h, 0);
    const uint8_t* plane = image.GetPlane();
    for (int j = 0; j < image.height; ++j)
      for (int i = 0; i < image.width; ++i) {
        const int opacity = plane == nullptr ? 255 : 255 - plane[static_cast<size_t>(j) * image.width + i];
        solid[static_cast<size_t>(j + pad) * w + i + pad] = opacity >= kFrameOpacity ? 1 : 0;
      }
    // Deep: solid, and no see-through pixel nearer than line and margin.
    // Clear: see-through, and no solid pixel within the margin.
    zone.assign(solid.size(), 0);
    for (size_t k = 0; k < solid.size(); ++k) zone[k] = solid[k] != 0 ? kDeep : kClear;
    const auto paint = [&](int ci, int cj, int reach, uint8_t on, uint8_t becomes) {
      for (int dj = -reach; dj <= reach; ++dj)
        for (int di = -reach; di <= reach; ++di) {
          const int i = ci + di, j = cj + dj;
          if (i < 0 || j < 0 || i >= w || j >= h || di * di + dj * dj > reach * reach) continue;
          uint8_t& z = zone[static_cast<size_t>(j) * w + i];
          if (solid[static_cast<size_t>(j) * w + i] == on) z = becomes;
        }
    };
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const uint8_t here = solid[static_cast<size_t>(j) * w + i];
        bool boundary = false;
        for (int dj = -1; dj <= 1 && !boundary; ++dj)
          for (int di = -1; di <= 1 && !boundary; ++di) {
            const int ni = i + di, nj = j + dj;
            boundary = ni >= 0 && nj >= 0 && ni < w && nj < h && solid[static_cast<size_t>(nj) * w + ni] != here;
          }
        if (!boundary) continue;
        if (here == 0) {
          paint(i, j, line + kTextMargin, 1, kEdge);
        } else {
          paint(i, j, kTextMargin, 0, kEdge);
        }
      }
  }

  // kDeep, kClear or kEdge at a picture position.
  uint8_t At(int x, int y) const {
    if (x < area.left || y < area.top || x > area.right || y > area.bottom) return kClear;
    return zone[static_cast<size_t>(y - area.top) * w + (x - area.left)];
  }
  const GRect& Area() const { return area; }

  static constexpr uint8_t kDeep = 1, kClear = 2, kEdge = 3;

 private:
  GRect area;
  int w = 0, h = 0;
  std::vector<uint8_t> zone;
};

// The pixels of the picture that a text's glyphs draw (strokes and outline).
std::vector<std::pair<int, int>> TextPixels(SkinCore& core, const std::vector<GSprite*>& glyphs) {
  std::vector<std::pair<int, int>> pixels;
  for (const GSprite* glyph : glyphs) {
    const GImage* image = core.GetBitmapStore()->GetImage(glyph->frame.ToInt());
    if (image == nullptr || image->GetPlane() == nullptr) continue;
    for (int j = 0; j < image->height; ++j)
      for (int i = 0; i < image->width; ++i)
        if (255 - image->GetPlane()[static_cast<size_t>(j) * image->width + i] >= 128)
          pixels.emplace_back(glyph->screenRect.left + i, glyph->screenRect.top + j);
  }
  return pixels;
}

// What is wrong with where the control's text stands: every picture of the
// dialog (backgrounds, panels, buttons, its own button too) holds it deep
// inside or leaves it clear, and it keeps the margin from the picture's
// edges. Empty when the text sits well, or when the control shows none.
std::string TextFrameFault(SkinCore& core, ShownDialog& dialog, GBaseControl* control) {
  const ShownDialog::Parts parts = dialog.PartsOf(control);
  dialog.Draw();  // places every sprite's screen rectangle
  const std::vector<std::pair<int, int>> ink = TextPixels(core, parts.glyphs);
  if (ink.empty()) return "";
  std::ostringstream fault;
  struct {
    int left, top, right, bottom;
  } inked{ink.front().first, ink.front().second, ink.front().first, ink.front().second};
  for (const auto& [x, y] : ink) {
    inked.left = std::min(inked.left, x);
    inked.top = std::min(inked.top, y);
    inked.right = std::max(inked.right, x);
    inked.bottom = std::max(inked.bottom, y);
  }
  const auto where = [&]() {
    std::ostringstream text;
    const auto* button = dynamic_cast<GStBmpFontButtonAnimator*>(control->GetAnimator());
    const GWideString shown = button != nullptr && button->GetCaption() != nullptr
                                  ? button->GetCaption()->GetText()
                                  : GetControlText(control);
    text << control->GetName().Narrow() << " \"" << shown.Narrow() << "\" drawn over x "
         << inked.left << ".." << inked.right << ", y " << inked.top << ".." << inked.bottom;
    return text.str();
  };
  if (inked.left < kTextMargin || inked.top < kTextMargin || inked.right >= kWidth - kTextMargin ||
      inked.bottom >= kHeight - kTextMargin)
    fault << where() << ": nearer than " << kTextMargin << " px to the picture's edge. ";
  for (GSprite* sprite : dialog.PictureSprites()) {
    const GImage* image = core.GetBitmapStore()->GetImage(sprite->frame.ToInt());
    // Neither the veil behind popups nor a floating bubble, which drifts
    // over anything, is a frame.
    if (image == nullptr || std::string(image->name) == "BGR_GRAY") continue;
    if (std::string(image->name).rfind("FLOATB", 0) == 0) continue;
    if (image->width >= kWidth && image->height >= kHeight) continue;  // a backdrop: the picture's edge counts
    // A button's body has no line apart from its edge: its caption keeps
    // the margin from the edge itself.
    const bool own = std::find(parts.pictures.begin(), parts.pictures.end(), sprite) != parts.pictures.end();
    const FrameZones zones(*sprite, *image, own ? 0 : kFrameLine);
    int deep = 0, clear = 0, edge = 0, edgeX = 0, edgeY = 0;
    for (const auto& [x, y] : ink) {
      const uint8_t zone = zones.At(x, y);
      deep += zone == FrameZones::kDeep ? 1 : 0;
      clear += zone == FrameZones::kClear ? 1 : 0;
      if (zone == FrameZones::kEdge && edge++ == 0) edgeX = x, edgeY = y;
    }
    if (deep == static_cast<int>(ink.size()) || clear == static_cast<int>(ink.size())) continue;
    const GRect& a = zones.Area();
    const int pad = kFrameLine + kTextMargin + 1;
    fault << where() << ": crosses the frame \"" << (image->name[0] != 0 ? image->name : "background")
          << "\" at x " << a.left + pad << ".."
          << a.right - pad << ", y " << a.top + pad << ".." << a.bottom - pad << " (";
    if (edge > 0)
      fault << edge << " pixels on its line or within " << kTextMargin << " px of it, the first at (" << edgeX
            << ", " << edgeY << ")";
    else
      fault << deep << " pixels inside it, " << clear << " outside";
    fault << "). ";
  }
  return fault.str();
}

// The texts that the game puts into controls in place of what the dialog
// says, each shown in turn by the frame check: the keys' dictionary texts,
// `%d` filled with the score that earns the screensaver, and after each the
// tail (the widest name a player can take, a count of players).
struct GameText {
  const char* control;
  std::vector<const char*> keys;
  const char* tail;
};
const GameText kGameTexts[] = {
    {"lblHTPText", {"HTPText1", "HTPText2", "HTPText3", "HTPText4"}, ""},
    {"Baner1", {"lblBanner11", "lblBanner21"}, ""},
    {"Baner2", {"lblBanner12", "lblBanner22", "lblBannerCompleted"}, ""},
    {"lblScreenSaverNote", {"optScreenSaverNote"}, ""},
    {"lblProfName", {"lblHello"}, "WWWWWWWWWW !"},
    {"lblOnline", {"lblOnline"}, "12345"},
};

// The score in levels.xml that earns the screensaver.
int ScreenSaverScore() {
  GXmlDataset levels;
  if (levels.Load((GameDir() / "800x600/Game/levels.xml").string().c_str(), 219) == 0) return 0;
  GDataset* root = levels.Child("Levels");
  GDataset* score = root != nullptr ? root->Child("OpenScreenSaverScore") : nullptr;
  return score != nullptr ? score->GetAttributeInt("Value", 0) : 0;
}

// The texts to try in the control: those the game puts there, or the one
// the dialog gives it.
std::vector<GWideString> TextsFor(SkinCore& core, GBaseControl* control) {
  for (const GameText& game : kGameTexts) {
    if (!(control->GetName() == game.control)) continue;
    std::vector<GWideString> texts;
    for (const char* key : game.keys) {
      std::string text = core.GetDictionary()->Lookup(key).Narrow();
      for (size_t at; (at = text.find("%d")) != std::string::npos;)
        text.replace(at, 2, std::to_string(ScreenSaverScore()));
      texts.emplace_back((text + game.tail).c_str());
    }
    return texts;
  }
  return {};
}

TEST_P(DialogTextsTest, EveryTextSitsInsideItsFrameOrClearOfIt) {
  SkinCore core(GetParam());
  int texts = 0;
  ForEachControl(core, GetParam(), [&](ShownDialog& dialog, GBaseControl* control) {
    if (control->GetName() == "pbIndicator") return;
    std::vector<GWideString> shown = TextsFor(core, control);
    if (shown.empty()) shown.push_back(GetControlText(control));
    for (const GWideString& text : shown) {
      if (!(text == GetControlText(control))) SetControlText(control, text);
      if (dialog.PartsOf(control).glyphs.empty()) continue;
      ++texts;
      const std::string fault = TextFrameFault(core, dialog, control);
      EXPECT_TRUE(fault.empty()) << fault;
    }
  });
  EXPECT_GT(texts, 60) << "the dialogs show texts";
}

// The check itself: the popups' texts fit, and the same text made too wide
// for its popup, on one line or two, is caught.
TEST_P(DialogTextsTest, TheFrameCheckCatchesATextTooWideForItsPopup) {
  SkinCore core(GetParam());
  const struct {
    const char* text;
    bool fits;
  } cases[] = {
      {"Too bad.", true},
      {"Too bad.\\nTry again!", true},
      {"The bubbles reached the very bottom now.", false},
      {"Oh!\\nTHE BUBBLES HAVE REACHED THE BOTTOM!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ShownDialog dialog(core, "level_failed.xml");
    ASSERT_EQ(dialog.opened, 1);
    GBaseControl* note = Named(dialog.Data(), "lblNote");
    ASSERT_NE(note, nullptr);
    SetControlText(note, c.text);
    const std::string fault = TextFrameFault(core, dialog, note);
    if (c.fits) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find("crosses the frame"), std::string::npos) << fault;
    }
  }
}

// The game screens' gun: the bubble being aimed sits in the ring of the gun's
// picture, the next one in its socket, and both stay inside the field's
// frame, clear of its border.
TEST_P(DialogTextsTest, TheGunHoldsItsBubblesInsideTheFieldFrame) {
  SkinCore core(GetParam());
  const struct {
    const char* dialog;
    const char* field;
    const char* frame;
    bool gun;
  } screens[] = {
      {"main_form_solo.xml", "field1.xml", "FieldFrame", true},
      {"main_form_duel.xml", "field1m.xml", "FieldFrame", true},
      {"main_form_duel.xml", "field2.xml", "BG_online", false},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::string(screen.dialog) + " " + screen.field);
    GGameConfig config;
    config.SetDefaultConstants(core.GetBitmapStore());
    config.LoadConstants((std::string("800x600/Game/") + screen.field).c_str());
    const GFieldConstants& c = config.Constants();
    const double x = c.gunX.ToInt(), aimed = c.gunY.ToInt(), next = aimed + c.cellHeight.ToInt();
    const double radius = c.ballRadius.ToInt();
    ShownDialog dialog(core, screen.dialog);
    ASSERT_EQ(dialog.opened, 1);
    GBaseControl* frame = Named(dialog.Data(), screen.frame);
    ASSERT_NE(frame, nullptr);
    const GRect well = frame->GetAnimator()->GetBounds();
    constexpr int kBorder = 6;
    EXPECT_LE(next + radius, well.bottom - kBorder) << "the next bubble stands on the frame's border";
    EXPECT_GE(x - radius, well.left + kBorder);
    if (!screen.gun) continue;
    GBaseControl* gun = Named(dialog.Data(), "Gun");
    ASSERT_NE(gun, nullptr);
    const GRect picture = gun->GetAnimator()->GetBounds();
    EXPECT_NEAR(picture.left + 45, x, 1) << "the ring is not under the bubble being aimed";
    EXPECT_NEAR(picture.top + 24, aimed, 1) << "the ring is not under the bubble being aimed";
    EXPECT_NEAR(picture.top + 64, next, 1) << "the socket is not under the next bubble";
    EXPECT_LE(picture.bottom, well.bottom - kBorder) << "the gun stands on the frame's border";
  }
}

// The shots gauge of the game screens: its cells stand in the middle of
// their frame.
TEST_P(DialogTextsTest, TheShotsGaugeIsCentredInItsFrame) {
  SkinCore core(GetParam());
  for (const char* file : {"main_form_solo.xml", "main_form_duel.xml"}) {
    SCOPED_TRACE(file);
    ShownDialog dialog(core, file);
    ASSERT_EQ(dialog.opened, 1);
    GBaseControl* gauge = Named(dialog.Data(), "pbIndicator");
    GBaseControl* frame = Named(dialog.Data(), "GaugeFrame");
    ASSERT_NE(gauge, nullptr);
    ASSERT_NE(frame, nullptr);
    // Eight cells, the most a level gives, three of them filled.
    SetControlText(gauge, "aaa00000");
    const ShownDialog::Parts parts = dialog.PartsOf(gauge);
    ASSERT_EQ(parts.glyphs.size() + parts.pictures.size(), 8u);
    dialog.Draw();
    GRect cells = (parts.glyphs.empty() ? parts.pictures : parts.glyphs).front()->screenRect;
    for (const auto* list : {&parts.glyphs, &parts.pictures})
      for (GSprite* cell : *list) {
        cells.left = std::min(cells.left, cell->screenRect.left);
        cells.top = std::min(cells.top, cell->screenRect.top);
        cells.right = std::max(cells.right, cell->screenRect.right);
        cells.bottom = std::max(cells.bottom, cell->screenRect.bottom);
      }
    const GRect box = frame->GetAnimator()->GetBounds();
    EXPECT_NEAR((cells.left + cells.right) / 2.0, (box.left + box.right) / 2.0, 1);
    EXPECT_NEAR((cells.top + cells.bottom) / 2.0, (box.top + box.bottom) / 2.0, 1);
    EXPECT_GE(cells.left, box.left);
    EXPECT_LE(cells.right, box.right);
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, DialogTextsTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) { return "Skin" + std::to_string(info.param); });

}  // namespace
