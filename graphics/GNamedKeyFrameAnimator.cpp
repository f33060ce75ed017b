/*
 * Translates the names of actions, channels and interpolation types into their codes, and writes
 * linearly interpolated values into one channel of a run of frames. The three parsers share one
 * table lookup, which falls back to a none code. Interpolate picks the method by type;
 * InterpolateLinear computes the values in fixed point and leaves it to WriteChannel to convert
 * them to the type of the field.
 */
#include "graphics/GNamedKeyFrameAnimator.h"

#include <algorithm>
#include <cstring>

namespace {

struct Name {
  const char* text;
  int value;
};

constexpr Name kActionNames[] = {{"MoveToKeyFrame", kfaMoveToKeyFrame},
                                 {"SetSpeed", kfaSetSpeed},
                                 {"Wait", kfaWait},
                                 {"Stop", kfaStop},
                                 {"SetMirror", kfaSetMirror}};
constexpr Name kChannelNames[] = {{"Bitmap", kacBitmap}, {"Alpha", kacAlpha}, {"X", kacX}, {"Y", kacY}};
constexpr Name kInterpolationNames[] = {{"Linear", kitLinear}};

// The match is exact and case-sensitive: "linear" gives `otherwise`, as null does.
template <size_t N>
int Lookup(const Name (&names)[N], const char* text, int otherwise) {
  if (text == nullptr) return otherwise;
  for (const Name& name : names)
    if (std::strcmp(name.text, text) == 0) return name.value;
  return otherwise;
}

// Keeps the low 32 bits, so results computed in 64 bits wrap without signed overflow: 2147483648
// becomes -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

void WriteChannel(GAnimFrame& frame, int channel, GFixed value) {
  switch (channel) {
    case kacBitmap:
      frame.bitmap = static_cast<int16_t>(value.ToInt());
      break;
    case kacAlpha:
      // Just the low 8 bits are stored, so 256 would become 0.
      frame.alpha = static_cast<uint8_t>(value.ToInt());
      break;
    case kacX:
      frame.x = value;
      break;
    case kacY:
      frame.y = value;
      break;
  }
}

}  // namespace

int GNamedKeyFrameAnimator::InterpolateLinear(int fromFrame, int toFrame, int fromValue, int toValue,
                                              int channel) {
  if (channel < kacBitmap || channel > kacY) return 1;
  if (toFrame < fromFrame) std::swap(fromFrame, toFrame);
  const GFixed start = GFixed::FromInt(fromValue);
  // Equal frames get a zero step, which avoids dividing by zero; the final write then gives that
  // frame toValue.
  const GFixed step = toFrame == fromFrame ? GFixed::FromRaw(0)
                                           : GFixed::Div(GFixed::FromInt(Wrap(int64_t{toValue} - fromValue)),
                                                         GFixed::FromInt(Wrap(int64_t{toFrame} - fromFrame)));
  // The value at a frame is the start plus one step per frame before it,
  // wrapping as the running sum does.
  const int first = std::max(fromFrame, 0);
  const int last = std::min(toFrame, frames.Count() - 1);
  for (int f = first; f <= last; ++f) {
    // Steps count from the unclamped fromFrame, so a run that begins before frame 0 keeps its
    // slope: going from 0 at frame -2 to 10 at frame 3, the step is 2 and frame 0 gets 4.
    const int64_t steps = int64_t{f} - fromFrame;
    WriteChannel(*frames.At(f), channel, GFixed::FromRaw(Wrap(start.raw + step.raw * steps)));
  }
  // The end lands exactly, whatever the rounding of the steps.
  if (toFrame >= 0 && toFrame < frames.Count())
    WriteChannel(*frames.At(toFrame), channel, GFixed::FromInt(toValue));
  return 1;
}

int GNamedKeyFrameAnimator::Interpolate(int type, int fromFrame, int toFrame, int fromValue, int toValue,
                                        int channel) {
  if (type != kitLinear) return 0;
  return InterpolateLinear(fromFrame, toFrame, fromValue, toValue, channel);
}

int GNamedKeyFrameAnimator::ParseActionName(const char* text) { return Lookup(kActionNames, text, kfaNone); }

int GNamedKeyFrameAnimator::ParseChannelName(const char* text) {
  return Lookup(kChannelNames, text, kacNone);
}

int GNamedKeyFrameAnimator::ParseInterpolationType(const char* text) {
  return Lookup(kInterpolationNames, text, kitNone);
}
