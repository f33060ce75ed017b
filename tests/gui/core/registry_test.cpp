/*
 * Checks the process-wide registries that turn names from dialog files into controls, looks and
 * dialog states. The first test compares their contents with fixed lists, so it relies on finding
 * them as they were filled before main. Destroying a core empties them, and so the other tests
 * hold a snapshot taken before their core is made. Those tests register or create by name and
 * compare both the result and the lines written to the error log, since a failed creation shows
 * itself as null plus a log line, or in some cases as null alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "graphics/sprite/GSprite.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogState.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/looks/GOldControlContainerAnimator.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using Names = std::set<std::string>;

// An entry whose `create` is null has no creator for XML nodes and is counted as made from a
// parameter tree.
std::string Kind(bool dataset) { return dataset ? "dataset" : "tree"; }

// Every class that registers itself before main, with its kind of creator.
TEST(RegistryTest, EveryClassIsRegisteredOnceBeforeMain) {
  Names controls;
  const auto& types = GControlFactory::Instance().GetControlTypes();
  for (int i = 0; i < types.Count(); ++i) {
    const auto& e = *types.At(i);
    // Type, default look and kind are joined into one string, so a change in any of the three
    // shows up as a different set element.
    controls.insert(std::string(e.typeId.Text()) + " " + e.defaultLook.Text() + " " +
                    Kind(e.create != nullptr));
  }
  EXPECT_EQ(controls, (Names{
                          "BACKGROUND GStBackgroundAnimator dataset",
                          "BMP TEXT COLUMN GStBmpTextColumnAnimator dataset",
                          "BUTTON GStButtonAnimator dataset",
                          "CHECKBOX GStCheckBoxAnimator dataset",
                          "CLIP STORAGE GClipStorageAnimator tree",
                          "CONTAINER GBaseGroupControlAnimator dataset",
                          "LIST BOX GBaseGroupControlAnimator dataset",
                          "NUM SLIDER GBaseGroupControlAnimator tree",
                          "OLD CONTROL GOldControlContainerAnimator dataset",
                          "PROGRESS BAR GStProgressBarAnimator dataset",
                          "RADIO BUTTON GStCheckBoxAnimator dataset",
                          "RADIO GROUP GBaseGroupControlAnimator dataset",
                          "SLIDER GStSliderBarAnimator dataset",
                          "STATIC LABEL GStStaticLabelAnimator dataset",
                          "TAB CONTROL GBaseGroupControlAnimator dataset",
                          "TEXT COLUMN GStTtfTextColumnAnimator dataset",
                          "TEXT LABEL GStTextLabelAnimator dataset",
                          "TEXTEDIT GTextEditAnimator dataset",
                      }));
  // A set swallows duplicates; comparing the sizes reveals a name that was registered twice with
  // the same look and kind.
  EXPECT_EQ(static_cast<size_t>(types.Count()), controls.size());

  Names looks;
  const auto& lookEntries = GControlFactory::Instance().GetAnimatorClasses();
  for (int i = 0; i < lookEntries.Count(); ++i) {
    const auto& e = *lookEntries.At(i);
    looks.insert(std::string(e.className.Text()) + " " + Kind(e.create != nullptr));
  }
  EXPECT_EQ(looks, (Names{
                       "GAniStaticLabelAnimator tree",
                       "GBaseGroupControlAnimator dataset",
                       "GClipStorageAnimator tree",
                       "GOldControlContainerAnimator dataset",
                       "GStBMPTextEditAnimator dataset",
                       "GStBackgroundAnimator dataset",
                       "GStBmpFontButtonAnimator dataset",
                       "GStBmpTextColumnAnimator dataset",
                       "GStBmpTextLabelAnimator dataset",
                       "GStButtonAnimator dataset",
                       "GStCheckBoxAnimator dataset",
                       "GStProgressBarAnimator dataset",
                       "GStSliderBarAnimator dataset",
                       "GStStaticLabelAnimator dataset",
                       "GStTextLabelAnimator dataset",
                       "GStTtfButtonAnimator dataset",
                       "GStTtfTextColumnAnimator dataset",
                       "GStTtfTextLabelAnimator dataset",
                       "GTextEditAnimator dataset",
                   }));
  // The same check for looks: equal sizes mean that no entry was folded into another by the set.
  EXPECT_EQ(static_cast<size_t>(lookEntries.Count()), looks.size());

  Names states;
  const auto& stateEntries = GDialogStateFactory::Instance().GetEntries();
  for (int i = 0; i < stateEntries.Count(); ++i) states.insert(stateEntries.At(i)->className.Narrow());
  EXPECT_EQ(states, (Names{"GDialogNormalState", "GDialogStandardAppear", "GDialogStandardCanDelete",
                           "GDialogStandardDisappear", "GDialogStandardInvisible", "GDialogStandardWait"}));
  EXPECT_EQ(static_cast<size_t>(stateEntries.Count()), states.size());
}

GBaseControl* NoControl(GDataset*, GBaseApp*) { return nullptr; }
GBaseControl* NoCfgControl(GCfgTree*, GBaseApp*) { return nullptr; }
GCAnimator* NoLook(GDataset*, GBaseApp*, GBaseControl*) { return nullptr; }
GDialogState* NoState() { return nullptr; }

class RegistryUseTest : public testing::Test {
 protected:
  // The first "Control" element of the text.
  GDataset* Node(const std::string& xml) {
    // Every call loads into the same `document`, which owns the returned node, so a node has to be
    // used before the next call.
    EXPECT_EQ(document.LoadFromText(GWideString(xml.c_str())), 1) << xml;
    return document.Child("Control");
  }

  // The snapshot is declared before the core and is therefore taken first and destroyed last. That
  // order matters because the core empties the registries when it goes.
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
  GXmlDataset document;
};

TEST_F(RegistryUseTest, SecondRegistrationOfANameIsRefused) {
  GControlFactory& registry = GControlFactory::Instance();
  EXPECT_EQ(registry.RegisterControl("CONTAINER", "Other", NoControl), 0);
  // Both kinds of creator share one set of type names: CONTAINER was registered with a dataset
  // creator, and the tree variant is refused as well.
  EXPECT_EQ(registry.RegisterCfgControl("CONTAINER", "Other", NoCfgControl), 0);
  EXPECT_EQ(registry.RegisterAnimator("GBaseGroupControlAnimator", NoLook), 0);
  EXPECT_EQ(GDialogStateFactory::Instance().Register("GDialogNormalState", NoState), 0);
  // Names are compared with regard to case, so the lower-case spelling counts as a new type and is
  // accepted.
  EXPECT_EQ(registry.RegisterControl("container", "Other", NoControl), 1);
  // A refused registration leaves the first entry whole: its default look is still named, and
  // creating the type still gives the original class.
  EXPECT_STREQ(registry.DefaultAnimatorName("CONTAINER").Text(), "GBaseGroupControlAnimator");
  std::unique_ptr<GBaseControl> group(registry.CreateControl(Node("<Control Type='CONTAINER'/>"), nullptr));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetClassName(), "GBaseGroupControl");
}

TEST_F(RegistryUseTest, CreateControlWithItsLookOrTheLogLine) {
  struct Case {
    const char* xml;
    bool made;
    const char* look;  // null: no look
    std::vector<std::string> errors;
  };
  // A node without Type fails silently, while an unknown type logs one line. CLIP STORAGE is
  // registered, but for parameter trees, so a dataset node gets the same line as an unknown type.
  // A problem with the look does not cost the control: it is returned without a look and two lines
  // are logged, one for the class and one for the control. An Animator without Class takes the
  // default look of the type, and no Animator at all means no look and no error.
  const Case cases[] = {
      {"<Control Name='x'/>", false, nullptr, {}},
      {"<Control Type='NOPE'/>", false, nullptr, {"Control class with id:NOPE: not registered"}},
      {"<Control Type='OLD CONTROL'><Animator/></Control>",
       false,
       nullptr,
       {"Control class with id:OLD CONTROL: not registered"}},
      {"<Control Type='CLIP STORAGE'/>",
       false,
       nullptr,
       {"Control class with id:CLIP STORAGE: not registered"}},
      {"<Control Type='PROBE'/>", true, nullptr, {}},
      {"<Control Type='PROBE'><Animator Pos_x='3'/></Control>", true, "ProbeLook", {}},
      {"<Control Type='PROBE'><Animator Class='Unknown'/></Control>",
       true,
       nullptr,
       {"DefAnimator class with id:Unknown: not registered",
        "Cannot create animator Unknown.Control class with id:PROBE:"}},
      {"<Control Type='PROBE'><Animator Class='GClipStorageAnimator'/></Control>",
       true,
       nullptr,
       {"DefAnimator class with id:GClipStorageAnimator: not registered",
        "Cannot create animator GClipStorageAnimator.Control class with id:PROBE:"}},
      {"<Control Type='PROBE'><Animator Class='GBaseGroupControlAnimator'/></Control>",
       true,
       "GBaseGroupControlAnimator",
       {}},
  };
  gui_test::ProbeControl sink;
  // Declared outside the loop so that it outlives each control that has it as event sink.
  GDialog dialog;
  for (const Case& c : cases) {
    core.reset();  // empties the registries and the log
    // Restoring has to follow the reset, which would empty the registries again. The snapshot was
    // taken before the probes were registered, so they are added anew on each round.
    snapshot.Restore();
    gui_test::RegisterProbes();
    core = std::make_unique<gui_test::TestCore>();
    std::unique_ptr<GBaseControl> control(GControlFactory::Instance().CreateControl(Node(c.xml), &dialog));
    EXPECT_EQ(control != nullptr, c.made) << c.xml;
    EXPECT_EQ(gui_test::ErrorLines(), c.errors) << c.xml;
    // Nothing more can be checked on a control that was not made; its log lines have been compared
    // already.
    if (control == nullptr) continue;
    EXPECT_EQ(control->GetType(), "PROBE");
    // The second argument of CreateControl becomes the event sink of the control.
    EXPECT_EQ(control->GetEventSink(), &dialog);
    EXPECT_EQ(control->GetListenerCount(), 0);
    if (c.look == nullptr) {
      EXPECT_EQ(control->GetAnimator(), nullptr) << c.xml;
    } else {
      ASSERT_NE(control->GetAnimator(), nullptr) << c.xml;
      // The probe look is recognised by its type and given a fixed label, the others by the class
      // name they report.
      const bool probe = dynamic_cast<gui_test::ProbeLook*>(control->GetAnimator()) != nullptr;
      EXPECT_EQ(probe ? "ProbeLook" : std::string(control->GetAnimator()->GetClassName().Narrow()), c.look);
    }
  }
}

TEST_F(RegistryUseTest, UnknownNamesGiveTheirLogLineAndNothing) {
  GControlFactory& registry = GControlFactory::Instance();
  EXPECT_TRUE(registry.DefaultAnimatorName("NOPE").IsEmpty());
  EXPECT_EQ(registry.CreateAnimator("NoLook", nullptr, nullptr), nullptr);
  // Without a class key there is nothing to look up, so null comes back and no line is logged; the
  // next call names a class and does log.
  EXPECT_EQ(registry.CreateUserData(Node("<Control/>")), nullptr);
  EXPECT_EQ(registry.CreateUserData(Node("<Control class='Store'/>")), nullptr);
  // The state factory answers an unknown name and a null name alike, with null and without a log
  // line.
  EXPECT_EQ(GDialogStateFactory::Instance().Create("NoState", nullptr, nullptr), nullptr);
  EXPECT_EQ(GDialogStateFactory::Instance().Create(nullptr, nullptr, nullptr), nullptr);
  // Six failing calls give three lines, in call order. An extra line here would mean that one of
  // the silent cases had begun to log.
  EXPECT_EQ(gui_test::ErrorLines(), (std::vector<std::string>{
                                        "Control class with id:NOPE: have not default animator",
                                        "DefAnimator class with id:NoLook: not registered",
                                        "UserDataStorage class with id:Store: not registered",
                                    }));
}

TEST_F(RegistryUseTest, StateFactoryBindsItsHandlers) {
  // The dialog is declared before the state and so outlives it, which keeps the state's pointers
  // to the dialog and its data valid.
  GDialog dialog;
  std::unique_ptr<GDialogState> state(
      GDialogStateFactory::Instance().Create("GDialogStandardWait", &dialog, dialog.GetControlData()));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetDialog(), &dialog);
  EXPECT_EQ(state->GetData(), dialog.GetControlData());
  // The state carries the name it was registered under.
  EXPECT_STREQ(state->GetName().Text(), "GDialogStandardWait");
}

TEST_F(RegistryUseTest, EmptiedWithTheCore) {
  // The registries are singletons, but their entries last no longer than the core.
  core.reset();
  EXPECT_EQ(GControlFactory::Instance().GetControlTypes().Count(), 0);
  EXPECT_EQ(GDialogStateFactory::Instance().GetEntries().Count(), 0);
}

// A control of the older library, as the wrapper look sees it.
class OldProbe : public gui_test::ProbeControl, public GOldControl {
 public:
  // The sprite is a member, so the pointer is valid only as long as the control lives.
  GSprite* GetOldSprite() override { return &sprite; }
  GSprite sprite;
};

TEST_F(RegistryUseTest, OldControlLookWrapsOnlyAnOldControlsSprite) {
  GDataset* node = Node("<Control><Animator/></Control>")->Child("Animator");
  // Declared before the look, which works on this control's sprite and must be destroyed first.
  OldProbe old;
  std::unique_ptr<GCAnimator> look(
      GControlFactory::Instance().CreateAnimator("GOldControlContainerAnimator", node, &old));
  ASSERT_NE(look, nullptr);
  // The position is passed on to the wrapped sprite: x can be read from the sprite itself, and y
  // comes back through the look.
  look->SetPos(30, 40);
  EXPECT_EQ(old.sprite.x.ToInt(), 30);
  EXPECT_EQ(look->GetPos().y, 40);
  // Nothing is drawn here, so the screen rectangle that the hit test reads is set by hand. Its far
  // edges are inclusive: x 39 hits and x 40 misses.
  old.sprite.screenRect = GRect(30, 40, 39, 49);
  EXPECT_EQ(look->HitTestBounds(39, 49), 1);
  EXPECT_EQ(look->HitTestBounds(40, 49), 0);

  // This probe is not a GOldControl, so it offers no sprite. A look is created all the same, and
  // it must accept the calls below with nothing to act on.
  gui_test::ProbeControl plain;
  std::unique_ptr<GCAnimator> empty(
      GControlFactory::Instance().CreateAnimator("GOldControlContainerAnimator", node, &plain));
  ASSERT_NE(empty, nullptr);
  empty->SetPos(5, 5);
  EXPECT_EQ(empty->HitTestBounds(5, 5), 0);
  GDialog dialog;
  // There is no result to compare; the test passes when the call returns without a sprite to
  // attach.
  empty->AttachToLayer(&dialog);
}

}  // namespace
