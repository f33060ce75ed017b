// Every control and look of the library written back by its Save into a
// dialog file, and the dialog built again from that file: the file keeps
// each key of the source that Save writes, the rebuilt dialog draws the
// same picture, and saving it again gives the same file. (The number slider
// and the animated label look are made from parameter trees only, so no
// dialog file holds them.)
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialog.h"
#include "host/test/w32test.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/TextTestSupport.h"
#include "tools/lib/ResourceWriter.h"

namespace {

// The size serves both the surface and the rendered area. kGround colours the surface as well as
// the dialog's own fill, so a pixel that no control touches has the same value in every picture.
constexpr int kWidth = 400;
constexpr int kHeight = 200;
constexpr uint32_t kGround = 0x203040;

// A control as the dialog file holds it: its keys, its look's keys in
// "Animator", then a group's children as nested "Control" elements.
void SaveControl(GBaseControl& control, GDataset& into) {
  // The element is added even if the control's own Save fails, so the child elements keep their
  // places and the comparison can go on.
  GDataset* element = into.AddChild("Control");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(control.Save(element), 1) << control.GetClassName().Narrow();
  // A control without a look gets no Animator element.
  if (GCAnimator* look = control.GetAnimator()) look->Save(element->AddChild("Animator"));
  // The children go into the element of their group, behind its Animator. The recursion therefore
  // repeats the nesting that the dialog file needs for building the groups again.
  if (auto* group = dynamic_cast<GBaseGroupControl*>(&control)) {
    for (int i = 0; i < group->GetChildCount(); ++i) SaveControl(*group->GetChild(i), *element);
  }
}

// Every attribute of `source` and of the elements under it (paired with the
// saved ones by name and order) has its value at the same place under
// `saved`, unless `dropped` names it as "path@attribute", the path being the
// element names from the dialog down ("Control/Animator@Align").
void ExpectKept(GDataset* source, GDataset* saved, const std::string& path,
                const std::set<std::string>& dropped) {
  // The check runs from the source to the saved file only, so keys that Save adds, such as
  // defaults, are not reported here.
  for (GDataset* key = source->FirstAttribute(); key != nullptr; key = source->NextAttribute(key)) {
    const std::string name = key->GetName().Narrow();
    // The path holds no index, so one entry covers all elements at that place. "Control@Cycled"
    // skips the key on top-level controls, while a container inside one has the path
    // "Control/Control" and is still checked.
    if (dropped.count(path + "@" + name) != 0) continue;
    // The fallback text makes a missing key fail even where the source value is empty. Values are
    // compared as text, not as numbers, so the cases must spell them just as Save writes them, for
    // instance 0xFF and not 0x0000FF.
    EXPECT_EQ(std::string(saved->GetAttributeString(name.c_str(), "(not saved)").Narrow()),
              std::string(key->GetString("").Narrow()))
        << path << "@" << name;
  }
  // Counts how many children of each name have been met so far, which pairs repeated elements by
  // their order.
  std::map<std::string, int> seen;
  for (GDataset* child = source->Child(nullptr); child != nullptr;
       child = source->NextChild(child, nullptr)) {
    const std::string name = child->GetName().Narrow();
    // The empty starting path adds no slash, so the first level reads "Control" and the next
    // "Control/Animator".
    const std::string childPath = path.empty() ? name : path + "/" + name;
    GDataset* match = saved->Child(name.c_str());
    // The count is read before it is raised: for the third Control it is 2, and the loop steps two
    // elements on from the first match. It ends early with null when the saved file holds fewer.
    for (int k = seen[name]++; k > 0 && match != nullptr; --k) match = saved->NextChild(match, name.c_str());
    if (match == nullptr) {
      // The count has been raised by now, so the message numbers the elements from 1. The subtree
      // of the missing element is skipped, but its siblings are still compared.
      ADD_FAILURE() << childPath << " (" << seen[name] << ") not saved";
      continue;
    }
    ExpectKept(child, match, childPath, dropped);
  }
}

// A row may end after `dropped`; the pointer then keeps its default of -1 and no mouse move is
// sent.
struct Case {
  const char* name;
  std::string controls;           // the "Control" elements of the source dialog
  std::set<std::string> dropped;  // keys of the source that Save does not write
  int hoverX = -1, hoverY = -1;   // where the pointer stands when drawn
};

class ControlSaveTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetMessageBoxes();
    // The looks name these images by ID, so they have to be in the store before a dialog is
    // opened. Sizes and positions in the cases are matched to them: BACK is 220 by 20, which is
    // the progress bar's region of x 10 to 229 and y 100 to 119.
    GBitmapStore* store = core->GetBitmapStore();
    control_test::AddFrames(store, "BTN", 3, 60, 20);
    control_test::AddFrames(store, "CB", 6, 20, 10);
    control_test::AddImage(store, "LOGO", 16, 8, 0xC08040);
    control_test::AddImage(store, "TRACK", 120, 10, 0x404040);
    control_test::AddImage(store, "THUMB", 8, 16, 0xC0C0C0);
    control_test::AddImage(store, "TRACK_ON", 120, 10, 0x4040C0);
    control_test::AddImage(store, "THUMB_ON", 8, 16, 0xC0C0FF);
    control_test::AddImage(store, "BACK", 220, 20, 0x602020);
    control_test::AddImage(store, "BAR", 200, 10, 0x20C020);
    control_test::AddImage(store, "CAP", 6, 10, 0xE0E0E0);
    control_test::AddImage(store, "EDITBG", 120, 24, 0x303030);
    RgbaImage picture;
    picture.width = 30;
    picture.height = 20;
    // Four bytes for each of the 30 * 20 pixels, all 255, give an opaque white picture that stands
    // out from the ground colour.
    picture.rgba.assign(30 * 20 * 4, 255);
    const std::vector<uint8_t> tga = MakeTga(picture, 32);
    // The background case has the number 12 as its ID and takes its picture from this file, not
    // from the store. The string is built from iterators, so zero bytes in the image do not cut it
    // short.
    folder.Write("skin/Data12.dat", std::string(tga.begin(), tga.end()));
  }

  // Builds the dialog of the file, shows every control with the pointer at
  // the case's point, draws it and saves it as `saveAs`.
  std::vector<uint8_t> ShowAndSave(const char* file, const Case& c, const char* saveAs) {
    // A fresh dialog for each call means that the second run can get its state only from the saved
    // file.
    GDialog dialog;
    EXPECT_EQ(dialog.Open(core.get(), file), 1) << file;
    GDialogData* data = dialog.GetControlData();
    // Only the top-level controls are driven from here; groups pass the calls on to their
    // children. The source and the rebuilt dialog go through the same calls in the same order, and
    // without that their pictures could not be compared.
    for (int i = 0; i < data->GetControlCount(); ++i) {
      GBaseControl* control = data->GetControl(i);
      control->OnAppear();
      control->Reset();
      // Only hoverX decides whether the pointer is moved, so a case that sets it must set hoverY
      // too.
      if (c.hoverX >= 0) control->OnMouseMove(c.hoverX, c.hoverY);
      control->Update();
      control->Update();
    }
    // The empty Dialog element is the parent under which the controls are saved, in the order in
    // which the dialog holds them.
    GXmlDataset saved;
    EXPECT_EQ(saved.LoadFromText(GWideString("<Dialog/>")), 1);
    for (int i = 0; i < data->GetControlCount(); ++i)
      SaveControl(*data->GetControl(i), *saved.Child("Dialog"));
    // The file is written before anything is drawn, so it holds the state after the hover and the
    // two updates. It goes into skin/, where Open finds it by its bare name, and the 219 has to
    // match the number given to Load when the file is read back.
    EXPECT_EQ(saved.Save((std::string("skin/") + saveAs).c_str(), 219), 1);

    layertest::SurfacePtr surface = layertest::MakeSurface(kWidth, kHeight, kGround);
    dialog.AttachSurface(surface.get(), core->GetBitmapStore(), core->GetClipArray(), core->GetRectArray());
    // Filling with the ground colour makes an empty dialog look just like an untouched surface,
    // which the test relies on when it checks that something was drawn.
    dialog.fill = 1;
    dialog.fillColour = kGround;
    // The corners are inclusive, so a width of 400 ends at x 399.
    GRect all(0, 0, kWidth - 1, kHeight - 1);
    dialog.Render(all, 1, 0);
    // The pixels are copied out, because the surface and the dialog end with this call.
    return layertest::Pixels(*surface);
  }

  // The font face scope is set up before the core and outlives it, as do the snapshot and the
  // folder. The text row gives the key btnGo the value "Go on", which the TrueType case needs for
  // its translated caption.
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  text_test::FixedFaceScope face{8, 12};
  std::unique_ptr<text_test::StripFontCore> core =
      std::make_unique<text_test::StripFontCore>("<Row Key='btnGo' Value='Go on'/>");
};

