// Checks a built game folder with the engine's own readers, so that the game
// meets neither a modal alert, nor a fatal exit, nor a silently broken
// screen for want of a file, an image, a font, a dictionary row, a particle
// script or a sound:
//
//   qcheck GAME_FOLDER boot|full [--without PART]... [--pending DIALOG]...
//
// "boot" checks what start-up needs with the first interface skin; "full"
// checks every skin, every dialog (with the controls, state and listeners
// its screen needs, and that something opens it), every effect and the
// sounds. PART is
// "pictures", "dialogs" or "sound": a part of the data set that this build
// does not make yet; its checks are skipped, and said so. Every problem is
// one line "qcheck: <file>: <problem>" on the standard error. Exit status:
// 0 no problem, 1 problems, 2 wrong arguments.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "game/config/GGameConfig.h"
#include "game/particles/GParticleEffect.h"
#include "game/particles/GParticleLibrary.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test_msgbox.h"
#include "host/core/w32base.h"
#include "host/sound/w32dsound.h"
#include "platform/sound/OggDecoding.h"

namespace fs = std::filesystem;

namespace {

// Every XML file below is loaded with this one key, through LoadXml. GGameConfig::LoadLevels is
// the exception: it takes a path alone.
constexpr uint8_t kXmlKey = 219;
const char* const kCommon = "800x600/Interface/common_skin";
const char* const kGame = "800x600/Game";

// Skins count from 1 here, so Interface(2) is "800x600/Interface/Skin2". The path is relative, as
// are all the paths below: main must have entered the game folder before a check runs.
std::string Interface(int skin) { return "800x600/Interface/Skin" + std::to_string(skin); }

// A conversion that yields null becomes an empty string, so callers can compare and search the
// result without a null test.
std::string Utf8(const GWideString& text) {
  auto bytes = text.ToUtf8();
  return bytes ? std::string(bytes.get()) : std::string();
}

// The dictionary keys the code asks for.
const char* const kCodeKeys[] = {"lblHello",           "lblOnline",   "lblChatOnline", "lblNameExist",
                                 "lblBanner11",        "lblBanner12", "lblBanner21",   "lblBanner22",
                                 "lblBannerCompleted", "HTPText1",    "HTPText2",      "HTPText3",
                                 "HTPText4",           "txtPage"};
// The first screens, and every dialog the code opens by its file name.
const char* const kBootDialogs[] = {"preloader.xml", "bg_wnd.xml", "enter_first_player.xml", "main_menu.xml"};
// This list has two uses: in the full profile it names files that must exist in each skin, and in
// CheckReachable it excuses a dialog that no command names. A dialog opened by a command needs no
// entry here.
const char* const kCodeDialogs[] = {"preloader.xml",          "bg_wnd.xml",
                                    "enter_first_player.xml", "main_menu.xml",
                                    "top_scores.xml",         "how_to_play.xml",
                                    "main_form_solo.xml",     "main_form_duel.xml",
                                    "select_gamemode.xml",    "select_gamemode_duel.xml",
                                    "level_complete.xml",     "level_failed.xml",
                                    "wait_alert.xml",         "able_screensaver_alert.xml",
                                    "scr_saver_wnd.xml"};
// What each screen's code looks up in its dialog file: the normal state
// that runs it, the listeners it needs and the controls it finds by name
// (in the dialog or inside any group of it). A control the code does not
// find is skipped without a word, so a screen without one silently loses
// what the control does.
struct ScreenNeeds {
  // Compared with the bare file name, without the skin's folder, so one entry serves every skin.
  const char* file;
  const char* state;  // null: the dialog's own
  // Each must occur as the Class of some Listener element, at any depth of the dialog.
  std::vector<const char*> listeners;
  // Compared exactly, case included, with the Name attributes that Collect gathers.
  std::vector<const char*> controls;
};
// Three entries of kScreenNeeds copy this list. It must stay defined above that table: both are
// built at run time, in the order they stand in the source, and a later definition would be copied
// before it was built.
const std::vector<const char*> kUserScreenControls = {"Background",
                                                      "edName",
                                                      "btnOk",
                                                      "btnCancel",
                                                      "lblNameExist",
                                                      "AvatarVolImg",
                                                      "btn_arrow_left_avtr",
                                                      "btn_arrow_right_avtr",
                                                      "btnAddAvatar"};
// A dialog without an entry here still has its listener classes checked against kListenerClasses,
// but no state or control is asked of it. Empty lists likewise ask for nothing beyond the state.
const ScreenNeeds kScreenNeeds[] = {
    {"preloader.xml", "GPreloaderWnd", {}, {}},
    {"main_menu.xml", "GGMenuWndNormalState", {}, {"lblProfName", "lblOnline", "btnChat"}},
    {"intro.xml",
     "GIntroDialog",
     {},
     {"Flash_movie", "progressbar", "bgProgressBar", "bgShooter", "ZavuRaziv"}},
    {"enter_first_player.xml", "GNewUserWndNormalState", {"GNewUserWndControlListener"}, kUserScreenControls},
    {"new_user.xml", "GNewUserWndNormalState", {"GNewUserWndControlListener"}, kUserScreenControls},
    {"edit_user.xml", "GEditUserWndNormalState", {"GEditUserWndControlListener"}, kUserScreenControls},
    {"select_profile.xml",
     "GSelectProfileWndNormalState",
     {"GSelectProfileWndControlListener"},
     {"Background", "AvatarVolImg", "lbContainer", "lbProfileList", "lbAvatarList", "btnNew", "btnDelete",
      "btnAccept", "btnCancel"}},
    {"options.xml",
     "GOptionsWndNormalState",
     {"GOptionsWndControlListener"},
     {"cbMusic",
      "slMusic",
      "lblMusic",
      "cbSound",
      "slSound",
      "cbFullscreen",
      "cbScreenSaver",
      "SkinSelector",
      "rbSkin0",
      "rbSkin1",
      "rbSkin2",
      "lblSkin1",
      "lblSkin2",
      "lblSkin3",
      "imgSkin1",
      "imgSkin2",
      "imgSkin3",
      "btn_arrow_left_buble",
      "btn_arrow_right_buble",
      "BubleVolImg",
      "btnAccept",
      "btnCancel"}},
    {"top_scores.xml",
     "GTop10NormalState",
     {"GTop10WndControlListener"},
     {"lbTop10Cont", "lbPlayrerName", "lbPlayrerScore", "btnClear", "StatMode", "rbstat0", "rbstat1",
      "rbstat2"}},
    {"chat.xml",
     "GChatNormalState",
     {"GChatWndControlListener", "GScrolListBoxListener"},
     {"lblOnline", "lbChatContainerIn", "lbChatList", "slChatSlider", "btnUp", "btnDown", "edChatEdit",
      "btnClose"}},
    {"login.xml", "GLoginNormalState", {"GLoginWndControlListener"}, {"edLogin", "edPassword"}},
    {"how_to_play.xml",
     nullptr,
     {"GHTPWndControlListener"},
     {"pbIndicator", "txtPage", "lblHTPText", "lblCursor", "lblCursor2", "lblMouse", "lblMouse_LB_Press",
      "lblScrSaver", "btnClose"}},
    {"level_complete.xml", "GLevelCompleteNormalState", {}, {}},
    {"main_form_solo.xml",
     nullptr,
     {},
     {"Background", "txtLevel", "txtScores", "lblUserName", "pbIndicator", "AvatarVolImg"}},
    {"main_form_duel.xml",
     nullptr,
     {},
     {"Background", "txtLevel", "txtScores", "lblUserName", "pbIndicator", "AvatarVolImg", "lblOponentName",
      "txtOpScores", "Baner1", "Baner2", "BanerBtn1", "BanerBtn2", "BG_online"}},
};
// The names the game's listener factory makes.
const char* const kListenerClasses[] = {
    "GTestControlListener",       "GGroupControlListener",      "GSelectProfileWndControlListener",
    "GTop10WndControlListener",   "GChatWndControlListener",    "GLoginWndControlListener",
    "GSeminarTabControlListener", "GNewUserWndControlListener", "GEditUserWndControlListener",
    "GHTPWndControlListener",     "GScrolListBoxListener",      "GOptionsWndControlListener"};
// Events SFX/scheme.xml must define. Further events in the file are accepted, and their sounds are
// decoded too.
const char* const kSfxEvents[] = {
    "OnButtonSelect", "OnButtonClick",   "OnIntro1",   "OnIntro2",    "OnIntro3",   "OnIntro4",
    "OnIntro5",       "OnLevelComplete", "OnShoot",    "OnExplosion", "OnStick",    "OnDropDown",
    "OnDropBigDown",  "OnCollision",     "OnFirework", "OnFirework0", "OnColor_out"};
// Events MUSIC/scheme.xml must define. The comparison is exact, so "Win" would not stand in for
// "win".
const char* const kMusicEvents[] = {"Menu", "Game1", "Game2", "win", "Game3"};
// Two of these labels begin another one: stAppear begins stAppearEnd, and stDropDown begins
// stDropDownEnd. CheckAnimation therefore looks at the order of labels in a file as well as their
// presence.
const char* const kBubbleLabels[] = {"stAppear",    "stAppearEnd", "stDefault",
                                     "stHighlight", "stDropDown",  "stDropDownEnd"};
// All ten must be present and written in decimal. VelMin and VelMax get no further check, as
// CheckField does not keep them.
const char* const kFieldAttributes[] = {"CellRadius", "BallRadius", "VelMin",      "VelMax", "FieldX",
                                        "FieldY",     "FieldWidth", "FieldHeight", "GunY",   "Scale"};
// The particle effects the game core starts on its fields whatever the
// graphics files say: the pointer effect and both sets' bursts.
const int kCoreEffects[] = {0, 1, 2, 3, 4, 5, 13, 19, 20, 21, 22, 23, 24, 25, 26};

// The size and place of one playing field. Width and height count cells; the radii, gunY, x and y
// are in the pixels of the 800 x 600 screen.
struct Field {
  int cellRadius = 0, ballRadius = 0, width = 0, height = 0, gunY = 0, scale = 0, x = 0, y = 0;
  // Stays false when the file or its Constant element cannot be read. Comparisons between fields
  // test it first, so that one missing file does not bring a string of false mismatches.
  bool read = false;
};

// Runs the checks and carries what one finds to the next. The order in Run matters:
// CheckGameConfig fills skinPaths and defaultSets for the picture checks, CheckFonts fills
// bitmapFonts for the dialogs, and pictures and dialogs add to effects before the particle scripts
// are read.
class Checker {
 public:
  // Set by main before Run. It widens the checks from the first skin to three and turns on the
  // screen, reachability, demo and sound checks.
  bool full = false;
  // Parts given with --without; Has looks them up here.
  std::set<std::string> without;
  std::set<std::string> pending;  // dialogs of screens not built yet
  // Raised once by each call of Problem. main turns it into the exit status, so a finding that
  // bypasses Problem would not fail the run.
  int problems = 0;

