#pragma once
// A scene of sprites, scripted as text and drawn through a sprite layer into
// an off-screen back buffer: what the render_scene tool shows, and what its
// fuzz target feeds with arbitrary scripts.
//
// One command per line; '#' starts a comment; words are separated by blanks.
// Colours are six hex digits RRGGBB; positions may have a fraction (20.5).
//
//   screen W H                       size of the back buffer (before the first frame)
//   fill RRGGBB                      fill every redrawn area with this colour
//   image NAME TYPE W H SHAPE C1 C2 [plane=PLANE] [key=RRGGBB]
//                                    an image made procedurally in a dynamic slot
//   table NAME C1 C2                 a 256-entry colour table ramping from C1 to C2
//   sprite NAME IMAGE X Y [OPTION...] a visible sprite on top of the others
//   set NAME OPTION...               changes a sprite
//   remove NAME                      takes a sprite out of the layer
//   frame                            one render pass
//   redraw                           a full redraw: every sprite counts as changed
//
// SHAPE gives each pixel an intensity t from 0 to 255, and its colour runs
// from C1 (t = 0) to C2 (t = 255): flat, hgrad, vgrad, radial, checkerN or
// ringsN (N pixels a square or band). 24-bit types store the colour,
// colour-table types (10, 12) store t, indexed types (16-21) store t as the
// index into a palette ramping from C1 to C2. PLANE (0 opaque, 255
// transparent) is opaque, disc, glow, hramp or ring; types that read a plane
// get one (opaque unless given). OPTIONs are key=value: image=NAME, x=, y=,
// mode=, align=, mirror=, alpha=, sub=0|1, visible=0|1, table=NAME.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GBitmapStore;
class GDibSurface;
class GDirtyRectList;
class GSprite;
class GSpriteLayer;
class GSpriteList;

namespace scene {

// Limits that keep any script small enough to draw at once.
constexpr int kMaxScreen = 2048;
constexpr int kMaxImageSide = 512;
constexpr int kMaxImages = 256;
constexpr int kMaxSprites = 512;
constexpr int kMaxCoordinate = 16000;
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

// FNV-1a over bytes, 64 bits: the checksum of a picture's RGB rows.
inline uint64_t Fnv1a(const uint8_t* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

class SceneScript {
 public:
  SceneScript();
  ~SceneScript();
  SceneScript(const SceneScript&) = delete;
  SceneScript& operator=(const SceneScript&) = delete;

  // Draws with the images of a packed store, which the script then owns:
  // its named images are used by name, and "image" lines add more in its
  // dynamic slots. False (and the store is not taken) when none is given or
  // the first frame was already drawn.
  bool UsePackedStore(GBitmapStore* packed);

  // Runs every line; false on the first line it cannot run, with `error`
  // naming the line and the reason.
  bool Run(const std::string& text, std::string& error);

  // The back buffer as RGB rows, top first (made at the first frame; a
  // script without frames shows nothing).
  std::vector<uint8_t> Rgb() const;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  using Words = std::vector<std::string>;
  bool RunLine(std::string line, std::string& error);
  bool Screen(const Words& w, std::string& error);
  bool Fill(const Words& w, std::string& error);
  bool Image(const Words& w, std::string& error);
  int MakeImage(int type, int w, int h, const std::string& shape, uint32_t c1, uint32_t c2,
                const std::string& planeName, uint32_t key);
  bool Table(const Words& w, std::string& error);
  bool Sprite(const Words& w, std::string& error);
  bool Set(const Words& w, std::string& error);
  bool Remove(const Words& w, std::string& error);
  GSprite* Find(const std::string& name) const;
  bool Apply(GSprite& s, const Words& options, std::string& error);
  bool Frame(bool full, std::string& error);
  bool Start();

  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  uint32_t fillColour_ = 0;
  bool fillOn_ = false;
  GBitmapStore* store_;
  GDibSurface* surface_ = nullptr;
  GSpriteList* spriteList_ = nullptr;
  GDirtyRectList* dirtyList_ = nullptr;
  GSpriteLayer* layer_ = nullptr;
  std::map<std::string, int> images_;
  std::map<std::string, std::unique_ptr<uint32_t[]>> tables_;
  std::map<std::string, std::unique_ptr<GSprite>> sprites_;
  std::vector<GSprite*> order_;  // drawing order
};

}  // namespace scene
