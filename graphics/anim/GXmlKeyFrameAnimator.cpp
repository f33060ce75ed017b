/*
 * Fills the inherited frame and key-frame tables from a configuration object, in one of two forms.
 * The key-frame form makes blank frames, then reads labelled key frames, then runs interpolations
 * between pairs of labels, and needs that order because each step looks up what the one before
 * stored. The list form takes each frame's values from parallel arrays and makes no key frames. In
 * the key-frame form a bad entry is logged and skipped while the load goes on.
 */
#include "graphics/anim/GXmlKeyFrameAnimator.h"

#include <algorithm>

#include "graphics/store/GBitmapStore.h"
#include "platform/log/GHtmlLog.h"

namespace {

constexpr const char* kLogName = "animator_log.html";
// The most frames the file form can hold, and so the most a load makes.
constexpr int32_t kMaxFrames = 65535;

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// Lets a list be shorter than the frame list: the missing values read as 0.
int32_t ListValue(const GArray<int32_t>& list, int i) { return i < list.Count() ? *list.At(i) : 0; }

}  // namespace

int GXmlKeyFrameAnimator::LoadFromCfg(GCfgObjectCursor cursor, GBitmapStore* store) {
  ResetTables();
  const GCfgTree* object = cursor.Current();
  if (object == nullptr) return 0;
  GHtmlLog log(kLogName);

  // The blank frames must exist before the key frames are read, since each key frame marks its own
  // frame.
  const int32_t total = std::clamp(object->GetI("TotalFrames", 0), 0, kMaxFrames);
  for (int32_t i = 0; i < total; ++i) frames.Append(GAnimFrame());
  if (object->FindObjects("KeyFrame").Begin().Current() == nullptr) {
    log.Error("No key frames found!");
    return 0;
  }
  ReadKeyFrames(*object, log);
  // Counts accepted key frames, not entries: three entries of which two lack a label still fail.
  if (keyFrames.Count() < 2) {
    log.Error("Animation must have at least two key frames!");
    ResetTables();
    return 0;
  }
  const GCfgObjectRef runs = object->FindObjects("Interpolation");
  // Runs are applied in file order, so where two cover the same frames on one channel the later
  // one wins.
  for (GCfgObjectCursor run = runs.Begin(); run.Current() != nullptr; run.Next())
    ReadInterpolation(*run.Current(), store, log);
  return 1;
}

void GXmlKeyFrameAnimator::ReadKeyFrames(const GCfgTree& object, GHtmlLog& log) {
  const GCfgObjectRef list = object.FindObjects("KeyFrame");
  for (GCfgObjectCursor at = list.Begin(); at.Current() != nullptr; at.Next()) {
    const GCfgTree& entry = *at.Current();
    // The default of -1 makes a missing OnFrame fail the same test as a negative one.
    const int32_t onFrame = entry.GetI("OnFrame", -1);
    if (onFrame < 0) {
      log.Error("Key frames with empty OnFrame are not accepted!");
      continue;
    }
    const char* label = entry.Get("Label", "");
    if (IsEmpty(label)) {
      log.Error("Key frames with empty label are not accepted!");
      continue;
    }
    GKeyFrame keyFrame;
    keyFrame.frame = static_cast<int16_t>(onFrame);
    keyFrame.SetLabel(label);
    keyFrame.action = static_cast<uint8_t>(ParseActionName(entry.Get("Action", "")));
    keyFrame.param1 = static_cast<int16_t>(entry.GetI("Param1", 0));
    keyFrame.param2 = static_cast<int16_t>(entry.GetI("Param2", 0));
    keyFrame.channelMask = static_cast<uint8_t>(entry.GetI("ChannelMask", kfcAll));
    keyFrames.Append(keyFrame);
    const int index = keyFrames.Count() - 1;
    // The frame number was cut to 16 bits, so 40000 has become -25536 and fails the lower bound. A
    // key frame outside the table stays in the list but marks no frame. Of two on one frame, the
    // later is marked.
    if (keyFrame.frame >= 0 && keyFrame.frame < frames.Count() && index <= INT16_MAX)
      frames.At(keyFrame.frame)->key = static_cast<int16_t>(index);
  }
}

void GXmlKeyFrameAnimator::ReadInterpolation(const GCfgTree& run, GBitmapStore* store, GHtmlLog& log) {
  const int channel = ParseChannelName(run.Get("Channel", ""));
  if (channel == kacNone) {
    log.Error("Interpolation with no channel are not accepted!");
    return;
  }
  int32_t from = run.GetI("From", -1);
  if (from < 0) {
    if (channel != kacBitmap) {
      log.Error("Interpolation without From field are not accepted!");
      return;
    }
    // A bitmap run may name its first image; an unknown name gives -1.
    from = store != nullptr ? store->FindByName(run.Get("From", ""), 0, -1) : -1;
  }
  const int32_t size = run.GetI("Size", -1);
  // Size counts values including the first: From 5 with Size 4 runs 5, 6, 7, 8, so the end is 8.
  // Size takes precedence over To. The sum is made in 64 bits so that it can't overflow.
  const int32_t to = size >= 0 ? static_cast<int32_t>(int64_t{from} + size - 1) : run.GetI("To", 0);
  const char* fromKey = run.Get("FromKey", "");
  const char* toKey = run.Get("ToKey", "");
  if (IsEmpty(fromKey) || IsEmpty(toKey)) {
    log.Error("Interpolation without FromKey or ToKey are not accepted!");
    return;
  }
  int fromFrame = 0;
  int toFrame = 0;
  // The second label is looked up only if the first was found, so a run logs at most one missing
  // key frame.
  if (!FindKeyFrameFrame(fromKey, &fromFrame, log) || !FindKeyFrameFrame(toKey, &toFrame, log)) return;
  // An unknown type parses to kitNone, for which Interpolate writes nothing.
  Interpolate(ParseInterpolationType(run.Get("Type", "")), fromFrame, toFrame, from, to, channel);
}

bool GXmlKeyFrameAnimator::FindKeyFrameFrame(const char* label, int* frame, GHtmlLog& log) const {
  // Searches from the end, so the last of several key frames with the same label is taken, whereas
  // the dataset loader's move targets take the first.
  for (int k = keyFrames.Count() - 1; k >= 0; --k) {
    if (keyFrames.At(k)->LabelIs(label)) {
      *frame = keyFrames.At(k)->frame;
      return true;
    }
  }
  log.Error("Keyframe %s not found!", label);
  return false;
}

int GXmlKeyFrameAnimator::LoadFramesFromCfg(GCfgTree* object) {
  ResetTables();
  if (object == nullptr || !object->HasObject("Frames")) return 0;
  GArray<int32_t> f, a, x, y;
  object->GetIArray("Frames.f", f);
  object->GetIArray("Frames.a", a);
  object->GetIArray("Frames.x", x);
  object->GetIArray("Frames.y", y);
  // The f list alone sets the number of frames; extra entries in the other lists are ignored.
  for (int i = 0; i < f.Count() && i < kMaxFrames; ++i)
    AddFrame(static_cast<int16_t>(*f.At(i)), GFixed::FromInt(ListValue(x, i)),
             GFixed::FromInt(ListValue(y, i)), static_cast<uint8_t>(ListValue(a, i)), -1);
  return 1;
}
