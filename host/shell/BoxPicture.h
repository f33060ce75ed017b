#pragma once
// The picture of a message box: the icon the program asks for, its text
// broken into lines that fit, and its one button, laid out for a screen
// and drawn in pixels of its own (BoxText draws the letters). The window
// that shows it is XMessageBox's.

#include <string>
#include <vector>

#include "host/shell/BoxText.h"

namespace host {

enum BoxIcon { biNone, biInformation, biWarning, biError };

// How the button looks: under the pointer, held down.
struct BoxButtonState {
  bool hot = false;
  bool pressed = false;
};

class BoxPicture {
 public:
  // Lays `text` (UTF-8) out beside `icon` above a button captioned
  // `button`, the whole at most `screenWidth` x `screenHeight` where the
  // text lets it: lines are at most 460 pixels wide, wider only when the
  // box would not fit the screen's height otherwise. A text taller than
  // the screen even then is cut at the screen's foot.
  BoxPicture(BoxText& text, const std::string& message, BoxIcon icon, const std::string& button,
             int screenWidth, int screenHeight);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The lines the text was broken into.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Whether the point (x, y) of the box is on its button.
  bool OnButton(int x, int y) const;

  // The box drawn with its button in `state`.
  BoxPixels Draw(BoxButtonState state) const;

 private:
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // Breaks the text into lines `textWidth` wide and places them.
  void LayOut(int textWidth);
  // Places the lines, the icon and the button, and sizes the box.
  void Place();
  void DrawIcon(BoxPixels& pixels) const;
  void DrawButton(BoxPixels& pixels, BoxButtonState state) const;

  BoxText& text_;
  std::string message_;
  BoxIcon icon_;
  std::string button_;
  std::vector<std::string> lines_;
  int width_ = 0;
  int height_ = 0;
  int textX_ = 0;
  int textY_ = 0;
  Rect buttonRect_;
};

}  // namespace host
