/*
 * Keeps tables of creators by name and turns a node into a finished control. Create reads the
 * type, makes the control, settles its look class and makes the look if the node describes one;
 * Finish then connects the sink and listener. Overloads for the two kinds of node let one template
 * serve both. The creator of a container may come back into CreateControl for its children, which
 * the nesting count follows. Failures go to the owner's log.
 */
#include "gui/core/GControlFactory.h"

#include <cstdarg>
#include <cstring>

#include "base/data/GCfgTree.h"
#include "base/data/GDataset.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "platform/log/GHtmlLog.h"

namespace {
bool Same(const GString& name, const char* text) { return std::strcmp(name.Text(), text) == 0; }
}  // namespace

// A function-local static is built on the first call, so registrations made by static initialisers
// in other files find a ready registry whatever order those files run in.
GControlFactory& GControlFactory::Instance() {
  static GControlFactory registry;
  return registry;
}

int GControlFactory::AddControl(const char* typeId, const char* defaultLook, ControlCreator create,
                                CfgControlCreator createCfg) {
  // Null is ruled out first because FindControl hands the name to strcmp. The search ignores which
  // creator an entry has, so one type id cannot be registered once for dialog files and again for
  // the parameter tree.
  if (typeId == nullptr || FindControl(typeId) != nullptr) return 0;
  ControlEntry entry;
  entry.create = create;
  entry.createCfg = createCfg;
  entry.typeId = GString(typeId);
  entry.defaultLook = GString(defaultLook);
  controls.Append(entry);
  return 1;
}

int GControlFactory::AddAnimator(const char* className, AnimatorCreator create,
                                 CfgAnimatorCreator createCfg) {
  if (className == nullptr || FindAnimator(className) != nullptr) return 0;
  AnimatorEntry entry;
  entry.create = create;
  entry.createCfg = createCfg;
  entry.className = GString(className);
  animators.Append(entry);
  return 1;
}

int GControlFactory::RegisterControl(const char* typeId, const char* defaultLook, ControlCreator create) {
  return AddControl(typeId, defaultLook, create, nullptr);
}

int GControlFactory::RegisterCfgControl(const char* typeId, const char* defaultLook,
                                        CfgControlCreator create) {
  return AddControl(typeId, defaultLook, nullptr, create);
}

int GControlFactory::RegisterAnimator(const char* className, AnimatorCreator create) {
  return AddAnimator(className, create, nullptr);
}

int GControlFactory::RegisterCfgAnimator(const char* className, CfgAnimatorCreator create) {
  return AddAnimator(className, nullptr, create);
}

const GControlFactory::ControlEntry* GControlFactory::FindControl(const char* typeId) const {
  for (int i = 0; i < controls.Count(); ++i) {
    if (Same(controls.At(i)->typeId, typeId)) return controls.At(i);
  }
  return nullptr;
}

const GControlFactory::AnimatorEntry* GControlFactory::FindAnimator(const char* className) const {
  for (int i = 0; i < animators.Count(); ++i) {
    if (Same(animators.At(i)->className, className)) return animators.At(i);
  }
  return nullptr;
}

namespace {

// What differs between the two kinds of node: where the type and the look's
// node are, and which creator of an entry makes the control.
GString TypeOf(GDataset* node) { return GString(node->GetAttributeString("Type", "").Narrow()); }
GString TypeOf(GCfgTree* node) { return GString(node->Get("Type", "")); }
GDataset* LookNodeOf(GDataset* node) { return node->Child("Animator"); }
GCfgTree* LookNodeOf(GCfgTree* node) { return node->FindObjects("animator").At(0); }

// An entry registered only for the other kind of node has a null creator here and counts as not
// found.
GBaseControl* Make(const GControlFactory::ControlEntry* entry, GDataset* node, GBaseApp* core) {
  return entry != nullptr && entry->create != nullptr ? entry->create(node, core) : nullptr;
}
GBaseControl* Make(const GControlFactory::ControlEntry* entry, GCfgTree* node, GBaseApp* core) {
  return entry != nullptr && entry->createCfg != nullptr ? entry->createCfg(node, core) : nullptr;
}

}  // namespace

GCAnimator* GControlFactory::MakeLook(const char* className, GDataset* node, GBaseControl* control) {
  return CreateAnimator(className, node, control);
}

GCAnimator* GControlFactory::MakeLook(const char* className, GCfgTree* node, GBaseControl* control) {
  return CreateCfgAnimator(className, node, control);
}

