#include "host/shell/BoxPicture.h"

#include <algorithm>
#include <cmath>

#include "host/shell/BoxTextWrap.h"

namespace host {

namespace {

constexpr int kMargin = 20;  // around the text and the icon
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;     // between the icon and the text
constexpr int kTextWidth = 460;  // the longest line, where the screen has room
constexpr int kMinTextWidth = 120;
constexpr int kMinWidth = 260;
constexpr int kScreenRoom = 16;  // left free at the screen's edges
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonPad = 24;  // beside the button's caption
constexpr int kBandPad = 12;    // above and below the button

constexpr uint32_t kFace = 0xFFFFFF;
constexpr uint32_t kBand = 0xF2F2F2;
constexpr uint32_t kBandLine = 0xDADADA;
constexpr uint32_t kInk = 0x1E1E1E;
constexpr uint32_t kButtonFill = 0xFAFAFA;
constexpr uint32_t kButtonHot = 0xE6F0FB;
constexpr uint32_t kButtonPressed = 0xC8DCF5;
constexpr uint32_t kButtonEdge = 0x3584E4;  // blue: the default button, which Enter presses

constexpr uint32_t kNothing = 0xFF000000;  // a point of the icon's square outside its shape

struct Point {
  double x, y;
};

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The distance from `p` to the segment from `a` to `b`.
double ToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// Whether `p` lies inside the triangle a, b, c (clockwise on the screen).
bool InTriangle(Point p, Point a, Point b, Point c) {
  const auto side = [](Point p, Point a, Point b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  return side(p, a, b) >= 0 && side(p, b, c) >= 0 && side(p, c, a) >= 0;
}

// The colour of the icon at the point `p` of its 32-pixel square.
uint32_t IconColour(BoxIcon icon, Point p) {
  const Point centre{16, 16};
  switch (icon) {
    case biError:  // a white cross on a red disc
      if (Distance(p, centre) > 15) return kNothing;
      return ToSegment(p, {10.5, 10.5}, {21.5, 21.5}) < 2.1 || ToSegment(p, {21.5, 10.5}, {10.5, 21.5}) < 2.1
                 ? 0xFFFFFF
                 : 0xE01B24;
    case biWarning:  // a dark exclamation mark on a yellow triangle
      if (!InTriangle(p, {16, 1.5}, {31, 29.5}, {1, 29.5})) return kNothing;
      return ToSegment(p, {16, 11}, {16, 20}) < 1.8 || Distance(p, {16, 25}) < 2.0 ? 0x3D3846 : 0xF6C915;
    case biInformation:  // a white "i" on a blue disc
      if (Distance(p, centre) > 15) return kNothing;
      return ToSegment(p, {16, 14.5}, {16, 23.5}) < 2.0 || Distance(p, {16, 9.5}) < 2.2 ? 0xFFFFFF : 0x3584E4;
    case biNone:
      break;
  }
  return kNothing;
}

// Where the text's lines start: right of the icon, if any.
int TextLeft(BoxIcon icon) { return kMargin + (icon != biNone ? kIconSize + kIconGap : 0); }

// Removes the carriage returns of line ends written "\r\n".
std::string WithoutReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

BoxPicture::BoxPicture(BoxText& text, const std::string& message, BoxIcon icon, const std::string& button,
                       int screenWidth, int screenHeight)
    : text_(text), message_(WithoutReturns(message)), icon_(icon), button_(button) {
  const int room = std::max(kMinWidth, screenWidth - 2 * kScreenRoom);
  const int widest = std::max(kMinTextWidth, room - TextLeft(icon) - kMargin);
  LayOut(std::min(kTextWidth, widest));
  const int tallest = std::max(1, screenHeight - 2 * kScreenRoom);
  if (height_ > tallest && widest > kTextWidth) LayOut(widest);
  // What the screen cannot hold goes, the last line kept saying so.
  while (height_ > tallest && lines_.size() > 1) {
    lines_.pop_back();
    lines_.back() += "…";
    Place();
  }
}

void BoxPicture::LayOut(int textWidth) {
  lines_ =
      SplitLines(WrapBoxText(message_, static_cast<size_t>(textWidth),
                             [this](const std::string& cluster) { return text_.ClusterWidth(cluster); }));
  Place();
}

void BoxPicture::Place() {
  int widest = 0;
  for (const std::string& line : lines_) widest = std::max(widest, text_.Width(line));
  const int textHeight = static_cast<int>(lines_.size()) * text_.LineHeight();
  const int iconHeight = icon_ != biNone ? kIconSize : 0;
  textX_ = TextLeft(icon_);
  textY_ = kMargin + std::max(0, (iconHeight - textHeight) / 2);
  const int band = kMargin + std::max(textHeight, iconHeight) + kMargin;
  const int buttonWidth = std::max(kButtonMinWidth, text_.Width(button_) + 2 * kButtonPad);
  width_ = std::max({kMinWidth, textX_ + widest + kMargin, buttonWidth + 2 * kMargin});
  height_ = band + kBandPad + kButtonHeight + kBandPad;
  buttonRect_ = {width_ - kMargin - buttonWidth, band + kBandPad, buttonWidth, kButtonHeight};
}

bool BoxPicture::OnButton(int x, int y) const {
  return x >= buttonRect_.x && x < buttonRect_.x + buttonRect_.w && y >= buttonRect_.y &&
         y < buttonRect_.y + buttonRect_.h;
}

BoxPixels BoxPicture::Draw(BoxButtonState state) const {
  BoxPixels pixels(width_, height_);
  const int band = buttonRect_.y - kBandPad;
  pixels.Fill(0, 0, width_, band, kFace);
  pixels.Fill(0, band, width_, height_ - band, kBand);
  pixels.Fill(0, band, width_, 1, kBandLine);
  DrawIcon(pixels);
  const int ascent = text_.Ascent();
  for (size_t i = 0; i < lines_.size(); ++i)
    text_.Draw(pixels, textX_, textY_ + static_cast<int>(i) * text_.LineHeight() + ascent, lines_[i], kInk);
  DrawButton(pixels, state);
  return pixels;
}

// Each pixel takes the mean colour of the 4x4 points spread over it that
// lie in the icon, over as much of the pixel as they are of the points.
void BoxPicture::DrawIcon(BoxPixels& pixels) const {
  if (icon_ == biNone) return;
  constexpr int kSamples = 4;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      unsigned sums[3] = {0, 0, 0};
      unsigned inside = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const uint32_t colour = IconColour(icon_, {x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples});
          if (colour == kNothing) continue;
          ++inside;
          for (int c = 0; c < 3; ++c) sums[c] += (colour >> (8 * c)) & 0xFF;
        }
      if (inside == 0) continue;
      uint32_t mean = 0;
      for (int c = 0; c < 3; ++c) mean |= ((sums[c] + inside / 2) / inside) << (8 * c);
      pixels.Blend(kMargin + x, kMargin + y, mean, inside * 255 / (kSamples * kSamples));
    }
}

void BoxPicture::DrawButton(BoxPixels& pixels, BoxButtonState state) const {
  const Rect& r = buttonRect_;
  const bool down = state.pressed && state.hot;
  pixels.Fill(r.x, r.y, r.w, r.h, kButtonEdge);
  pixels.Fill(r.x + 1, r.y + 1, r.w - 2, r.h - 2,
              down        ? kButtonPressed
              : state.hot ? kButtonHot
                          : kButtonFill);
  // The corners rounded by a pixel.
  for (const int x : {r.x, r.x + r.w - 1})
    for (const int y : {r.y, r.y + r.h - 1}) pixels.Blend(x, y, kBand, 160);
  const int offset = down ? 1 : 0;
  const int captionX = r.x + (r.w - text_.Width(button_)) / 2 + offset;
  const int baseline = r.y + (r.h - text_.LineHeight()) / 2 + text_.Ascent() + offset;
  text_.Draw(pixels, captionX, baseline, button_, kInk);
}

}  // namespace host
