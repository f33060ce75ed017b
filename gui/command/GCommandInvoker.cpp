/*
 * Moves each command from the queue through Execute into the history, where it stays until
 * trimming or Undo deletes it. Commands below the threshold go back to the queue instead. Execute
 * takes the queue in array order, so priority shapes that order only through SortQueue and
 * EnqueueByPriority.
 */
#include "gui/command/GCommandInvoker.h"

#include <algorithm>

#include "gui/command/GCommand.h"
#include "platform/log/GHtmlLog.h"

GCommandInvoker::~GCommandInvoker() {
  for (int i = 0; i < history.Count(); ++i) delete *history.At(i);
  for (int i = 0; i < queue.Count(); ++i) delete *queue.At(i);
}

void GCommandInvoker::SetHistoryLimit(int n) {
  if (n > 0) historyLimit = n;
}

void GCommandInvoker::SortQueue() {
  std::sort(queue.Data(), queue.Data() + queue.Count(),
            [](const GCommand* a, const GCommand* b) { return a->GetPriority() < b->GetPriority(); });
}

void GCommandInvoker::Enqueue(GCommand* command) {
  if (command != nullptr) queue.Append(command);
}

void GCommandInvoker::EnqueueByPriority(GCommand* command) {
  // Stepping past equal priorities keeps them in arrival order: a 5 put into 0, 5, 1024 lands at
  // index 2.
  int i = 0;
  while (i < queue.Count() && (*queue.At(i))->GetPriority() <= command->GetPriority()) ++i;
  queue.InsertAt(command, i);
}

bool GCommandInvoker::HeldBack(const GCommand& command) const {
  return thresholdOn != 0 && command.GetPriority() < thresholdValue;
}

void GCommandInvoker::Execute(int n) {
  // The pass takes its commands off the queue first, so whatever a command
  // queues while it runs lands behind them and waits for the next pass.
  const int m = n < 0 ? queue.Count() : std::min(n, queue.Count());
  GArray<GCommand*> pass;
  pass.AssignItems(queue.Data(), m);
  queue.RemoveRange(0, m);
  GArray<GCommand*> skipped;
  for (int i = 0; i < pass.Count(); ++i) {
    GCommand* command = *pass.At(i);
    // Checked just before each run, so a command that sets the threshold also holds back lower
    // ones behind it in the same pass.
    if (HeldBack(*command)) {
      skipped.Append(command);
      continue;
    }
    command->Execute();
    history.Append(command);
  }
  // Going backwards keeps the order: for skipped A and B, B goes to the front first and then A,
  // ahead of what was queued meanwhile.
  for (int i = skipped.Count() - 1; i >= 0; --i) queue.InsertAt(*skipped.At(i), 0);
  TrimHistory();
}

void GCommandInvoker::TrimHistory() {
  const int excess = history.Count() - historyLimit;
  if (excess <= 0) return;
  // The oldest entries lie at the front: with 4 entries and a limit of 1, entries 0 to 2 go.
  for (int i = 0; i < excess; ++i) delete *history.At(i);
  history.RemoveRange(0, excess);
}

void GCommandInvoker::Undo(int n) {
  for (int i = 0; i < n && history.Count() > 0; ++i) {
    GCommand* command = *history.Pop();
    command->Undo();
    delete command;
  }
}

void GCommandInvoker::Dump(GHtmlLog* log) {
  if (log == nullptr) return;
  log->Message("History: \n");
  for (int i = 0; i < history.Count(); ++i) log->Message("\t%s", (*history.At(i))->Describe().Text());
  log->Message("Command queue: \n");
  for (int i = 0; i < queue.Count(); ++i) log->Message("\t%s", (*queue.At(i))->Describe().Text());
}

void GCommandInvoker::SetPriorityThreshold(int priority) {
  thresholdOn = 1;
  thresholdValue = priority;
}

void GCommandInvoker::ClearPriorityThreshold() { thresholdOn = 0; }
