/*
 * Checks how GCommandInvoker queues, runs, holds back, undoes and deletes the commands given to
 * it. The fixture hands out JournalCommand objects that write what happens to them into one shared
 * journal, and the tests compare it with the expected order. The invoker owns what it is given:
 * Execute moves commands from the queue into the history, and they leave that by undo, by the
 * limit or with the invoker. A test must delete its invoker while the fixture's journal still
 * exists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/command/GCommand.h"
#include "gui/command/GCommandInvoker.h"

namespace {

// Records its runs, undos and deletion in a shared journal; `action` runs
// inside Execute (to queue more commands or move the threshold).
class JournalCommand : public GCommand {
 public:
  JournalCommand(std::vector<std::string>& journal, std::string label, int priority,
                 std::function<void()> action = nullptr)
      : journal(journal), label(std::move(label)), priority(priority), action(std::move(action)) {}
  ~JournalCommand() override { journal.push_back("delete " + label); }
  int Execute() override {
    journal.push_back("run " + label);
    // Called after the run line is written and while the invoker is still inside Execute, which is
    // how the tests re-enter it.
    if (action) action();
    return 1;
  }
  int Undo() override {
    journal.push_back("undo " + label);
    return 1;
  }
  int GetPriority() const override { return priority; }

  std::vector<std::string>& journal;
  std::string label;
  int priority;
  std::function<void()> action;
};

class InvokerTest : public testing::Test {
 public:
  GCommand* Make(const std::string& label, int priority = 0, std::function<void()> action = nullptr) {
    return new JournalCommand(journal, label, priority, std::move(action));
  }
  // Reads the queue from front to back; the static_cast holds because the queue is filled from
  // Make alone.
  std::vector<std::string> Queue() const {
    std::vector<std::string> labels;
    for (int i = 0; i < invoker->GetQueueCount(); ++i)
      labels.push_back(static_cast<JournalCommand*>(invoker->GetQueued(i))->label);
    return labels;
  }
  std::vector<std::string> Runs() const {
    std::vector<std::string> runs;
    for (const std::string& line : journal)
      if (line.rfind("run ", 0) == 0) runs.push_back(line.substr(4));
    return runs;
  }

  std::vector<std::string> journal;
  // A raw pointer, since tests choose the moment of deletion and one of them replaces the invoker
  // for each case.
  GCommandInvoker* invoker = new GCommandInvoker;
};

using Labels = std::vector<std::string>;

TEST_F(InvokerTest, ExecuteRunsQueuedCommandsInOrderUpToTheCount) {
  invoker->Enqueue(Make("a"));
  // The null takes no place in the queue: Execute(2) below still reaches both a and b.
  invoker->Enqueue(nullptr);
  invoker->Enqueue(Make("b"));
  invoker->Enqueue(Make("c"));
  invoker->Execute(0);
  EXPECT_TRUE(Runs().empty());
  invoker->Execute(2);
  EXPECT_EQ(Runs(), (Labels{"a", "b"}));
  EXPECT_EQ(Queue(), (Labels{"c"}));
  invoker->Execute(-1);
  EXPECT_EQ(Runs(), (Labels{"a", "b", "c"}));
  invoker->Execute(-1);
  EXPECT_EQ(Runs().size(), 3u);
  delete invoker;
}

TEST_F(InvokerTest, CommandsQueuedWhileRunningWaitForTheNextPass) {
  // The action enqueues from inside Execute(-1). Were new commands run in the same pass, one that
  // queues itself again would keep the pass from ending.
  invoker->Enqueue(Make("outer", 0, [this] { invoker->Enqueue(Make("inner")); }));
  invoker->Execute(-1);
  EXPECT_EQ(Runs(), (Labels{"outer"}));
  EXPECT_EQ(Queue(), (Labels{"inner"}));
  invoker->Execute(-1);
  EXPECT_EQ(Runs(), (Labels{"outer", "inner"}));
  delete invoker;
}

TEST_F(InvokerTest, ThresholdHoldsBackLowerPrioritiesInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(InvokerTest&)> fill;
    Labels ran;
    Labels queued;
  };
  const std::vector<Case> cases = {
      {"only high priority runs",
       [](InvokerTest& t) {
         t.invoker->SetPriorityThreshold(1024);
         t.invoker->Enqueue(t.Make("A", 0));
         t.invoker->Enqueue(t.Make("B", 1024));
       },
       {"B"},
       {"A"}},
      {"a command that sets the threshold holds back those behind it",
       [](InvokerTest& t) {
         t.invoker->Enqueue(t.Make("A", 0));
         t.invoker->Enqueue(t.Make("show", 0, [&t] { t.invoker->SetPriorityThreshold(1024); }));
         t.invoker->Enqueue(t.Make("C", 0));
         t.invoker->Enqueue(t.Make("D", 2000));
       },
       {"A", "show", "D"},
       {"C"}},
      {"a command that clears it lets the rest run; earlier skips stay",
       [](InvokerTest& t) {
         // A (0) is passed over while 1024 applies; unlock meets the threshold exactly and clears
         // it, and C and D follow. The pass does not return to A, and late lands behind it.
         t.invoker->SetPriorityThreshold(1024);
         t.invoker->Enqueue(t.Make("A", 0));
         t.invoker->Enqueue(t.Make("unlock", 1024, [&t] { t.invoker->ClearPriorityThreshold(); }));
         t.invoker->Enqueue(t.Make("C", 0));
         t.invoker->Enqueue(t.Make("D", 0, [&t] { t.invoker->Enqueue(t.Make("late", 0)); }));
       },
       {"unlock", "C", "D"},
       {"A", "late"}},
      {"a cleared threshold keeps its value but no longer applies",
       [](InvokerTest& t) {
         t.invoker->SetPriorityThreshold(5);
         t.invoker->ClearPriorityThreshold();
         t.invoker->Enqueue(t.Make("A", 0));
       },
       {"A"},
       {}},
  };
  delete invoker;
  for (const Case& c : cases) {
    journal.clear();
    invoker = new GCommandInvoker;
    c.fill(*this);
    invoker->Execute(-1);
    EXPECT_EQ(Runs(), c.ran) << c.what;
    EXPECT_EQ(Queue(), c.queued) << c.what;
    delete invoker;
  }
}

TEST_F(InvokerTest, HeldBackCommandRunsFirstOnceTheThresholdIsCleared) {
  invoker->SetPriorityThreshold(1024);
  invoker->Enqueue(Make("A", 0));
  invoker->Enqueue(Make("B", 1024));
  invoker->Execute(-1);
  invoker->Enqueue(Make("C", 0));
  invoker->ClearPriorityThreshold();
  EXPECT_EQ(invoker->HasPriorityThreshold(), 0);
  invoker->Execute(-1);
  EXPECT_EQ(Runs(), (Labels{"B", "A", "C"}));
  delete invoker;
}

TEST_F(InvokerTest, HistoryKeepsTheLimitAndDeletesEachCommandOnce) {
  invoker->SetHistoryLimit(0);
  invoker->SetHistoryLimit(-5);
  EXPECT_EQ(invoker->GetHistoryLimit(), 1);
  invoker->Enqueue(Make("a"));
  invoker->Enqueue(Make("b"));
  invoker->Execute(-1);
  // With a limit of 1, b pushes a out of the history, and a is deleted after b has run.
  EXPECT_EQ(journal, (Labels{"run a", "run b", "delete a"}));
  ASSERT_EQ(invoker->GetHistoryCount(), 1);
  invoker->SetHistoryLimit(3);
  for (const char* label : {"c", "d", "e"}) invoker->Enqueue(Make(label));
  // The history held b, so adding c, d and e makes four against a limit of 3 and b is dropped.
  invoker->Execute(-1);
  EXPECT_EQ(invoker->GetHistoryCount(), 3);
  journal.clear();
  // Undo goes from the newest back and deletes each command right after undoing it, before the
  // next.
  invoker->Undo(2);
  EXPECT_EQ(journal, (Labels{"undo e", "delete e", "undo d", "delete d"}));
  EXPECT_TRUE(Queue().empty());
  journal.clear();
  invoker->Undo(0);
  EXPECT_TRUE(journal.empty());
  invoker->Undo(10);
  EXPECT_EQ(journal, (Labels{"undo c", "delete c"}));
  invoker->Enqueue(Make("queued"));
  invoker->Enqueue(Make("run"));
  // The labels are the reverse of what happens: the command labelled "queued" runs and moves to
  // the history, while "run" stays in the queue. The journal below shows the history deleted
  // before the queue.
  invoker->Execute(1);
  journal.clear();
  delete invoker;
  EXPECT_EQ(journal, (Labels{"delete queued", "delete run"}));
}

TEST_F(InvokerTest, EnqueueByPriorityAndSort) {
  invoker->Enqueue(Make("A", 0));
  invoker->Enqueue(Make("B", 1024));
  // Inserts behind entries of equal or lower priority: X (512) goes between A (0) and B (1024), Y
  // (0) behind A, Z (2048) at the end.
  invoker->EnqueueByPriority(Make("X", 512));
  invoker->EnqueueByPriority(Make("Y", 0));
  invoker->EnqueueByPriority(Make("Z", 2048));
  EXPECT_EQ(Queue(), (Labels{"A", "Y", "X", "B", "Z"}));
  invoker->Enqueue(Make("low", -1));
  invoker->SortQueue();
  EXPECT_EQ(Queue().front(), "low");
  EXPECT_EQ(Queue().back(), "Z");
  delete invoker;
}

}  // namespace
