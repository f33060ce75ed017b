#pragma once
// A static-label look that plays a key-frame animation over its bitmap and
// names its look states by key-frame labels: appear plays from "stAppear",
// disappear from "stDisappear", disabled from "stDissabled", enabled from
// "stEnabled", normal from "stNormal". It has finished once a key frame
// labelled with the state's "End" name is reached. Only the parameter tree
// can describe one.

#include <cstdint>

#include "graphics/anim/GKeyFrameAnimator.h"
#include "graphics/anim/GXmlKeyFrameAnimator.h"
#include "gui/looks/GStStaticLabelAnimator.h"

class GCfgTree;

class GAniStaticLabelAnimator : public GStStaticLabelAnimator, public GKeyFrameListener {
 public:
  void SetState(int state) override;
  // One step of the animation.
  void Update() override;
  int IsFinished() override { return playing == 0 ? 1 : 0; }
  void SetFrame(int16_t index) override;
  void OnKeyFrame(GKeyFrameAnimator* from, const GKeyFrame* keyFrame, int index) override;

  void SetXmlFile(const GWideString& path) { xmlFile = path; }
  // Shows bitmap `index` and loads the animation file (scrambled XML); 1
  // when both succeeded. Without the file the still bitmap stays.
  int Load(GBitmapStore* store, int16_t index, int speed);
  GXmlKeyFrameAnimator& GetAnimator() { return animation; }

  static GCAnimator* Create(GCfgTree* node, GBaseApp* core, GBaseControl* owner);

 private:
  GXmlKeyFrameAnimator animation;
  int playing = 0;
  GWideString xmlFile;
};
