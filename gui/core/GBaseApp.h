#pragma once
// The GUI's application object: it makes and owns the services every
// dialog, control and command uses (the log, the bitmap store, the sprite
// and dirty-rectangle lists all dialogs share, the clipboard buffer, the
// command invoker, the font managers, the dictionary, the command and
// listener factories) and runs command strings. The game's application
// derives from it; the dialog stack owns it.

#include <cstdint>

#include "base/math/GRandom.h"
#include "base/text/GWideString.h"
#include "base/data/GXmlDataset.h"
#include "gui/command/GCommandStringParser.h"

class GBaseControlListener;
class GBitmapStore;
class GBmpFontManager;
class GCommandInvoker;
class GDialogStack;
class GDictionary;
class GDirtyRectList;
class GHtmlLog;
class GListenerFactory;
class GOldFontManager;
class GSpriteList;
class GStdCommandFactory;

class GBaseApp {
 public:
  static constexpr int kNumClips = 10000;
  static constexpr int kNumRects = 10000;
  static constexpr int kClipboardSize = 2048;
  static constexpr int kStoreSlots = 5000;
  static constexpr int kStoreLoadCount = 3600;
  static constexpr const char* kCommonSkin = "800x600\\Interface\\common_skin";
  static constexpr const char* kDefaultLogName = "Zembra.html";

  GBaseApp() = default;
  GBaseApp(const GBaseApp&) = delete;
  GBaseApp& operator=(const GBaseApp&) = delete;

  // Makes the services in a fixed order and stops at the first that cannot
  // be made (0, logged); what was made stays for the destructor. Without a
  // command factory the standard one is made; without a dictionary an
  // empty one; without a log name "Zembra.html".
  virtual int Init(GDialogStack* mainWindow, GStdCommandFactory* factory, GListenerFactory* listeners,
                   GDictionary* dictionary, const char* logName);
  // Empties the control and dialog-state registries, then deletes what it owns.
  virtual ~GBaseApp();
  virtual GWideString GetSkinPath() const { return skinFolder; }
  // Makes "BGR_GRAY", the picture of the veil behind popups: one row as wide
  // as the window, filled with the colour (0x00RRGGBB) and fully opaque, in
  // the first free dynamic slot.
  virtual void MakeGreyBackground(int colour);
  // A data file a dialog needs (its file, its backdrop picture) is missing or
  // cannot be read; `message` is the framework's own Alert text for the
  // failure, null for none. The core shows that text and goes on; an
  // application may tell the player more and end.
  virtual void OnDamagedFile(const char* path, const char* message);

  // The number of commands of the string that could not be made; the others
  // are queued in their order.
  int RunCommandString(const char* text);
  // 1 when the command was made and queued; otherwise 0 and an error line.
  int RunCommand(const char* name, const char* arguments);

  GDialogStack* GetMainWindow() const { return mainWindow; }
  GBitmapStore* GetBitmapStore() const { return bitmapStore; }
  GHtmlLog* GetLog() const { return log; }
  GCommandInvoker* GetCommandInvoker() const { return invoker; }
  GStdCommandFactory* GetCommandFactory() const { return commandFactory; }
  GListenerFactory* GetListenerFactory() const { return listenerFactory; }
  GDictionary* GetDictionary() const { return dictionary; }
  GXmlDataset* GetDictionaryDataset() { return &dictionaryDataset; }
  GBmpFontManager* GetBmpFontManager() const { return bmpFontManager; }
  GOldFontManager* GetOldFontManager() const { return oldFontManager; }
  GSpriteList* GetClipArray() const { return clipArray; }
  GDirtyRectList* GetRectArray() const { return rectArray; }
  GBaseControlListener* GetControlListener() const { return controlListener; }
  char* GetClipboardBuffer() const { return clipboard; }
  int GetClipboardSize() const { return kClipboardSize; }
  GRandom& GetRandom() { return random; }
  int16_t GetGreyBackground() const { return greyBackground; }
  void SetSkinPath(const char* folder) { skinFolder = folder; }

 protected:
  GBitmapStore* bitmapStore = nullptr;
  GBaseControlListener* controlListener = nullptr;
  GStdCommandFactory* commandFactory = nullptr;
  GDialogStack* mainWindow = nullptr;
  GHtmlLog* log = nullptr;
  char* clipboard = nullptr;
  GDictionary* dictionary = nullptr;
  GCommandInvoker* invoker = nullptr;
  GRandom random;
  GCommandStringParser parser;
  GSpriteList* clipArray = nullptr;
  GDirtyRectList* rectArray = nullptr;
  GWideString skinFolder{kCommonSkin};
  GListenerFactory* listenerFactory = nullptr;
  GBmpFontManager* bmpFontManager = nullptr;
  GOldFontManager* oldFontManager = nullptr;
  GXmlDataset dictionaryDataset;
  int16_t greyBackground = -1;

 private:
  int InitFailure(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int CreateLists();
  int CreateServices();
  void CreateDictionary(GDictionary* given);
  void CreateCommandFactory(GStdCommandFactory* given);
};