  // The attribute's numbers are 3 and 4, not 2 and 3, because the hidden this pointer counts as
  // the first argument. A message longer than 1023 bytes is cut to fit the buffer.
  void Problem(const std::string& file, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "qcheck: %s: %s\n", file.c_str(), text);
    ++problems;
  }
  // True for a part that was not excluded. Without "pictures" the store in Run stays null, and the
  // later checks take a null store as the sign to skip images.
  bool Has(const char* part) const { return without.count(part) == 0; }
  // Reports the missing file itself, so a caller need only return or continue. A folder of that
  // name counts as missing too.
  bool Exists(const std::string& path) {
    if (fs::is_regular_file(path)) return true;
    Problem(path, "missing");
    return false;
  }

  // A scrambled XML file and its root element, or null with a problem.
  std::unique_ptr<GXmlDataset> LoadXml(const std::string& path, const char* root, GXmlDataset** element) {
    *element = nullptr;
    // Exists has already reported the file, so a second problem for the same cause is avoided.
    if (!Exists(path)) return nullptr;
    auto doc = std::make_unique<GXmlDataset>();
    // Load returns 1 for success; any other result is taken as a failure.
    if (doc->Load(path.c_str(), kXmlKey) != 1) {
      Problem(path, "does not parse as scrambled XML");
      return nullptr;
    }
    *element = doc->Child(root);
    // The element lies inside the document, so the caller must keep the returned document for as
    // long as it uses the element. That is why callers hold `doc` even where they never touch it
    // again.
    if (*element == nullptr) {
      Problem(path, "has no %s element", root);
      return nullptr;
    }
    // From here on both results are set. A null return therefore covers every failure, and callers
    // test the document alone.
    return doc;
  }

  // Alert boxes shown since the last call, each a problem of `file`.
  void TakeAlerts(const std::string& file) {
    // The list is emptied after it is reported, or the alerts of one file would be blamed again on
    // the next file checked.
    for (const auto& box : w32test::MessageBoxes()) Problem(file, "alert: %s", box.text.c_str());
    w32test::ResetMessageBoxes();
  }

  // Integer attributes the engine reads as hexadecimal when they begin with
  // '0' or 'x', so a decimal value must not.
  void DecimalAttributes(const std::string& file, GXmlDataset* element, const char* const* names,
                         size_t count) {
    // "18" passes and so does a lone "0", which is zero in either base. "018" is reported, because
    // read as hexadecimal it would mean 24.
    for (size_t i = 0; i < count; ++i) {
      // A missing attribute and an empty one both give an empty string here, and both are reported
      // as lacking.
      const std::string value = Utf8(element->GetAttributeString(names[i], ""));
      if (value.empty()) {
        Problem(file, "%s lacks %s", Utf8(element->GetName()).c_str(), names[i]);
      } else if (value.size() > 1 && (value[0] == '0' || value[0] == 'x')) {
        Problem(file, "%s=\"%s\" would be read as hexadecimal", names[i], value.c_str());
      }
    }
  }

  // Looks for the two files by presence alone, in either profile; their contents are not opened.
  void CheckFlash() {
    Exists("flash8.ocx");
    Exists("800x600/ZembraMultiplayer.swf");
  }

  // Reads one field file and tests it by itself; comparing fields is left to CheckGameConfig. The
  // result is returned even when a test fails, with `read` set, so that the comparisons still run
  // on the values found.
  Field CheckField(const std::string& name) {
    Field f;
    const std::string path = std::string(kGame) + "/" + name;
    GXmlDataset* game = nullptr;
    auto doc = LoadXml(path, "Game", &game);
    if (doc == nullptr) return f;
    GXmlDataset* constants = game->Child("Constants");
    GXmlDataset* c = constants != nullptr ? constants->Child("Constant") : nullptr;
    if (c == nullptr) {
      Problem(path, "has no Game/Constants/Constant element");
      return f;
    }
    // Runs before the values are read. The defaults below then serve to carry on with the other
    // tests, since an attribute that falls back to one has been reported already.
    DecimalAttributes(path, c, kFieldAttributes, std::size(kFieldAttributes));
    f.cellRadius = c->GetAttributeInt("CellRadius", 21);
    f.ballRadius = c->GetAttributeInt("BallRadius", 18);
    f.width = c->GetAttributeInt("FieldWidth", 10);
    f.height = c->GetAttributeInt("FieldHeight", 10);
    f.gunY = c->GetAttributeInt("GunY", 500);
    f.scale = c->GetAttributeInt("Scale", 1);
    f.x = c->GetAttributeInt("FieldX", 0);
    f.y = c->GetAttributeInt("FieldY", 0);
    f.read = true;
    // Equal radii are refused as well: a ball must be strictly smaller than its cell.
    if (f.ballRadius >= f.cellRadius)
      Problem(path, "BallRadius %d is not below CellRadius %d", f.ballRadius, f.cellRadius);
    // Rows are taken as one cell diameter apart. With 10 rows of radius 21 the last row is at 9 *
    // 42 = 378, so a gun at 500 passes and one at 378 does not.
    if (f.gunY <= (f.height - 1) * 2 * f.cellRadius)
      Problem(path, "GunY %d does not lie below the last row (%d)", f.gunY,
              (f.height - 1) * 2 * f.cellRadius);
    // One cell radius is added beyond the full cells of a row. Ten cells of radius 21 starting at
    // x 0 thus reach 10 * 42 + 21 = 441, well within 800.
    const int right = f.x + f.width * 2 * f.cellRadius + f.cellRadius;
    // The lower edge is the gun's centre plus one cell radius. With y 0, GunY 500 and radius 21
    // that is 521, within 600.
    if (f.x < 0 || f.y < 0 || right > 800 || f.y + f.gunY + f.cellRadius > 600)
      Problem(path, "the field and its gun do not fit the 800 x 600 screen");
    // kMaxCells comes from the engine's own configuration class, so the limit follows the game if
    // it changes. Zero and negative sizes are caught by the lower bounds.
    if (f.scale < 1 || f.width < 1 || f.width > GGameConfig::kMaxCells || f.height < 2 ||
        f.height > GGameConfig::kMaxCells)
      Problem(path, "a size or scale the game refuses");
    // Reached with `read` true, even when some test above has reported a problem.
    return f;
  }

