/*
 * Builds the services that a GUI program shares, runs textual commands through them and tears them
 * down again. Init creates the log first, since later failures are written to it, then the bitmap
 * store, which the font managers need, then the rest. RunCommandString splits a text and hands
 * each command to RunCommand, which makes it with the command factory and queues it on the
 * invoker.
 */
#include "gui/core/GBaseApp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/data/GDictionary.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseControl.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/core/GListenerFactory.h"
#include "gui/core/GOldFontManager.h"
#include "gui/command/GStdCommandFactory.h"
#include "platform/log/DebugTrace.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {
constexpr int kLogLineSize = 1024;
}  // namespace

int GBaseApp::Init(GDialogStack* window, GStdCommandFactory* factory, GListenerFactory* listeners,
                   GDictionary* givenDictionary, const char* logName) {
  mainWindow = window;
  log = new (std::nothrow) GHtmlLog(logName != nullptr ? logName : kDefaultLogName);
  if (log == nullptr) return 0;
  DebugTraceTo(log);
  bitmapStore = GBitmapStore::Create(kCommonSkin, kStoreSlots, kStoreLoadCount);
  if (bitmapStore == nullptr) {
    return InitFailure("Graphics resources initialization failed. Path=%s, MemCount=%d, LoadCount=%d",
                       kCommonSkin, kStoreSlots, kStoreLoadCount);
  }
  // A failure leaves what was already built in the members, where the destructor deletes it. The
  // dictionary, command factory and listener factory passed in are taken over only after this
  // point.
  if (CreateLists() == 0 || CreateServices() == 0) return 0;
  CreateDictionary(givenDictionary);
  CreateCommandFactory(factory);
  listenerFactory = listeners;
  GControlFactory::Instance().SetOwner(this);
  return 1;
}

// Returns 0 so that a caller can log and fail in one return statement. Text beyond 1023 characters
// is cut, and the finished line is logged through "%s" so that a percent sign in it is not read as
// a format again.
int GBaseApp::InitFailure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char line[kLogLineSize];
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log->Error("%s", line);
  return 0;
}

// The sprite list, the dirty-rectangle list and the clipboard buffer.
int GBaseApp::CreateLists() {
  clipArray = GSpriteList::Create(kNumClips);
  if (clipArray == nullptr) return InitFailure("Cannot create clip array. NUM_CLIPS=%d", kNumClips);
  rectArray = GDirtyRectList::Create(kNumRects);
  if (rectArray == nullptr) return InitFailure("Cannot create rect array. NUM_RECTS=%d", kNumRects);
  clipboard = new (std::nothrow) char[kClipboardSize]();
  if (clipboard == nullptr) {
    return InitFailure("Cannot initialize clipboard buffer. CLIPBOARD_SIZE=%d", kClipboardSize);
  }
  return 1;
}

// The invoker and the font managers.
int GBaseApp::CreateServices() {
  invoker = new (std::nothrow) GCommandInvoker;
  if (invoker == nullptr) return InitFailure("Cannot create %s object", "GCommandInvoker");
  bmpFontManager = GBmpFontManager::Create(bitmapStore);
  if (bmpFontManager == nullptr) return InitFailure("Cannot create %s object", "GBmpFontManager");
  oldFontManager = new (std::nothrow) GOldFontManager;
  if (oldFontManager == nullptr) return InitFailure("Cannot create %s object", "GOldFontManager");
  oldFontManager->SetStore(bitmapStore);
  return 1;
}

void GBaseApp::CreateDictionary(GDictionary* given) {
  dictionary = given != nullptr ? given : new (std::nothrow) GDictionary;
  if (dictionary == nullptr) log->Error("Cannot create dictionary");
}

void GBaseApp::CreateCommandFactory(GStdCommandFactory* given) {
  if (given != nullptr) {
    // A given factory is used as it comes; only one made here gets this object as its owner.
    commandFactory = given;
    return;
  }
  commandFactory = new (std::nothrow) GStdCommandFactory;
  if (commandFactory == nullptr) {
    log->Error("Cannot create command factory");
    return;
  }
  commandFactory->SetOwner(this);
}

GBaseApp::~GBaseApp() {
  GControlFactory::Instance().Clear();
  GDialogStateFactory::Instance().Clear();
  // The font managers go before the bitmap store they were given.
  delete bmpFontManager;
  delete oldFontManager;
  delete bitmapStore;
  delete clipArray;
  delete rectArray;
  delete[] clipboard;
  delete log;
  // The dictionary, command factory and listener factory may be the objects passed to Init, which
  // therefore have to come from new and must not be deleted by the caller as well.
  delete dictionary;
  delete invoker;
  delete commandFactory;
  delete listenerFactory;
  delete controlListener;
}

void GBaseApp::OnDamagedFile(const char*, const char* message) {
  if (message != nullptr) AlertBox(message);
}

int GBaseApp::RunCommandString(const char* text) {
  parser.Reset();
  parser.Split(text);
  // A failure does not stop the rest: of three commands with the second unknown, two are queued
  // and the result is 1.
  int failures = 0;
  for (int i = 0; i < parser.Count(); ++i) {
    const char* name = parser.GetCommandName(i, text);
    // GetArguments takes no index, so it has to be read after GetCommandName for the same i; a
    // null name counts as a failure.
    if (name == nullptr || RunCommand(name, parser.GetArguments()) == 0) ++failures;
  }
  return failures;
}

int GBaseApp::RunCommand(const char* name, const char* arguments) {
  GCommand* command = commandFactory != nullptr ? commandFactory->Create(name, arguments) : nullptr;
  if (command != nullptr && invoker != nullptr) {
    // Success means queued, not carried out; the command is left to the invoker from here on.
    invoker->Enqueue(command);
    return 1;
  }
  // Frees a command that was made while there is no invoker to take it; deleting null does
  // nothing.
  delete command;
  if (log == nullptr) return 0;
  const char* error = commandFactory != nullptr ? commandFactory->GetErrorText() : "";
  char line[kLogLineSize];
  if (arguments != nullptr && arguments[0] != '\0') {
    std::snprintf(line, sizeof line, "Cannot create command: %s with parameters: %s. Error description: %s",
                  name, arguments, error);
  } else {
    std::snprintf(line, sizeof line, "Cannot create command: %s without parameters. Error description: %s",
                  name, error);
  }
  log->Error("%s", line);
  return 0;
}

void GBaseApp::MakeGreyBackground(int colour) {
  if (bitmapStore == nullptr || mainWindow == nullptr) return;
  const int16_t width = mainWindow->GetWidth();
  const int16_t height = mainWindow->GetHeight();
  if (width <= 0 || height <= 0) return;
  // One row: the veil draws it on every row of the window.
  const int slot = bitmapStore->GetSlots()->Put(width, 1, 0, dmPlane, nullptr, nullptr, -1);
  if (slot < 0) return;
  GImage* image = bitmapStore->GetSlots()->GetImage(slot);
  image->SetName("BGR_GRAY");
  image->FillColour(static_cast<uint32_t>(colour));
  std::memset(image->GetPlane(), 0, GImage::PlaneBlockSize(width, 1));
  // Dynamic slots are numbered after the fixed bitmaps: with a fixed count of 500, slot 3 becomes
  // 503.
  greyBackground = static_cast<int16_t>(bitmapStore->GetFixedCount() + slot);
}
