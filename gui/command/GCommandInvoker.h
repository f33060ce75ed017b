#pragma once
// Queues commands and runs them once per frame, keeps a short history of the
// ones that ran, and holds back commands below a priority threshold while a
// dialog settles. It owns every command in its queue and its history.

#include "base/containers/GArray.h"

class GCommand;
class GHtmlLog;

class GCommandInvoker {
 public:
  GCommandInvoker() = default;
  GCommandInvoker(const GCommandInvoker&) = delete;
  GCommandInvoker& operator=(const GCommandInvoker&) = delete;
  virtual ~GCommandInvoker();

  // How many executed commands the history keeps; n <= 0 is ignored.
  virtual void SetHistoryLimit(int n);
  // Lowest priority first; equal priorities may change their order.
  virtual void SortQueue();
  // Null is ignored.
  virtual void Enqueue(GCommand* command);
  // Before the first queued command of a higher priority, else at the end.
  virtual void EnqueueByPriority(GCommand* command);
  // Runs the first n queued commands (all of them when n < 0) that the
  // threshold lets through; commands queued meanwhile wait for the next call.
  virtual void Execute(int n);
  // Undoes and deletes the newest n history entries, newest first.
  virtual void Undo(int n);
  // Writes the history and the queue into the log; nothing for null.
  virtual void Dump(GHtmlLog* log);
  virtual void SetPriorityThreshold(int priority);
  virtual void ClearPriorityThreshold();
  virtual int HasPriorityThreshold() const { return thresholdOn; }

  int GetHistoryLimit() const { return historyLimit; }
  int GetPriorityThreshold() const { return thresholdValue; }
  int GetQueueCount() const { return queue.Count(); }
  GCommand* GetQueued(int i) const { return *queue.At(i); }
  int GetHistoryCount() const { return history.Count(); }
  GCommand* GetHistoryEntry(int i) const { return *history.At(i); }

 private:
  bool HeldBack(const GCommand& command) const;
  void TrimHistory();

  int historyLimit = 1;
  GArray<GCommand*> queue;
  GArray<GCommand*> history;
  int thresholdValue = -1;
  int thresholdOn = 0;
};
