#pragma once
// The faces a message box draws its text with: an installed sans-serif face
// (DejaVu Sans, as the game's own texts, where fontconfig finds it) and,
// for each letter that face lacks, an installed face that has it, found
// through fontconfig as the game's texts find theirs (a pictograph in
// DejaVu Sans, a Chinese letter in Debian's Droid fallback face). One
// object per box, on the thread that shows the box: FreeType's faces are
// not shared between threads.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>

typedef struct _FcConfig FcConfig;  // as fontconfig declares it

namespace host {

class BoxFaces {
 public:
  // Opens the main face at `pixels` pixels per em.
  explicit BoxFaces(int pixels);
  ~BoxFaces();
  BoxFaces(const BoxFaces&) = delete;
  BoxFaces& operator=(const BoxFaces&) = delete;

  // The main face; null when no scalable face is installed (nothing can be
  // drawn then).
  FT_Face Main() const { return main_; }

  // A face of the same size that has `letter`: the main face when it has
  // it, else the first installed face in fontconfig's order of preference
  // for a sans-serif text holding it; null when no installed face has it.
  // Each letter is looked up once.
  FT_Face FaceFor(char32_t letter);

 private:
  FT_Face Find(char32_t letter);
  FT_Face Open(const std::string& file, int index);

  int pixels_;
  FT_Library library_ = nullptr;
  // A configuration of the box's own: the program's, which the game's
  // texts use on the main thread, is neither shared with another thread
  // nor left behind at the end.
  FcConfig* config_ = nullptr;
  FT_Face main_ = nullptr;
  std::map<std::string, FT_Face> faces_;  // by file and face index; null: not scalable
  std::map<char32_t, FT_Face> chosen_;    // null: no face has it
};

}  // namespace host