template <class Node>
GBaseControl* GControlFactory::Create(Node* node, GControlEventSink* sink) {
  const GString typeId = TypeOf(node);
  if (typeId.IsEmpty()) return nullptr;
  // The outermost control sees 0 here and the 25th in a chain sees 24, so the 26th is the first
  // refused.
  if (nesting >= kMaxNesting) {
    LogError("Control class with id:%s: nested deeper than %d controls, not created", typeId.Text(),
             kMaxNesting);
    return nullptr;
  }
  // The destructor lowers the count on every way out, including the early return below; a count
  // left raised would in time refuse even outermost controls.
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(nesting);
  GBaseControl* control = Make(FindControl(typeId.Text()), node, owner);
  // Also reached when a registered creator returns null, as CreateClipStorage does when memory
  // runs out.
  if (control == nullptr) {
    LogError("Control class with id:%s: not registered", typeId.Text());
    return nullptr;
  }
  // Asked only now, because the creator may have stored a look class from the node in the control.
  const GString lookClass = LookClassFor(*control, typeId.Text());
  if (Node* lookNode = LookNodeOf(node)) {
    GCAnimator* look = MakeLook(lookClass.Text(), lookNode, control);
    // A failed look is logged but does not lose the control, which is returned with a null look.
    if (look == nullptr) {
      LogError("Cannot create animator %s.Control class with id:%s:", lookClass.Text(), typeId.Text());
    }
    control->SetAnimator(look);
  }
  Finish(*control, sink, typeId.Text());
  return control;
}

GBaseControl* GControlFactory::CreateControl(GDataset* node, GControlEventSink* sink) {
  return Create(node, sink);
}

GBaseControl* GControlFactory::CreateCfgControl(GCfgTree* node, GControlEventSink* sink) {
  return Create(node, sink);
}

GString GControlFactory::LookClassFor(GBaseControl& control, const char* typeId) {
  const GWideString asked = control.GetAnimatorClass();
  // A class named by the control wins; for CLIP STORAGE with an empty animator.class the result is
  // GClipStorageAnimator.
  if (!asked.IsEmpty()) return GString(asked.Narrow());
  return DefaultAnimatorName(typeId);
}

void GControlFactory::Finish(GBaseControl& control, GControlEventSink* sink, const char* typeId) {
  control.SetEventSink(sink);
  if (owner != nullptr && owner->GetControlListener() != nullptr)
    control.AddListener(owner->GetControlListener());
  control.SetType(GWideString(typeId));
}

GString GControlFactory::DefaultAnimatorName(const char* typeId) {
  if (const ControlEntry* entry = FindControl(typeId)) return entry->defaultLook;
  LogError("Control class with id:%s: have not default animator", typeId);
  return GString("");
}

GCAnimator* GControlFactory::CreateAnimator(const char* className, GDataset* node,
                                            GBaseControl* ownerControl) {
  const AnimatorEntry* entry = FindAnimator(className);
  if (entry == nullptr || entry->create == nullptr) {
    LogError("DefAnimator class with id:%s: not registered", className);
    return nullptr;
  }
  return entry->create(node, owner, ownerControl);
}

GCAnimator* GControlFactory::CreateCfgAnimator(const char* className, GCfgTree* node,
                                               GBaseControl* ownerControl) {
  const AnimatorEntry* entry = FindAnimator(className);
  if (entry == nullptr || entry->createCfg == nullptr) {
    LogError("DefAnimator class with id:%s: not registered", className);
    return nullptr;
  }
  return entry->createCfg(node, owner, ownerControl);
}

// Unlike the control and look creators, the one called here gets only the node, not the owner.
GUserData* GControlFactory::CreateUserData(GDataset* node) {
  const GWideString wide = node->GetAttributeString("class", "");
  if (wide.IsEmpty()) return nullptr;
  const GString className(wide.Narrow());
  for (int i = 0; i < userData.Count(); ++i) {
    if (Same(userData.At(i)->className, className.Text())) return userData.At(i)->create(node);
  }
  LogError("UserDataStorage class with id:%s: not registered", className.Text());
  return nullptr;
}

// Later lookups find nothing until names are registered again.
void GControlFactory::Clear() {
  controls.Free();
  animators.Free();
  userData.Free();
}

void GControlFactory::LogError(const char* format, ...) {
  // Without an owner or its log the message is dropped.
  if (owner == nullptr || owner->GetLog() == nullptr) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // Lines are cut at 1023 characters. The result is then passed as an argument of %s, so a percent
  // sign in a type id is not read as a format.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  owner->GetLog()->Error("%s", line);
}