// The look is given without a Class, so the default one of the type is used. All of these buttons
// share Group 1 and the command, and differ in name and place alone.
std::string Radio(const char* name, int x, int y) {
  return std::string("<Control Type='RADIO BUTTON' Name='") + name + "' Group='1' OnClick='cmUnLock'>" +
         "<Animator ID='CB' Pos_x='" + std::to_string(x) + "' Pos_y='" + std::to_string(y) + "'/></Control>";
}

// Each key in a row must come back unchanged from Save or be listed as dropped, and each row must
// draw something. A hover point lies on the control it is meant for: 45, 15 falls on the radio
// button at 40, 10, whose frames are 20 by 10. In the TrueType row the dropped caption path covers
// both buttons, although only the second is translated. In the tab row the dropped Name and Cycled
// concern the tab control alone, while those of its pages are still compared.
std::vector<Case> Cases() {
  return {
      {"button",
       "<Control Type='BUTTON' Name='b' Group='2' DblClick='1' OnClick='cmUnLock' ClickWhenDown='1' "
       "AutoRepeatDelay='3'><Animator ID='BTN' Pos_x='20' Pos_y='30'/></Control>",
       {"Control@AutoRepeatDelay"},
       30,
       35},
      {"check box and radio button",
       "<Control Type='CHECKBOX' Name='c' Group='1' OnClick='cmUnLock'><Animator ID='CB' Pos_x='10' "
       "Pos_y='10'/></Control>" +
           Radio("r", 40, 10) +
           "<Control Type='CHECKBOX' Name='framed'><Animator Class='GStCheckBoxAnimator' ID='CB' Pos_x='80' "
           "Pos_y='10' Reg_x1='78' Reg_y1='8' Reg_x2='110' Reg_y2='30'/></Control>",
       {},
       45,
       15},
      {"radio group",
       "<Control Type='RADIO GROUP' Name='g' ItemIndex='1' Cycled='1'><Animator/>" + Radio("r0", 10, 10) +
           Radio("r1", 40, 10) + Radio("r2", 70, 10) + "</Control>",
       {"Control@Cycled"}},
      {"static label and background",
       "<Control Type='BACKGROUND' Name='bg'><Animator ID='12' Pos_x='5' Pos_y='6'/></Control>"
       "<Control Type='STATIC LABEL' Name='logo' Group='3'><Animator ID='LOGO' Pos_x='100' Pos_y='50'/>"
       "</Control>",
       {"Control@Group"}},
      {"list box",
       "<Control Type='LIST BOX' Name='lb' TypeScroll='1'><Animator/>"
       "<Control Type='TEXT COLUMN' Name='col' Text='one\\ntwo\\nthree' ItemIndex='1' Selection='1'>"
       "<Animator Class='GStTtfTextColumnAnimator' Pos_x='10' Pos_y='10' Width='100' Height='60' "
       "Fontsize='12' AlignText='1' ItemHeight='20' ColorBgSel='0x3050A0' ColorFontSel='0xFFFF00' "
       "ColorBgAlpha='200' Color0='0xC0C0C0' Fontname='face.ttf'/></Control>"
       "<Control Type='BUTTON' Name='btnUp'><Animator ID='BTN' Pos_x='120' Pos_y='10'/></Control>"
       "<Control Type='BUTTON' Name='btnDown'><Animator ID='BTN' Pos_x='120' Pos_y='50'/></Control>"
       "</Control>",
       {}},
      {"progress bar",
       "<Control Type='PROGRESS BAR' Name='p'><Animator ID='BACK,BAR,NONE,CAP' Reg_x1='10' Reg_y1='100' "
       "Reg_x2='229' Reg_y2='119' Pos_x='20' Pos_y='105' min='0' max='100' progress='40' passed_alpha='255' "
       "vertical='0' flip='0'/></Control>",
       {}},
      {"slider",
       "<Control Type='SLIDER' Name='s' Group='4' Min='0' Max='50' Step='5' BigStep='20' TrackBarStyle='1' "
       "FixedPosition='1'><Animator ID='TRACK,THUMB,TRACK_ON,THUMB_ON' Orientation='0' delta_min='10' "
       "delta_max='10' DoubleBackground='1' Pos_x='30' Pos_y='40' Reg_x1='30' Reg_y1='37' Reg_x2='150' "
       "Reg_y2='57'/></Control>",
       {},
       60,
       45},
      {"bitmap-font button",
       "<Control Type='BUTTON' Name='fb'><Animator Class='GStBmpFontButtonAnimator' ID='BTN' "
       "Fontname='Small' "
       "Caption='~ab' Translate='1' Pos_x='20' Pos_y='20' MaxTextLength='12'>"
       "<NormalState Fontname='Small' SpaceSize='4' Distance='1' Text_x='5' Text_y='4'/>"
       "<ActiveState Fontname='Big' SpaceSize='6' Distance='3' Text_x='9' Text_y='2'/>"
       "<PressState Fontname='Big' SpaceSize='6' Distance='2' Text_x='10' Text_y='3'/></Animator></Control>",
       {},
       30,
       25},
      {"TrueType buttons",
       "<Control Type='BUTTON' Name='tb'><Animator Class='GStTtfButtonAnimator' ID='BTN' Pos_x='200' "
       "Pos_y='20' Caption='Go\\nnow' Translate='0' Fontname='face.ttf' Fontsize='14' TextColor='0xFFFF00'/>"
       "</Control>"
       "<Control Type='BUTTON' Name='alone'><Animator Class='GStTtfButtonAnimator' Pos_x='200' Pos_y='100' "
       "Caption='btnGo' Translate='1' Fontname='face.ttf' TextColor='0xFF'/></Control>",
       // A translated caption is saved as shown.
       {"Control/Animator@Caption"}},
      {"tab control",
       "<Control Type='TAB CONTROL' Name='tabs' TabIndex='1' Cycled='1'><Animator/>"
       "<Control Type='RADIO GROUP' Name='g' ItemIndex='1'><Animator/>" +
           Radio("r0", 10, 10) + Radio("r1", 40, 10) +
           "</Control>"
           "<Control Type='CONTAINER' Name='p0' Cycled='1'><Animator/>"
           "<Control Type='CHECKBOX' Name='c0'><Animator ID='CB' Pos_x='10' Pos_y='40'/></Control></Control>"
           "<Control Type='CONTAINER' Name='p1' Cycled='0'><Animator/>"
           "<Control Type='STATIC LABEL' Name='l1'><Animator ID='LOGO' Pos_x='10' Pos_y='40'/></Control>"
           "</Control></Control>",
       {"Control@Name", "Control@Cycled"}},
      {"text labels",
       "<Control Type='TEXT LABEL' Name='t'><Animator Class='GStTtfTextLabelAnimator' Pos_x='10' Pos_y='10' "
       "Width='150' Height='40' Fontsize='12' AlignText='2' AlignPos='0' FixedHeight='18' Color='0xFF8000' "
       "Translate='0' Fontname='face.ttf' Caption='Two\\nlines'/></Control>"
       "<Control Type='TEXT LABEL' Name='b'><Animator Class='GStBmpTextLabelAnimator' Pos_x='10' Pos_y='80' "
       "Fontname='Big' Caption='~ab' Translate='1' MaxTextLength='10' Color='0xFF00' Align='0' Distance='3' "
       "FixedFont='0' HChar='20' SpaceSize='8' UnderLineDistance='6' Vertical='0' WChar='20'/></Control>",
       {}},
      {"text columns",
       "<Control Type='TEXT COLUMN' Name='tc' Text='a\\nb\\nc\\nd' ItemIndex='2' Selection='1'>"
       "<Animator Class='GStTtfTextColumnAnimator' Pos_x='10' Pos_y='10' Width='100' Height='50' "
       "Fontsize='12' AlignText='0' ItemHeight='16' ColorBgSel='0x3050A0' ColorFontSel='0xFFFF00' "
       "ColorBgAlpha='255' Color0='0xC0C0C0' Fontname='face.ttf'/></Control>"
       "<Control Type='BMP TEXT COLUMN' Name='bc' Text='ab\\nba\\naa' ItemIndex='1' Selection='1'>"
       "<Animator Class='GStBmpTextColumnAnimator' Pos_x='200' Pos_y='10' Width='100' Height='60' "
       "ItemWidth='100' ItemHeight='20' Color0='0x406080' Alpha='255' AlignText='0' SpaceSize='5' "
       "UnderlineDistance='0' Distance='1' Fontname='Small' HL_OffsetX='2' HL_OffsetY='1' Color1='0xFFFFFF' "
       "MaxChar='25'/></Control>",
       {}},
      {"text edits",
       "<Control Type='TEXTEDIT' Name='e' HardMarker='0' Group='5' Mask='abc' Filter='x' OnChange='cmUnLock' "
       "OnClick='cmUnLock' MaxTextLength='8' Marked='1'><Animator Pos_x='10' Pos_y='10' Width='120' "
       "Height='24' iTypeCurOffsetX='1' iTypeCurOffsetY='2' TabLeft='3' TabRight='3' TabTop='4' "
       "TabBottom='4' Fontsize='12' BackGround='EDITBG' PasswordChar='*' CursorColor='0xFF0000' "
       "Color0='0xFFFFFF' Fontname='face.ttf' FixedHeight='16' Translate='1' Text='abc'/></Control>"
       "<Control Type='TEXTEDIT' Name='be'><Animator Class='GStBMPTextEditAnimator' Pos_x='10' Pos_y='60' "
       "Width='120' Height='24' TabLeft='3' TabRight='3' TabTop='4' TabBottom='4' BackGround='EDITBG' "
       "CursorColor='0xFF' Fontname='Small' FixedHeight='-1' Translate='0' Text='ab'/></Control>",
       {"Control/Animator@iTypeCurOffsetX", "Control/Animator@iTypeCurOffsetY"}},
  };
}

