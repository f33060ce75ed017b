#pragma once
// Makes the listeners that dialog files name by class; the game supplies one.

class GBaseApp;
class GControlListener;

class GListenerFactory {
 public:
  virtual ~GListenerFactory() = default;
  virtual void SetOwner(GBaseApp* core) = 0;
  // Null when the factory knows no class of that name.
  virtual GControlListener* Create(const char* className) = 0;
};
