#pragma once
// The one registry of control types and look classes: dialog files name
// controls by type id ("BUTTON") and looks by class name, and the registry
// makes them through the creator registered for the name. Each class
// registers itself from a static initialiser, before main; a name is
// registered once (case-sensitive), a second registration is refused.

#include "base/containers/GArray.h"
#include "base/text/GString.h"

class GBaseApp;
class GBaseControl;
class GCAnimator;
class GCfgTree;
class GControlEventSink;
class GDataset;

// The object a dialog file's "UserData" node makes; its dialog owns it.
class GUserData {
 public:
  virtual ~GUserData() = default;
};

class GControlFactory {
 public:
  using ControlCreator = GBaseControl* (*)(GDataset* node, GBaseApp* core);
  using CfgControlCreator = GBaseControl* (*)(GCfgTree* node, GBaseApp* core);
  using AnimatorCreator = GCAnimator* (*)(GDataset* node, GBaseApp* core, GBaseControl* owner);
  using CfgAnimatorCreator = GCAnimator* (*)(GCfgTree* node, GBaseApp* core, GBaseControl* owner);
  using UserDataCreator = GUserData* (*)(GDataset* node);

  struct ControlEntry {
    ControlCreator create = nullptr;
    CfgControlCreator createCfg = nullptr;
    GString typeId;
    GString defaultLook;
  };
  struct AnimatorEntry {
    AnimatorCreator create = nullptr;
    CfgAnimatorCreator createCfg = nullptr;
    GString className;
  };
  struct UserDataEntry {
    UserDataCreator create = nullptr;
    GString className;
  };

  // Made on first use, destroyed at process exit.
  static GControlFactory& Instance();
  GControlFactory(const GControlFactory&) = delete;
  GControlFactory& operator=(const GControlFactory&) = delete;

  // The GUI core whose log takes the registry's errors and which every
  // creator is given.
  void SetOwner(GBaseApp* core) { owner = core; }
  GBaseApp* GetOwner() const { return owner; }

  // 1 when added; 0 when the name is registered already.
  int RegisterControl(const char* typeId, const char* defaultLook, ControlCreator create);
  int RegisterCfgControl(const char* typeId, const char* defaultLook, CfgControlCreator create);
  int RegisterAnimator(const char* className, AnimatorCreator create);
  int RegisterCfgAnimator(const char* className, CfgAnimatorCreator create);

  // Containers of a dialog file make their children through here: a control
  // nested more than kMaxNesting deep (as deep as input is passed on) is not
  // made, and that is logged, so that a deep file cannot exhaust the stack.
  static constexpr int kMaxNesting = 25;
  // The control of the node's "Type" with its look from the "Animator"
  // child, its event sink and its type set; the caller owns it. Null for an
  // empty type (silently) or one that no creator makes (logged).
  GBaseControl* CreateControl(GDataset* node, GControlEventSink* sink);
  GBaseControl* CreateCfgControl(GCfgTree* node, GControlEventSink* sink);
  // The type's default look class; empty (logged) for an unknown type.
  GString DefaultAnimatorName(const char* typeId);
  // Null (logged) for a class that is not registered, and for one
  // registered only for the other kind of node.
  GCAnimator* CreateAnimator(const char* className, GDataset* node, GBaseControl* owner);
  GCAnimator* CreateCfgAnimator(const char* className, GCfgTree* node, GBaseControl* owner);
  // The object of the node's "class"; null for an empty class (silently) or
  // an unknown one (logged).
  GUserData* CreateUserData(GDataset* node);
  // Empties all three tables.
  void Clear();

  const GArray<ControlEntry>& GetControlTypes() const { return controls; }
  const GArray<AnimatorEntry>& GetAnimatorClasses() const { return animators; }

 private:
  GControlFactory() = default;
  int AddControl(const char* typeId, const char* defaultLook, ControlCreator create,
                 CfgControlCreator createCfg);
  int AddAnimator(const char* className, AnimatorCreator create, CfgAnimatorCreator createCfg);
  const ControlEntry* FindControl(const char* typeId) const;
  const AnimatorEntry* FindAnimator(const char* className) const;
  // Makes the control of a node of either kind, with its look.
  template <class Node>
  GBaseControl* Create(Node* node, GControlEventSink* sink);
  GCAnimator* MakeLook(const char* className, GDataset* node, GBaseControl* control);
  GCAnimator* MakeLook(const char* className, GCfgTree* node, GBaseControl* control);
  // The look class the control asked for, or its type's default.
  GString LookClassFor(GBaseControl& control, const char* typeId);
  void Finish(GBaseControl& control, GControlEventSink* sink, const char* typeId);
  void LogError(const char* format, ...) __attribute__((format(printf, 2, 3)));

  GBaseApp* owner = nullptr;
  int nesting = 0;  // controls being made, one inside the other
  GArray<ControlEntry> controls;
  GArray<AnimatorEntry> animators;
  GArray<UserDataEntry> userData;
};
