/*
 * Holds at most one set of covers, which either call destroys first.
 */
#include "host/window/SaverCovers.h"

#include <memory>

#include "host/window/XMonitorCovers.h"

namespace host {

namespace {

std::unique_ptr<XMonitorCovers>& Covers() {
  static std::unique_ptr<XMonitorCovers> covers;
  return covers;
}

}  // namespace

void CoverOtherMonitors(HWND hwnd) {
  // Without this, the new covers would be made before the old are destroyed.
  Covers().reset();
  Covers() = std::make_unique<XMonitorCovers>(hwnd);
}

void UncoverMonitors() { Covers().reset(); }

}  // namespace host
