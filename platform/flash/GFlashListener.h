#pragma once
// What the Flash player host tells the objects that listen to its movie. The
// base versions do nothing; the host calls every listener in the order they
// were added and uses no result. Texts are owned by the Flash control and
// valid only during the call. Listeners are not deleted through this
// interface, so it has no virtual destructor.

#include <cstdint>

#include "platform/core/GRect.h"

class GFlashListener {
 public:
  // A part of the movie changed (the control's rectangle).
  virtual void OnUpdateRect(GRect /*rect*/) {}
  // A call from the movie that expects a reply: the listener may write a
  // zero-terminated text of at most kReplySize bytes into `reply`, which
  // every listener of one call shares (zero-filled before the first); what
  // it holds after the last goes back to the movie.
  virtual void OnFlashCall(const char* /*request*/, char* /*reply*/) {}
  virtual void OnFSCommand(const char* /*command*/, const char* /*argument*/) {}
  virtual void OnNotifyValueA(int32_t /*value*/) {}
  virtual void OnNotifyValueB(int32_t /*value*/) {}
  virtual void OnNotifyPair(int32_t /*first*/, int32_t /*second*/) {}

  static constexpr int kReplySize = 1024;

 protected:
  ~GFlashListener() = default;
};