  // Checks the four field files singly, then against each other, and then goes on to the levels
  // and skins. The result for field1.xml is not kept, as no comparison uses it.
  void CheckGameConfig() {
    CheckField("field1.xml");
    const Field duel = CheckField("field1m.xml");
    const Field opponent = CheckField("field2.xml"), demo = CheckField("field3.xml");
    const std::string game = kGame;
    if (duel.read && opponent.read) {
      // Both sides of a duel must have the same number of columns and rows.
      if (duel.width != opponent.width || duel.height != opponent.height)
        Problem(game + "/field2.xml", "the opponent's grid differs from field1m.xml's");
      // Radius times scale must agree. Radius 20 at scale 1 matches radius 10 at scale 2, since
      // both give 20, so the fields may differ in drawn size and still share shots.
      if (duel.cellRadius * duel.scale != opponent.cellRadius * opponent.scale)
        Problem(game + "/field2.xml", "a shot recorded on field1m.xml does not map onto this field");
    }
    if (opponent.read && demo.read && opponent.cellRadius != demo.cellRadius)
      Problem(game + "/field3.xml",
              "the demo field's cells differ from the opponent's (both use the small bubbles)");
    // The duel field is passed on because the level layouts are measured against its grid.
    CheckLevels(duel);
    // Must come before any picture check, since it fills the bubble folders and default sets those
    // checks look up.
    CheckSkins();
  }

  // Reads levels.xml twice: as plain XML, to see what the file holds, and through GGameConfig, to
  // see what the game gets from it. Comparing the two shows levels that are written but not read.
  void CheckLevels(const Field& duel) {
    const std::string path = game() + "/levels.xml";
    GXmlDataset* levels = nullptr;
    auto doc = LoadXml(path, "Levels", &levels);
    if (doc == nullptr) return;
    for (const char* name : {"Seeds", "Singleplayer", "Multiplayer", "CPUMHzThreshold",
                             "OpenScreenSaverScore", "TellFriendLetterMesage"}) {
      // A missing element is reported without stopping, so that one run lists them all. The code
      // below copes with each of them being absent.
      if (levels->Child(name) == nullptr) Problem(path, "has no %s element", name);
    }
    // A separate configuration made for this check alone, loaded by the same LoadLevels call that
    // the counts below put to the test.
    GGameConfig config;
    config.SetDefaultConstants(nullptr);
    config.LoadLevels(path.c_str());
    if (config.randomSeeds.Count() < 10)
      Problem(path, "%d seeds; a duel draws one of the first 10", config.randomSeeds.Count());
    // A Level that the engine skips (the run broken by another element)
    // would leave the list shorter than the file.
    for (const char* list : {"Singleplayer", "Multiplayer"}) {
      // Null when the list is missing. The count then stays 0 and the comparison with what the
      // engine read still works.
      GXmlDataset* element = levels->Child(list);
      // Counts Level elements wherever they stand among the children. For Level, Level, Note,
      // Level it reaches 3; if the engine stops at Note and reads 2, the counts differ and the
      // break is reported.
      int inFile = 0;
      if (element != nullptr)
        for (GXmlDataset* l = element->Child(nullptr); l != nullptr; l = element->NextChild(l, nullptr))
          inFile += l->GetName() == "Level" ? 1 : 0;
      // The first letter is enough to tell the two list names apart.
      const int read = list[0] == 'S' ? config.soloLevels.Count() : config.multiplayerLevels.Count();
      if (read == 0) Problem(path, "no %s levels", list);
      if (read != inFile)
        Problem(path, "%d of the %d %s levels are read: the Level run is broken", read, inFile, list);
    }
    // Levels are numbered from 0 here and from 1 in the messages, which is why i + 1 is printed.
    for (int i = 0; i < config.soloLevels.Count(); ++i) {
      const GLevelInfo& level = **config.soloLevels.At(i);
      CheckColours(path, "solo", i, level);
      if (level.lines < 0 || (duel.read && level.lines >= duel.height - 1))
        Problem(path, "solo level %d starts with %d full rows", i + 1, level.lines);
      if (level.addCoef < 1) Problem(path, "solo level %d has AddCoef %d", i + 1, level.addCoef);
    }
    for (int i = 0; i < config.multiplayerLevels.Count(); ++i) {
      const GLevelInfo& level = **config.multiplayerLevels.At(i);
      CheckColours(path, "duel", i, level);
      // A layout holds one entry for each cell of the duel grid, so a field of 10 by 10 needs
      // exactly 100. The test is skipped when the field itself could not be read.
      if (duel.read && level.layout.Count() != duel.width * duel.height)
        Problem(path, "duel level %d lays out %d cells, the duel field has %d", i + 1, level.layout.Count(),
                duel.width * duel.height);
    }
    // A missing element is passed over here because the loop over the names at the top has
    // reported it.
    if (GXmlDataset* mail = levels->Child("TellFriendLetterMesage")) {
      for (const char* name : {"To", "Subject", "Body"}) {
        const std::string text = Utf8(mail->GetAttributeString(name, ""));
        // The text must arrive already escaped: "Hello%20there" passes and "Hello there" is
        // reported. An empty or missing attribute passes, and the percent sequences themselves are
        // not verified.
        if (text.find_first_of(" &?#\"<>\n") != std::string::npos)
          Problem(path, "TellFriendLetterMesage %s is not escaped for a mailto address", name);
      }
    }
  }

  // Shared by solo and duel levels; `kind` serves only to word the message.
  void CheckColours(const std::string& path, const char* kind, int i, const GLevelInfo& level) {
    if (level.colors.Count() < 1 || level.colors.Count() > 6)
      Problem(path, "%s level %d deals %d colour entries (1 to 6)", kind, i + 1, level.colors.Count());
    // Colours run from 0 to 5, matching the six Bubble elements of a graphics file. The same
    // colour may be listed twice, as repeats are not tested.
    for (int c = 0; c < level.colors.Count(); ++c) {
      if (*level.colors.At(c) < 0 || *level.colors.At(c) > 5)
        Problem(path, "%s level %d deals colour %d", kind, i + 1, *level.colors.At(c));
    }
  }

  // Gives the folder as a std::string, so that a literal can be appended to it with +.
  static std::string game() { return kGame; }

  // Fills skinPaths and defaultSets as well as checking them. If skins.xml does not load both stay
  // empty, and BubbleFolder and CheckPictures fall back to values of their own.
  void CheckSkins() {
    const std::string path = game() + "/skins.xml";
    GXmlDataset* skins = nullptr;
    auto doc = LoadXml(path, "Skins", &skins);
    if (doc == nullptr) return;
    for (GXmlDataset* s = skins->Child("Skin"); s != nullptr; s = skins->NextChild(s, "Skin"))
      skinPaths.push_back(Utf8(s->GetAttributeString("Path", "")));
    // A wrong count does not end the check. Paths that were found are used and missing ones get
    // the fallback in BubbleFolder.
    if (skinPaths.size() != 3)
      Problem(path, "%zu Skin elements; the game has 3 interface skins", skinPaths.size());
    GXmlDataset* shadow = skins->Child("BGShadowColor");
    GXmlDataset* defaults = skins->Child("BubblesDefault");
    for (int s = 1; s <= 3; ++s) {
      const std::string key = "Skin" + std::to_string(s);
      const std::string colour = shadow != nullptr ? Utf8(shadow->GetAttributeString(key.c_str(), "")) : "";
      // From one to six hexadecimal digits pass, so "102030" is accepted. "0x1020" has six
      // characters but fails on the x.
      if (colour.empty() || colour.size() > 6 ||
          colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Problem(path, "BGShadowColor %s \"%s\" is not RRGGBB in hexadecimal without a prefix", key.c_str(),
                colour.c_str());
      // -1 stands for both a missing element and a missing attribute, and it lies outside the
      // range tested next.
      const int set = defaults != nullptr ? defaults->GetAttributeInt(key.c_str(), -1) : -1;
      if (set < 0 || set > 7) Problem(path, "BubblesDefault %s is not a bubble set 0 to 7", key.c_str());
      // The value is forced into range even after a problem, so -1 becomes 0 and 9 becomes 7. Each
      // skin thus gets an entry, and CheckPictures can index the list by skin and build a file
      // name from it.
      defaultSets.push_back(std::clamp(set, 0, 7));
    }
  }

  // ---- Fonts ----

  void CheckFonts() {
    // The trailing slash is needed because file names are appended directly, both here and in the
    // folder handed to the font manager.
    const std::string folder = std::string(kCommon) + "/";
    GXmlDataset* manager = nullptr;
    auto doc = LoadXml(folder + "fonts.xml", "FontManager", &manager);
    // On this return bitmapFonts stays empty, so each bitmap font that a dialog names will be
    // reported as well.
    if (doc == nullptr || !Exists(folder + "bmst.bin")) return;
    // The manager is made with a plain pointer to this store. Locals are destroyed in reverse
    // order, so declaring the store first makes it outlive the manager.
    std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(kCommon, 5000, 3600));
    std::unique_ptr<GBmpFontManager> fonts(GBmpFontManager::Create(store.get()));
    // Drops whatever alerts came up while the store and manager were made, so that those taken
    // below belong to the loading of fonts.xml.
    w32test::ResetMessageBoxes();
    if (fonts->Load(GWideString("fonts.xml"), GWideString(folder.c_str())) != 1)
      Problem(folder + "fonts.xml", "the font manager does not load it");
    TakeAlerts(folder + "fonts.xml");
    for (int i = 0; i < fonts->GetFontCount(); ++i) {
      GBmpFont* font = fonts->GetFont(i);
      const std::string name = Utf8(font->GetName());
      // CheckLook later compares the Fontname of a bitmap-font look with these names. A font
      // without glyphs is kept too, so it is reported once here and not again by each dialog.
      bitmapFonts.insert(name);
      if (font->GetGlyphCount() == 0) Problem(folder + "fonts.xml", "font %s has no glyphs", name.c_str());
    }
    // Catches a font that is listed but was not built, which the loop above cannot see because it
    // visits the built ones.
    if (fonts->GetFontCount() != fonts->GetEntryCount())
      Problem(folder + "fonts.xml", "%d fonts listed, %d built", fonts->GetEntryCount(),
              fonts->GetFontCount());
  }