TEST_F(ControlSaveTest, SavedDialogBuildsAgainToTheSamePicture) {
  // The rows share one folder and reuse the same file names, so each row overwrites the files of
  // the one before. A failed ASSERT ends the test and leaves the remaining rows unrun.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    gui_test::WriteDialogFile(folder, "source.xml", "<Dialog>" + c.controls + "</Dialog>");
    // First pass: the dialog from source.xml is drawn and saved as saved.xml, which has to exist
    // before the comparisons and the second pass below.
    const std::vector<uint8_t> source = ShowAndSave("source.xml", c, "saved.xml");
    const std::vector<uint8_t> ground = layertest::Pixels(*layertest::MakeSurface(kWidth, kHeight, kGround));
    // Without this check a case that draws nothing would pass, because two empty pictures are
    // equal.
    ASSERT_NE(source, ground) << "the source dialog draws something";
    GXmlDataset sourceFile;
    GXmlDataset savedFile;
    ASSERT_EQ(sourceFile.Load("skin/source.xml", 219), 1);
    ASSERT_EQ(savedFile.Load("skin/saved.xml", 219), 1);
    // Both walks start at the Dialog elements with an empty path, so attributes of Dialog itself
    // would be checked as well, under a name such as "@Name".
    ExpectKept(sourceFile.Child("Dialog"), savedFile.Child("Dialog"), "", c.dropped);

    // Second pass: the same hover point is used, so a difference in the picture can only come from
    // what the saved file holds.
    const std::vector<uint8_t> rebuilt = ShowAndSave("saved.xml", c, "again.xml");
    EXPECT_TRUE(rebuilt == source) << "the rebuilt dialog draws another picture";
    // The whole text is compared, which also covers the keys Save added on its own and the order
    // of the elements. A value that changes a little with every save would show up here.
    EXPECT_EQ(quorvel_test::TempFolder::Read("skin/again.xml"),
              quorvel_test::TempFolder::Read("skin/saved.xml"));
  }
}

}  // namespace
