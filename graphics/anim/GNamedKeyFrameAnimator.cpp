/*
 * Builds a table of frames and a table of key frames from a dataset tree, and writes one channel
 * of a run of frames along a straight line. The loader walks the "Frame" elements once, appending
 * to both tables as it goes and setting aside the label of each move. Those labels become
 * key-frame indexes only after the walk, because a move may name a key frame further down. The
 * name parsers share one table lookup, and the channel and type numbers they give are what the
 * interpolation accepts.
 */
#include "graphics/anim/GNamedKeyFrameAnimator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/data/GDataset.h"

namespace {

struct Name {
  const char* text;
  int value;
};

// There is no entry for kfaNone: it is what the lookup falls back to.
constexpr Name kActionNames[] = {{"MoveToKeyFrame", kfaMoveToKeyFrame},
                                 {"SetSpeed", kfaSetSpeed},
                                 {"Wait", kfaWait},
                                 {"Stop", kfaStop},
                                 {"SetMirror", kfaSetMirror}};
constexpr Name kChannelNames[] = {{"Bitmap", kacBitmap}, {"Alpha", kacAlpha}, {"X", kacX}, {"Y", kacY}};
constexpr Name kInterpolationNames[] = {{"Linear", kitLinear}};
// The description's own action names.
constexpr Name kDatasetActionNames[] = {{"acMoveToKeyFrame", kfaMoveToKeyFrame},
                                        {"acSetSpeed", kfaSetSpeed},
                                        {"acWait", kfaWait},
                                        {"acStop", kfaStop},
                                        {"acSetMirror", kfaSetMirror},
                                        {"acNone", kfaNone}};

// A move whose target label is looked up once every key frame is known.
struct MoveTarget {
  GKeyFrame name;  // the label, cut as labels are
  int keyFrame;
};

// The match is exact and case-sensitive, so "wait" gives the fallback.
template <size_t N>
int Lookup(const Name (&names)[N], const char* text, int otherwise) {
  // strcmp must not be given a null pointer.
  if (text == nullptr) return otherwise;
  for (const Name& name : names)
    if (std::strcmp(name.text, text) == 0) return name.value;
  return otherwise;
}

// Keeps the low 32 bits, so 2147483648 becomes -2147483648. Going through the unsigned type avoids
// overflowing signed arithmetic.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Bitmap and alpha take the whole part cut to their width, so an alpha of 300 is stored as 44. X
// and Y keep the fraction.
void WriteChannel(GAnimFrame& frame, int channel, GFixed value) {
  switch (channel) {
    case kacBitmap:
      frame.bitmap = static_cast<int16_t>(value.ToInt());
      break;
    case kacAlpha:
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

// Reads one "Frame" element into `frame`, whose values are the defaults.
void ReadFrame(const GDataset& element, GAnimFrame& frame) {
  frame.alpha = static_cast<uint8_t>(element.GetAttributeInt("Alpha", frame.alpha));
  frame.bitmap = static_cast<int16_t>(element.GetAttributeInt("Bitmap", frame.bitmap));
  frame.x = GFixed::FromInt(element.GetAttributeInt("X", frame.x.ToInt()));
  frame.y = GFixed::FromInt(element.GetAttributeInt("Y", frame.y.ToInt()));
}

// Each move takes the first key frame with its target's label.
void ResolveTargets(GArray<GKeyFrame>& keyFrames, const std::vector<MoveTarget>& targets) {
  for (const MoveTarget& target : targets) {
    if (target.keyFrame >= keyFrames.Count()) continue;
    // param1 has 16 bits, so a key frame past index 32767 can't be a target.
    for (int k = 0; k < keyFrames.Count() && k <= INT16_MAX; ++k) {
      if (keyFrames.At(k)->LabelIs(target.name.label)) {
        keyFrames.At(target.keyFrame)->param1 = static_cast<int16_t>(k);
        break;
      }
    }
  }
}

}  // namespace

int GNamedKeyFrameAnimator::LoadFromDataset(GDataset* node) {
  if (node == nullptr) return 0;
  // A null node has returned by now and leaves the tables alone; a node without "Frames" still
  // gets the reset.
  ResetTables();
  GDataset* list = node->Child("Frames");
  if (list == nullptr) return 0;
  SetBaseBitmap(static_cast<int16_t>(list->GetAttributeInt("BaseBitmap", 0)));
  SetSpeed(list->GetAttributeInt("Speed", 1));

  // Declared outside the loop so that each element starts from the values of the one before.
  GAnimFrame frame;
  GKeyFrame keyFrame;
  std::vector<MoveTarget> targets;
  for (GDataset* element = list->Child("Frame"); element != nullptr;
       element = list->NextChild(element, "Frame")) {
    const GWideString label = element->GetAttributeString("KeyFrame", "");
    const bool isKey = label.Length() > 0;
    ReadFrame(*element, frame);
    // The count before the append is the index this key frame is about to get. An index that
    // doesn't fit 16 bits is left as -1.
    frame.key = isKey && keyFrames.Count() <= INT16_MAX ? static_cast<int16_t>(keyFrames.Count()) : -1;
    frames.Append(frame);
    if (!isKey) continue;

    keyFrame.frame = static_cast<int16_t>(frames.Count() - 1);
    // These names carry the "ac" prefix: a plain "Wait" here gives kfaNone.
    keyFrame.action = static_cast<uint8_t>(
        Lookup(kDatasetActionNames, element->GetAttributeString("Action", "").Narrow(), kfaNone));
    keyFrame.channelMask = static_cast<uint8_t>(element->GetAttributeInt("Mask", kfcAll));
    keyFrame.SetLabel(label.Narrow());
    if (keyFrame.action == kfaMoveToKeyFrame) {
      keyFrame.param1 = -1;
      // The key frame isn't appended yet, so the present count is its index to be.
      MoveTarget target{GKeyFrame(), keyFrames.Count()};
      target.name.SetLabel(element->GetAttributeString("Param1", "").Narrow());
      targets.push_back(target);
    } else {
      keyFrame.param1 = static_cast<int16_t>(element->GetAttributeInt("Param1", 0));
    }
    keyFrame.param2 = static_cast<int16_t>(element->GetAttributeInt("Param2", 0));
    keyFrame.rotate = static_cast<int16_t>(element->GetAttributeInt("Rotate", 0));
    keyFrame.scale = static_cast<int16_t>(element->GetAttributeInt("Scale", 0));
    keyFrames.Append(keyFrame);
  }
  // Must follow the loop: a move on the first frame may name a label on the fifth.
  ResolveTargets(keyFrames, targets);
  return 1;
}

int GNamedKeyFrameAnimator::InterpolateLinear(int fromFrame, int toFrame, int fromValue, int toValue,
                                              int channel) {
  // Relies on the channel numbers being contiguous from kacBitmap to kacY; kacNone is turned away
  // here.
  if (channel < kacBitmap || channel > kacY) return 1;
  // Only the frames are swapped, not the values: from 8 to 4 with values 0 to 40 gives frame 4 the
  // 0 and frame 8 the 40.
  if (toFrame < fromFrame) std::swap(fromFrame, toFrame);
  const GFixed start = GFixed::FromInt(fromValue);
  // A run of a single frame would divide by zero, so its step is 0, and the final write then gives
  // that frame toValue.
  const GFixed step = toFrame == fromFrame ? GFixed::FromRaw(0)
                                           : GFixed::Div(GFixed::FromInt(Wrap(int64_t{toValue} - fromValue)),
                                                         GFixed::FromInt(Wrap(int64_t{toFrame} - fromFrame)));
  // The value at a frame is the start plus one step per frame before it,
  // wrapping as the running sum does.
  const int first = std::max(fromFrame, 0);
  const int last = std::min(toFrame, frames.Count() - 1);
  for (int f = first; f <= last; ++f) {
    // Counted from the unclipped start, so a run from frame -2 gives frame 0 the start plus two
    // steps and the slope is the same as without clipping.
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
  // The 0 here sets a refused type apart from a refused channel, which still gives 1.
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