  // ---- Pictures ----

  // The store as the game holds it with interface skin `skin`: the common
  // images, the bubble skin's, the interface skin's and the particles'.
  std::unique_ptr<GBitmapStore> SkinStore(int skin) {
    // The files are tested first and the engine loads them afterwards, and only if nothing is
    // missing. A null result tells Run to go on without images for this skin.
    const std::string bubbles = BubbleFolder(skin);
    const std::string folders[] = {bubbles, Interface(skin), Interface(skin) + "/PARTICLES"};
    // In the order of `folders`: the most records each may hold before its images run past its
    // range in the store.
    const int budgets[] = {999, 999, 501};
    // Tested without a message: CheckFonts has run by now and reports this file itself when
    // fonts.xml loads.
    bool complete = fs::is_regular_file(std::string(kCommon) + "/bmst.bin");
    for (int i = 0; i < 3; ++i) {
      const std::string index = folders[i] + "/bmst.bin";
      if (!Exists(index)) {
        complete = false;
        // Without an index there is no header to read. The loop still goes on, so that the other
        // folders' missing files are listed in the same run.
        continue;
      }
      std::ifstream in(index, std::ios::binary);
      // Two counts of two bytes each, low byte first: data files, then records. The bytes 02 00 2C
      // 01 mean 2 data files and 300 records.
      uint8_t bytes[4] = {};
      in.read(reinterpret_cast<char*>(bytes), 4);
      const int records = bytes[2] | bytes[3] << 8;
      // A file shorter than four bytes puts the stream in a failed state and is treated like one
      // that lists nothing.
      if (!in || records == 0) {
        Problem(index, "lists no record; the game ends when it loads this folder");
        complete = false;
      } else if (records > budgets[i]) {
        // Too many records are reported but do not stop the loading, unlike a missing file or an
        // empty index.
        Problem(index, "%d records, more than the %d its index range holds", records, budgets[i]);
      }
      // Data files are numbered from 0, so a count of 2 asks for bmdt0.bin and bmdt1.bin.
      for (int f = 0; f < (bytes[0] | bytes[1] << 8); ++f) {
        if (!Exists(folders[i] + "/bmdt" + std::to_string(f) + ".bin")) complete = false;
      }
    }
    // An incomplete set is kept away from the engine's loader: the game ends on an index without
    // records, and this program, using the same code, must live to report the rest.
    if (!complete) return nullptr;
    std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(kCommon, 5000, 3600));
    if (store == nullptr) return nullptr;
    // Bubbles go in at index 1000, the interface at 2000 and the particles at 3000. Image and
    // CheckStoreNames divide an index by 1000 to tell which folder a picture came from, so they
    // depend on these bases.
    store->ReloadRange(bubbles.c_str(), 1000, -1);
    store->FreeRange(2000, 3000);
    store->ReloadRange(Interface(skin).c_str(), 2000, -1);
    store->ReloadRange((Interface(skin) + "/PARTICLES").c_str(), 3000, -1);
    // Alerts from all the loads above are reported under the interface folder, whichever of them
    // raised the alert.
    TakeAlerts(Interface(skin));
    return store;
  }

  std::string BubbleFolder(int skin) const {
    // Skins count from 1 and the list from 0. With too few entries in skins.xml the path is built
    // from the number, such as "800x600/Game/Skin3".
    return skin - 1 < static_cast<int>(skinPaths.size()) ? skinPaths[skin - 1]
                                                         : "800x600/Game/Skin" + std::to_string(skin);
  }

  // The index of a named image, or -1 with a problem of `file`.
  int Image(GBitmapStore& store, const std::string& file, const std::string& name, int frames, bool plane) {
    // Frames have no names of their own here: the name gives the first, and the rest are the
    // indexes straight after it.
    const int index = store.FindByName(name.c_str(), 0, -1);
    // Any alert raised by the lookup is dropped, since a failed one is reported below with the
    // file that asked for the image.
    w32test::ResetMessageBoxes();
    if (index < 0) {
      Problem(file, "names the image %s, which no folder of the skin holds", name.c_str());
      return -1;
    }
    for (int k = 0; k < frames; ++k) {
      const GImage* image = store.GetImage(index + k);
      // A run of frames must stay within its folder's thousand. An image at 1999 that needs 2
      // frames fails at k = 1, since 2000 belongs to the next folder even if a picture is there.
      if (image == nullptr || (k > 0 && (index + k) / 1000 != index / 1000)) {
        Problem(file, "image %s needs %d frames, it has %d", name.c_str(), frames, k);
        return index;
      }
      // A caller sets `plane` when the image must have transparency. Each frame is tested, because
      // one of them may lack it while the first has it.
      if (plane && image->GetPlane() == nullptr) {
        Problem(file, "image %s (frame %d) has no transparency plane", name.c_str(), k);
        return index;
      }
    }
    return index;
  }

  // Looks for one name used in two folders, which share a single store and a single lookup by
  // name.
  void CheckStoreNames(GBitmapStore& store, const std::string& folder) {
    std::map<std::string, int> seen;
    for (int i = 0; i < store.GetFixedCount(); ++i) {
      const GImage* image = store.GetImage(i);
      // Empty slots and unnamed pictures are passed over; otherwise all the unnamed ones would
      // seem to share a name.
      if (image == nullptr || image->name[0] == '\0') continue;
      const std::string name(image->name);
      if (name == "BGR_GRAY") Problem(folder, "image %d is named BGR_GRAY, which the game makes itself", i);
      // emplace keeps the first index seen for a name, so later ones are all compared with that
      // one.
      const auto [where, fresh] = seen.emplace(name, i);
      // Images 1005 and 2010 with the same name are reported, since they come from different
      // folders. 1005 and 1006 are not, as repeats within one folder are accepted.
      if (!fresh && where->second / 1000 != i / 1000)
        Problem(folder, "images %d and %d are both named %s", where->second, i, name.c_str());
    }
  }

  void CheckAnimation(const std::string& path) {
    GXmlDataset* frames = nullptr;
    auto doc = LoadXml(path, "Frames", &frames);
    if (doc == nullptr) return;
    // Read as text and not as a number, so that a missing value can be told from any number given.
    if (frames->GetAttributeString("Speed", "").IsEmpty()) Problem(path, "Speed is not given");
    GXmlDataset* first = frames->Child("Frame");
    // Values not given default to the frame before, and to 0 on the first:
    // a bubble whose first frame gives no Alpha never shows.
    if (first == nullptr || first->GetAttributeString("Alpha", "").IsEmpty())
      Problem(path, "the first frame gives no Alpha: the bubble would stay invisible");
    // Kept in file order, not sorted, because the test below depends on which label comes first.
    std::vector<std::string> labels;
    for (GXmlDataset* f = first; f != nullptr; f = frames->NextChild(f, "Frame")) {
      const std::string label = Utf8(f->GetAttributeString("KeyFrame", ""));
      if (!label.empty()) labels.push_back(label);
    }
    for (const char* wanted : kBubbleLabels) {
      // A jump finds the first label that begins with the text.
      const auto found = std::find_if(labels.begin(), labels.end(),
                                      [&](const std::string& l) { return l.rfind(wanted, 0) == 0; });
      // With stDropDownEnd placed before stDropDown, a search for stDropDown stops at
      // stDropDownEnd. The label found is then not the one wanted, and the order is reported.
      if (found == labels.end() || *found != wanted)
        Problem(path, "key frame %s %s", wanted,
                found == labels.end() ? "is missing" : "comes after a longer label");
    }
  }

  // Checks one graphics file of a bubble set, looks up its pictures in the store and follows it to
  // its animation files. It also notes the particle effects the set uses, to be read later by
  // CheckParticleScript.
  void CheckGraphics(GBitmapStore& store, int skin, const std::string& name) {
    const std::string folder = BubbleFolder(skin), path = folder + "/" + name;
    GXmlDataset* graphics = nullptr;
    auto doc = LoadXml(path, "Graphics", &graphics);
    if (doc == nullptr) return;
    const int offset = graphics->GetAttributeInt("ParticlesOffset", 0);
    // One effect for each colour, counted from the offset. Offset 0 gives 0 to 5 and then 19; an
    // offset of 20 gives 20 to 25 and then 26.
    for (int c = 0; c < 6; ++c) effects.insert(offset + c);
    effects.insert(offset == 0 ? 19 : 26);
    int colour = 0;
    // A Bubble's colour is its position in the file, counted from 0, so moving an element changes
    // which colour it describes.
    for (GXmlDataset* b = graphics->Child("Bubble"); b != nullptr;
         b = graphics->NextChild(b, "Bubble"), ++colour) {
      // Used when the element names no image: the third Bubble falls back to BUBBLE_2, and its
      // animation below to bubble2.xml.
      const std::string fallback = "BUBBLE_" + std::to_string(colour);
      Image(store, path, Utf8(b->GetAttributeString("BaseFrameLabel", fallback.c_str())), 1, true);
      const std::string animation = "bubble" + std::to_string(colour) + ".xml";
      CheckAnimationOnce(folder + "/" + Utf8(b->GetAttributeString("AnimatorName", animation.c_str())));
    }
    if (colour != 6) Problem(path, "%d Bubble elements, the game deals 6 colours", colour);
    GXmlDataset* shadow = graphics->Child("Shadow");
    if (shadow == nullptr) {
      Problem(path, "has no Shadow element");
      return;
    }
    // The labels of all three interface skins must be given, whichever skin is being checked.
    for (int s = 1; s <= 3; ++s) {
      const std::string key = "BaseFrameLabel" + std::to_string(s);
      if (shadow->GetAttributeString(key.c_str(), "").IsEmpty())
        Problem(path, "Shadow lacks %s", key.c_str());
    }
    // Only this skin's label is looked up as an image, because the store holds the pictures of one
    // interface skin at a time.
    const std::string key = "BaseFrameLabel" + std::to_string(skin);
    Image(store, path, Utf8(shadow->GetAttributeString(key.c_str(), "SHADOW")), 1, true);
    CheckAnimationOnce(folder + "/" + Utf8(shadow->GetAttributeString("AnimatorName", "shadow.xml")));
  }

  // Several graphics files may name the same animation. insert tells whether the path is new, so
  // each file is read once and its problems are not repeated.
  void CheckAnimationOnce(const std::string& path) {
    if (animations.insert(path).second) CheckAnimation(path);
  }

  // Checks images needed by fixed names, then the graphics files of the bubble sets. The store
  // must be the one SkinStore built for this same skin.
  void CheckPictures(GBitmapStore& store, int skin) {
    const std::string folder = Interface(skin);
    CheckStoreNames(store, folder);
    Image(store, folder, "CURSOR", 1, false);
    Image(store, folder, "AVATARS", 25, true);
    Image(store, folder, "INTRO_PROGRESS_BAR", 1, true);
    Image(store, BubbleFolder(skin), "BUBLESKINS", 8, false);
    // 0 is used when skins.xml could not be read and the list is empty.
    const int defaultSet = skin - 1 < static_cast<int>(defaultSets.size()) ? defaultSets[skin - 1] : 0;
    // The start-up profile checks set 1 and the skin's default; if they are the same, the std::set
    // keeps one.
    std::set<int> sets = {1, defaultSet};
    if (full) sets = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int set : sets) {
      // Sets count from 0 but file names from 1, so set 1 means graphics1_2.xml and
      // graphics2_2.xml.
      for (int number = 1; number <= 2; ++number)
        CheckGraphics(store, skin,
                      "graphics" + std::to_string(number) + "_" + std::to_string(set + 1) + ".xml");
    }
  }

  // ---- Particle scripts ----

  void CheckParticleScript(GBitmapStore* store, int skin, int number) {
    // The script is first checked as plain XML and then loaded through the engine's particle
    // library. The second half needs a store and is skipped when it is null.
    const std::string folder = Interface(skin) + "/";
    const std::string path = folder + "Particles/scrpt/ptclfx_" + std::to_string(number) + ".prt";
    GXmlDataset* fx = nullptr;
    auto doc = LoadXml(path, "ParticleFx", &fx);
    if (doc == nullptr) return;
    GXmlDataset* units = fx->Child("SyntaxUnits");
    GXmlDataset* animation = fx->Child("AnimationStrtg");
    if (units == nullptr || fx->Child("Total") == nullptr || animation == nullptr) {
      Problem(path, "lacks SyntaxUnits, Total or AnimationStrtg");
      // The tests below use these elements without asking again whether they exist.
      return;
    }
    // Visits the children whatever their names, since each kind of unit needs the same six values.
    for (GXmlDataset* unit = units->Child(nullptr); unit != nullptr; unit = units->NextChild(unit, nullptr)) {
      GArray<int32_t> tune;
      unit->GetAttributeIntList("tune", tune, " ,\t\n");
      if (tune.Count() != 6)
        Problem(path, "%s has %d tune values, not 6", Utf8(unit->GetName()).c_str(), tune.Count());
    }
    if (units->Child("ipAgeStrtg") == nullptr)
      Problem(path, "has no ipAgeStrtg: its particles would die at once");
    if (store == nullptr) return;
    // A new library for each script and skin, so an effect loaded earlier from another skin's
    // folder cannot answer for this one.
    GParticleLibrary library;
    library.Bind(store, GWideString(folder.c_str()));
    w32test::ResetMessageBoxes();
    GParticleEffect* effect = library.GetEffect(number);
    TakeAlerts(path);
    if (effect == nullptr) {
      Problem(path, "the particle library does not load it");
      return;
    }
    if (effect->ageCurve == nullptr) Problem(path, "the age curve is not built (strategy name?)");
    // An effect without a clip draws no picture, so there is no image to look up.
    if (effect->clip == nullptr) return;
    // The frames a particle steps through, and those it picks from at random.
    const std::string label = Utf8(animation->GetAttributeString("LabelRes", ""));
    // The random choice can reach Rnd_X + Offset_X frames. With NumOfFrames 1, Rnd_X 4 and
    // Offset_X 2 the image needs max(1, 1, 6) = 6 frames; the leading 1 guards against zero or
    // negative values.
    const int frames =
        std::max({1, animation->GetAttributeInt("NumOfFrames", 1),
                  animation->GetAttributeInt("Rnd_X", 1) + animation->GetAttributeInt("Offset_X", 0)});
    Image(*store, path, label, frames, true);
    const GImage* image = store->GetImage(effect->clip->bitmapIndex);
    // Tests the picture the loaded effect really uses, by its index, and not the one named in the
    // file.
    if (image != nullptr && UsesColourTable(image->type) && effect->palette == nullptr)
      Problem(path, "draws a colour-table image without a MONOCHROME palette");
  }

  // ---- Dictionary ----

  std::set<std::string> CheckDictionary(int skin) {
    // Returned empty when the dictionary does not load. The dialogs are still checked then, and
    // their translated captions are reported as having no row.
    std::set<std::string> keys;
    const std::string path = Interface(skin) + "/Dict.xml";
    GXmlDataset* dict = nullptr;
    auto doc = LoadXml(path, "Dictionary", &dict);
    if (doc == nullptr) return keys;
    for (GXmlDataset* row = dict->Child("Row"); row != nullptr; row = dict->NextChild(row, "Row")) {
      const std::string key = Utf8(row->GetAttributeString("Key", ""));
      // insert fails for a key already present, which is how the second row is noticed.
      if (!keys.insert(key).second)
        Problem(path, "key %s has two rows; the second is never used", key.c_str());
      // These texts are the ones used as formats, so a percent sign in another row's value is left
      // alone.
      if (key.rfind("HTPText", 0) == 0) CheckFormat(path, key, Utf8(row->GetAttributeString("Value", "")));
    }
    for (const char* key : kCodeKeys) {
      if (keys.count(key) == 0) Problem(path, "has no row for %s", key);
    }
    return keys;
  }

  // A text used as a format with one integer: at most one %d, every other
  // percent sign doubled, within the screensaver's 127 bytes.
  void CheckFormat(const std::string& path, const std::string& key, const std::string& text) {
    // "Shot %d of 100%%" passes with one integer and a doubled sign. "50% done" fails, because a
    // blank follows the percent sign.
    int integers = 0;
    bool bad = false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') continue;
      if (i + 1 < text.size() && text[i + 1] == '%') {
        // Steps over the second sign of the pair, which would otherwise be taken as the start of a
        // new conversion.
        ++i;
      } else if (i + 1 < text.size() && text[i + 1] == 'd') {
        ++integers;
        ++i;
      } else {
        // Also reached by a percent sign at the very end of the text, where no character follows
        // it.
        bad = true;
      }
    }
    if (bad || integers > 1) Problem(path, "%s is not a format with at most one %%d", key.c_str());
    // The length is in UTF-8 bytes, so an accented letter counts as two or more.
    if (text.size() > 127) Problem(path, "%s is %zu bytes long, over 127", key.c_str(), text.size());
  }

  // ---- Dialogs ----

  // "cmA;cmB(x,y)": no blank anywhere a name or separator stands, no empty
  // parentheses, at most 25 commands. Dialog files named by the commands
  // that open them are collected.
  void CheckCommands(const std::string& path, const std::string& text) {
    // An attribute that is missing or empty means no command, which is allowed.
    if (text.empty()) return;
    size_t start = 0;
    int count = 0;
    // The test is <= so that a separator at the end counts: "cmA;" gives a second, empty command,
    // which is then reported as malformed.
    while (start <= text.size()) {
      size_t end = start;
      int depth = 0;
      // A semicolon inside parentheses belongs to the argument and does not end the command.
      while (end < text.size() && (text[end] != ';' || depth > 0)) {
        depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        ++end;
      }
      const std::string command = text.substr(start, end - start);
      ++count;
      const size_t open = command.find('(');
      const std::string name = command.substr(0, open);
      // More than the bare "cm" is needed. The list of letters also rules out blanks, so "cmA;
      // cmB" is reported for the blank before its second name.
      const bool nameOk =
          name.size() > 2 && name.rfind("cm", 0) == 0 &&
          name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
              std::string::npos;
      // For "cmB()" the parenthesis is at 3 and the length is 5, which is not above 3 + 2, so
      // empty parentheses fail. "cmB(x)" has length 6 and passes.
      const bool argsOk =
          open == std::string::npos || (command.back() == ')' && command.size() > open + 2 &&
                                        command.find_first_of(" \t", open) == std::string::npos);
      if (!nameOk || !argsOk)
        Problem(path, "malformed command \"%s\" in \"%s\"", command.c_str(), text.c_str());
      if (open != std::string::npos && (name == "cmShowDialog" || name == "cmShowMainMenu")) {
        // Takes what lies between the parentheses: the 2 removes both of them from the length.
        const std::string arg = command.substr(open + 1, command.size() - open - 2);
        if (arg.size() > 49) Problem(path, "dialog name %s is over 49 characters", arg.c_str());
        // Read later by Run, which reports a named file that is missing, and by CheckReachable,
        // which reports a file that is not named.
        namedDialogs.insert(arg);
      }
      if (end >= text.size()) break;
      start = end + 1;
    }
    if (count > 25) Problem(path, "%d commands in one string, over 25", count);
  }

  // What stays the same while CheckControls descends through one dialog, bundled to be passed by
  // reference.
  struct DialogContext {
    std::string path;
    // Null when the pictures are left out or incomplete; looks are then checked without their
    // images.
    GBitmapStore* store;
    // Points at the key set that Run holds for the current skin. It is not owned here and must
    // outlive the context.
    const std::set<std::string>* keys;
    int skin;
  };

  // A caption is itself the dictionary key. translateDefault says whether a look translates when
  // it has no Translate attribute; an attribute in the file overrides it.
  void CheckCaption(const DialogContext& d, GXmlDataset* element, int translateDefault) {
    for (const char* attribute : {"Caption", "Text"}) {
      const std::string caption = Utf8(element->GetAttributeString(attribute, ""));
      const int translate = element->GetAttributeInt("Translate", translateDefault);
      if (attribute[0] == 'T' && translateDefault == 1) continue;  // only edits translate their Text
      // Captions of up to two bytes, or beginning with '~', are taken as literal text: "OK" needs
      // no row, but "btnOk" does.
      if (translate == 0 || caption.size() <= 2 || caption[0] == '~') continue;
      if (d.keys->count(caption) == 0) Problem(d.path, "caption %s has no dictionary row", caption.c_str());
    }
  }

  // Works out the look's class first, since the class decides how ID and Fontname are to be
  // understood. Effect numbers found on the way are saved for the particle checks.
  void CheckLook(const DialogContext& d, const std::string& type, GXmlDataset* look) {
    std::string cls = Utf8(look->GetAttributeString("Class", ""));
    // A look may leave its class out, and the control's type then decides. A type not in the table
    // leaves the class empty, and its ID is treated as a single image.
    if (cls.empty()) {
      static const std::map<std::string, std::string> defaults = {{"BUTTON", "GStButtonAnimator"},
                                                                  {"CHECKBOX", "GStCheckBoxAnimator"},
                                                                  {"RADIO BUTTON", "GStCheckBoxAnimator"},
                                                                  {"STATIC LABEL", "GStStaticLabelAnimator"},
                                                                  {"BACKGROUND", "GStBackgroundAnimator"},
                                                                  {"SLIDER", "GStSliderBarAnimator"},
                                                                  {"PROGRESS BAR", "GStProgressBarAnimator"},
                                                                  {"TEXT LABEL", "GStTextLabelAnimator"}};
      const auto found = defaults.find(type);
      if (found != defaults.end()) cls = found->second;
    }
    if (cls == "GStTextLabelAnimator") Problem(d.path, "a TEXT LABEL needs a TrueType or bitmap-font look");
    const std::string id = Utf8(look->GetAttributeString("ID", ""));
    // These looks need three frames in a row and have their captions translated by default.
    const bool button = cls == "GStButtonAnimator" || cls == "GStBmpFontButtonAnimator" ||
                        cls == "GStTtfButtonAnimator" || cls == "G_Rsz_BtnAnmtr" ||
                        cls == "G_PRT_ButtonAnimator";
    // Tested by part of the name, so a class can be a button and a bitmap-font look at once, as
    // GStBmpFontButtonAnimator is.
    const bool bitmapFont = cls.find("Bmp") != std::string::npos || cls == "G_Rsz_BtnAnmtr";
    const bool ttf = cls.find("Ttf") != std::string::npos || cls == "GTextEditAnimator";
    // Here ID is a number and not an image name: ID 3 in skin 1 means Data3.dat in that skin's
    // folder. Without an ID the name becomes Data-1.dat.
    if (cls == "GStBackgroundAnimator") {
      const std::string data =
          Interface(d.skin) + "/Data" + std::to_string(look->GetAttributeInt("ID", -1)) + ".dat";
      // Asks Has and not the store, because this is a file of its own and can be checked even when
      // the store could not be built.
      if (Has("pictures") && !fs::is_regular_file(data))
        Problem(d.path, "background %s is missing", data.c_str());
    } else if (d.store != nullptr && !id.empty() && id != " ") {
      // For these two looks ID is a list. "BAR,NONE,KNOB" asks for the images BAR and KNOB; NONE
      // and empty entries hold a place without a picture.
      if (cls == "GStSliderBarAnimator" || cls == "GStProgressBarAnimator") {
        size_t start = 0;
        while (start <= id.size()) {
          // A failed search gives a huge value, which min turns into the length. The last name
          // then ends at the end of the text, and the next start lies past it and ends the loop.
          const size_t comma = std::min(id.find(',', start), id.size());
          const std::string name = id.substr(start, comma - start);
          if (name != "NONE" && !name.empty()) Image(*d.store, d.path, name, 1, true);
          start = comma + 1;
        }
      } else {
        // Three frames for a button, six for a check box or radio button, one for anything else.
        const int frames = button ? 3 : cls == "GStCheckBoxAnimator" ? 6 : 1;
        const bool plane = cls == "GStCheckBoxAnimator" || cls == "G_PRT_ButtonAnimator";
        Image(*d.store, d.path, id, frames, plane);
      }
    }
    if (d.store != nullptr) {
      for (const char* key : {"BackGround", "Cursor"}) {
        const std::string name = Utf8(look->GetAttributeString(key, ""));
        if (!name.empty()) Image(*d.store, d.path, name, 1, false);
      }
      const std::string anim = Utf8(look->GetAttributeString("AnimBaseFrame", ""));
      // At least one frame is asked for, so the base image is looked up even when NumAnimFrames is
      // 0.
      if (!anim.empty() && anim != " ")
        Image(*d.store, d.path, anim, std::max(1, look->GetAttributeInt("NumAnimFrames", 1)), true);
    }
    const std::string font = Utf8(look->GetAttributeString("Fontname", ""));
    if (!font.empty()) {
      // For a TrueType look the name is a path from the game folder; for a bitmap-font look it is
      // a name that CheckFonts collected.
      if (ttf && !fs::is_regular_file(font)) Problem(d.path, "TrueType face %s is missing", font.c_str());
      if (bitmapFont && bitmapFonts.count(font) == 0)
        Problem(d.path, "bitmap font %s is not in fonts.xml", font.c_str());
    }
    for (const char* key : {"StartFireFX", "BurningFx", "DieFx", "DieFx2"}) {
      const int number = look->GetAttributeInt(key, -1);
      // Only noted here. Run reads the scripts after the dialogs, so an effect shared by many
      // controls is checked once for each skin.
      if (number >= 0) effects.insert(number);
    }
    CheckCaption(d, look, ttf || bitmapFont || button ? 1 : 0);
  }

  // Walks the children in file order and calls itself for each control, because a group holds its
  // controls as children.
  void CheckControls(const DialogContext& d, GXmlDataset* parent) {
    // Controls must follow one another without a break. In Control, Listener, Control the Listener
    // sets `ended` and the second Control is reported. Each level of nesting keeps its own pair of
    // flags.
    bool inRun = false, ended = false;
    for (GXmlDataset* child = parent->Child(nullptr); child != nullptr;
         child = parent->NextChild(child, nullptr)) {
      const bool control = child->GetName() == "Control";
      if (control && ended)
        Problem(d.path, "Control elements are not one run: the later ones are never built");
      if (!control && inRun) ended = true;
      inRun = inRun || control;
      if (!control) continue;
      const std::string type = Utf8(child->GetAttributeString("Type", ""));
      for (const char* key : {"OnClick", "DblClick"})
        CheckCommands(d.path, Utf8(child->GetAttributeString(key, "")));
      const int editDefault = type == "TEXTEDIT" ? 0 : 1;
      // A control without an Animator element is accepted; its commands and children are still
      // checked.
      if (GXmlDataset* look = child->Child("Animator")) {
        CheckLook(d, type, look);
        if (editDefault == 0) CheckCaption(d, look, 0);
      }
      CheckControls(d, child);
    }
  }

  // Checks a dialog's own commands and then its controls. It must run before the tests that use
  // namedDialogs and effects, since both are filled from here.
  void CheckDialog(GBitmapStore* store, int skin, const std::string& file,
                   const std::set<std::string>& keys) {
    const std::string path = Interface(skin) + "/" + file;
    GXmlDataset* dialog = nullptr;
    auto doc = LoadXml(path, "Dialog", &dialog);
    if (doc == nullptr) return;
    for (const char* key : {"EscCommand", "OkCommand"})
      CheckCommands(path, Utf8(dialog->GetAttributeString(key, "")));
    CheckControls({path, store, &keys, skin}, dialog);
    // The start-up profile leaves this out and is content with files, images and captions.
    if (full) CheckScreenNeeds(path, file, dialog);
  }

  // The names of the controls and the classes of the listeners anywhere in
  // the element.
  static void Collect(GXmlDataset* element, std::set<std::string>& controls,
                      std::set<std::string>& listeners) {
    // Groups and nesting do not matter to the caller, so names from all depths land in the same
    // two sets. A control without a name adds an empty string, which no screen asks for.
    for (GXmlDataset* child = element->Child(nullptr); child != nullptr;
         child = element->NextChild(child, nullptr)) {
      const std::string kind = Utf8(child->GetName());
      if (kind == "Control") controls.insert(Utf8(child->GetAttributeString("Name", "")));
      if (kind == "Listener") listeners.insert(Utf8(child->GetAttributeString("Class", "")));
      Collect(child, controls, listeners);
    }
  }

  // Compares what the file contains with what the screen's code looks for. The listener classes
  // are tested for any dialog; the rest applies to those in kScreenNeeds.
  void CheckScreenNeeds(const std::string& path, const std::string& file, GXmlDataset* dialog) {
    std::set<std::string> controls, listeners;
    Collect(dialog, controls, listeners);
    for (const std::string& listener : listeners) {
      const bool known = std::any_of(std::begin(kListenerClasses), std::end(kListenerClasses),
                                     [&](const char* name) { return listener == name; });
      if (!known) Problem(path, "names the listener %s, which the game cannot make", listener.c_str());
    }
    for (const ScreenNeeds& screen : kScreenNeeds) {
      if (file != screen.file) continue;
      const std::string state = Utf8(dialog->GetAttributeString("StateNormal", ""));
      // With a null state the table makes no demand, and whatever the dialog gives is accepted.
      if (screen.state != nullptr && state != screen.state)
        Problem(path, "its normal state is \"%s\", not %s, which runs the screen", state.c_str(),
                screen.state);
      for (const char* listener : screen.listeners) {
        if (listeners.count(listener) == 0)
          Problem(path, "has no listener %s, which the screen needs", listener);
      }
      for (const char* control : screen.controls) {
        if (controls.count(control) == 0) Problem(path, "has no control %s, which the screen needs", control);
      }
    }
  }

  // Every dialog of the skin is opened by the code or by a command of a
  // dialog; one that nothing opens is a screen the player never sees.
  void CheckReachable(int skin, const std::vector<std::string>& dialogs) {
    // Depends on namedDialogs, so it must follow the checks of this skin's dialogs. Names gathered
    // from earlier skins count as well.
    for (const std::string& name : dialogs) {
      const bool byCode = std::any_of(std::begin(kCodeDialogs), std::end(kCodeDialogs),
                                      [&](const char* code) { return name == code; });
      if (!byCode && namedDialogs.count(name) == 0)
        Problem(Interface(skin) + "/" + name, "nothing opens it: no command of a dialog names it");
    }
  }

  // Lists the XML files directly in the skin's folder, leaving out the dictionary, which has a
  // check of its own. A missing folder gives an empty list and no exception.
  std::vector<std::string> DialogsOf(int skin) const {
    std::vector<std::string> names;
    if (!fs::is_directory(Interface(skin))) return names;
    for (const auto& entry : fs::directory_iterator(Interface(skin))) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && entry.path().extension() == ".xml" && name != "Dict.xml")
        names.push_back(name);
    }
    // A folder is listed in no particular order; sorting keeps the report the same from one
    // machine to another.
    std::sort(names.begin(), names.end());
    return names;
  }

  // ---- Sound ----

  bool Decodes(const std::string& path, WAVEFORMATEX* format) {
    // `format` is filled on opening, and CheckSound uses it to compare the music tracks. A file
    // that opens but holds no samples fails too.
    if (!Exists(path)) return false;
    int64_t samples = 0;
    OggVorbisState state = OpenOggVorbis(path.c_str(), format, &samples);
    if (state == nullptr || samples <= 0) {
      Problem(path, "does not decode as Ogg Vorbis");
      return false;
    }
    return true;
  }

  // The effects and the music have separate scheme files, and trouble with the first does not stop
  // the check of the second.
  void CheckSound() {
    GXmlDataset* scheme = nullptr;
    auto sfx = LoadXml("SFX/scheme.xml", "Scheme", &scheme);
    if (sfx != nullptr) {
      std::set<std::string> names;
      int copies = 0;
      for (GXmlDataset* e = scheme->Child("Event"); e != nullptr; e = scheme->NextChild(e, "Event")) {
        names.insert(Utf8(e->GetAttributeString("Name", "")));
        // A missing count or one below 1 is taken as one copy. Events with counts of 4, 0 and none
        // given add up to 4 + 1 + 1 = 6.
        copies += std::max(1, e->GetAttributeInt("Count", 1));
        WAVEFORMATEX format{};
        Decodes("SFX/" + Utf8(e->GetAttributeString("Sound", "")) + ".ogg", &format);
      }
      for (const char* name : kSfxEvents) {
        if (names.count(name) == 0) Problem("SFX/scheme.xml", "has no event %s", name);
      }
      if (copies > 256) Problem("SFX/scheme.xml", "%d effect copies, over the bank's 256", copies);
    }
    auto music = LoadXml("MUSIC/scheme.xml", "Scheme", &scheme);
    if (music == nullptr) return;
    std::set<std::string> names;
    WAVEFORMATEX first{};
    bool haveFirst = false;
    for (GXmlDataset* e = scheme->Child("Event"); e != nullptr; e = scheme->NextChild(e, nullptr)) {
      names.insert(Utf8(e->GetAttributeString("Name", "")));
      GArray<int32_t> tracks;
      // Tracks are listed by number: "3 4" means MUSIC/3.ogg and MUSIC/4.ogg.
      e->GetAttributeIntList("Music", tracks, " ,\t\n");
      if (tracks.Count() == 0)
        Problem("MUSIC/scheme.xml", "event %s lists no track",
                Utf8(e->GetAttributeString("Name", "")).c_str());
      for (int t = 0; t < tracks.Count(); ++t) {
        WAVEFORMATEX format{};
        const std::string path = "MUSIC/" + std::to_string(*tracks.At(t)) + ".ogg";
        // A track that does not decode has been reported and has no format to compare.
        if (!Decodes(path, &format)) continue;
        // The first track that decodes sets the standard, and later ones must share its sampling
        // rate and number of channels.
        if (!haveFirst) {
          first = format;
          haveFirst = true;
        } else if (format.nSamplesPerSec != first.nSamplesPerSec || format.nChannels != first.nChannels) {
          Problem(path, "is not in the format of the other tracks");
        }
      }
    }
    for (const char* name : kMusicEvents) {
      if (names.count(name) == 0) Problem("MUSIC/scheme.xml", "has no event %s", name);
    }
  }

  // ---- The how-to-play demo ----

  // Ten characters a shot, "%02d%03d%03d" and two letters, no line break.
  void CheckDemo() {
    // The file is common to all skins, so Run checks it once, after the loop over them.
    const std::string path = std::string(kCommon) + "/htp.dat";
    if (!Exists(path)) return;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function and no text would be read.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // At least ten records are wanted and no byte over. A single line break at the end makes 101
    // bytes and is reported.
    if (text.size() % 10 != 0 || text.size() < 100)
      Problem(path, "%zu bytes, not 10 shots or more of 10", text.size());
    // The bound keeps every access within the text, so an incomplete record at the end is not
    // read.
    for (size_t i = 0; i + 10 <= text.size(); i += 10) {
      bool ok = true;
      // Eight digits and then two small letters, so "01250300ab" is a well-formed record. The
      // values themselves are not judged.
      for (size_t k = 0; k < 8; ++k) ok = ok && text[i + k] >= '0' && text[i + k] <= '9';
      for (size_t k = 8; k < 10; ++k) ok = ok && text[i + k] >= 'a' && text[i + k] <= 'z';
      if (!ok) {
        Problem(path, "shot %zu is not a shot record", i / 10 + 1);
        // Stops at the first bad record: one byte too many or too few shifts all that follow, and
        // each would be reported for the same cause.
        return;
      }
    }
  }

  // ---- The whole tree ----

  void Run() {
    // These three come before the loop because they do not depend on the skin, and the loop uses
    // what they collect.
    CheckFlash();
    CheckGameConfig();
    CheckFonts();
    const int skins = full ? 3 : 1;
    for (int skin = 1; skin <= skins; ++skin) {
      // Made anew in each round, so the pictures of one skin are gone before the next skin is
      // loaded. It stays null if pictures are left out or incomplete.
      std::unique_ptr<GBitmapStore> store;
      if (Has("pictures")) {
        store = SkinStore(skin);
        if (store != nullptr) CheckPictures(*store, skin);
      }
      // Loaded even when the dialogs are left out, since the rows the code asks for are checked in
      // any case.
      const std::set<std::string> keys = CheckDictionary(skin);
      if (Has("dialogs")) {
        std::vector<std::string> dialogs(std::begin(kBootDialogs), std::end(kBootDialogs));
        if (full) {
          dialogs.assign(std::begin(kCodeDialogs), std::end(kCodeDialogs));
          // The files of skin 1 set the list for every skin, so a dialog that skin 2 lacks is
          // reported when that skin is checked.
          for (const std::string& name : DialogsOf(1)) dialogs.push_back(name);
        }
        // Names from the code's list turn up again in the folder. unique removes neighbours only,
        // so the list must be sorted first.
        std::sort(dialogs.begin(), dialogs.end());
        dialogs.erase(std::unique(dialogs.begin(), dialogs.end()), dialogs.end());
        for (const std::string& name : dialogs) {
          // A pending dialog is excused while its file is absent; once the file is there, it is
          // checked like the others.
          if (pending.count(name) == 0 || fs::is_regular_file(Interface(skin) + "/" + name))
            CheckDialog(store.get(), skin, name, keys);
        }
        // Must follow the loop above, which fills namedDialogs from the commands it reads.
        for (const std::string& name : namedDialogs) {
          if (pending.count(name) == 0 && !fs::is_regular_file(Interface(skin) + "/" + name))
            Problem(Interface(skin) + "/" + name, "missing, opened by a command");
        }
        if (full) CheckReachable(skin, DialogsOf(skin));
      }
      // Joins the effects started by the core with those named by pictures and dialogs, without
      // repeats. `effects` is not emptied between skins, so a later skin is also checked for the
      // numbers found in earlier ones.
      std::set<int> numbers(std::begin(kCoreEffects), std::end(kCoreEffects));
      numbers.insert(effects.begin(), effects.end());
      for (int number : numbers) CheckParticleScript(store.get(), skin, number);
    }
    if (full) CheckDemo();
    if (full && Has("sound")) CheckSound();
  }

  // The Path of each Skin element in file order; skin 1 is at index 0.
  std::vector<std::string> skinPaths;
  // The default bubble set of each interface skin, from 0 to 7: three entries, or none if
  // skins.xml did not load.
  std::vector<int> defaultSets;
  // Names of the fonts that were really built, not just listed.
  std::set<std::string> bitmapFonts;
  // Paths already checked by CheckAnimationOnce, kept for the whole run.
  std::set<std::string> animations;
  // Arguments of the commands that open a dialog, gathered from all dialogs read so far.
  std::set<std::string> namedDialogs;
  // Numbers of the particle scripts to read, gathered from graphics files and looks.
  std::set<int> effects;
};

// Returns the status for wrong arguments, so that main can print the help and leave in one
// statement.
int Usage() {
  std::fprintf(stderr,
               "usage: qcheck GAME_FOLDER boot|full [--without pictures|dialogs|sound]... "
               "[--pending DIALOG]...\n");
  return 2;
}

}  // namespace

// Arguments are all checked before the folder is entered, so a wrong one ends with status 2 and no
// check is run.
int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  Checker checker;
  const std::string profile = argv[2];
  if (profile != "boot" && profile != "full") return Usage();
  checker.full = profile == "full";
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    // Without a name after it, --pending falls through to the test below and ends in the usage
    // text.
    if (option == "--pending" && i + 1 < argc) {
      checker.pending.insert(argv[++i]);
      continue;
    }
    if (option != "--without" || i + 1 >= argc) return Usage();
    const std::string part = argv[++i];
    // A misspelt part is refused, because accepted silently it would leave out nothing and mislead
    // the caller.
    if (part != "pictures" && part != "dialogs" && part != "sound") return Usage();
    checker.without.insert(part);
  }
  // Alerts are collected, not shown: each one is a problem of the tree.
  setenv("QUORVEL_HEADLESS", "1", 1);
  // With an error_code the call reports failure here instead of throwing. It must succeed before
  // Run, since the checks use relative paths.
  std::error_code error;
  fs::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "qcheck: %s: not a folder\n", argv[1]);
    return 1;
  }
  checker.Run();
  // These notes and the summary go to standard output, apart from the problems on standard error,
  // so the two can be captured separately.
  for (const std::string& part : checker.without)
    std::printf("qcheck: %s not built yet: its checks were skipped\n", part.c_str());
  for (const std::string& name : checker.pending)
    std::printf("qcheck: %s belongs to a screen not built yet: checked only when present\n", name.c_str());
  std::printf("qcheck: %s profile: %d problem%s\n", profile.c_str(), checker.problems,
              checker.problems == 1 ? "" : "s");
  // The count itself is not returned: an exit status keeps only its low eight bits on POSIX
  // systems, and 256 problems would look like success.
  return checker.problems == 0 ? 0 : 1;
}
