/*
 * Checks the path of a command string: GCommandStringParser cuts it at semicolons into names and
 * argument texts, GCommandArgs cuts an argument text at commas, GStdCommandFactory turns a name
 * and its arguments into a command, and the core queues the result or logs an error. The parser
 * tests need no core; the RunCommandTest fixture builds one over a dialog stack and reads back its
 * queue and its error log. The parser cuts texts beyond its limits short instead of refusing them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/surface/GDibSurface.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandArgs.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/command/GCommandStringParser.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/command/GStdCommandFactory.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

struct Cut {
  std::string name;
  // A strdup copy made by Parse; whoever receives the Cut frees it.
  const char* arguments;  // null: none
};

std::vector<Cut> Parse(const std::string& text) {
  GCommandStringParser parser;
  parser.Reset();
  parser.Split(text.c_str());
  std::vector<Cut> cuts;
  for (int i = 0; i < parser.Count(); ++i) {
    // GetArguments takes no index and is read right after GetCommandName, whose cut it belongs to.
    const char* name = parser.GetCommandName(i, text.c_str());
    const char* arguments = parser.GetArguments();
    cuts.push_back({name, arguments != nullptr ? strdup(arguments) : nullptr});
  }
  return cuts;
}

std::string Repeat(const std::string& piece, int n, const std::string& separator) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i > 0 ? separator : "") + piece + std::to_string(i);
  return text;
}

TEST(CommandStringTest, CutsNamesAndArgumentTexts) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> expected;  // "-" stands for no arguments
  };
  const std::string longName(400, 'n');
  // Names keep their spaces, and empty parentheses stay part of the name. One command is cut at
  // 298 characters in total: "a(" uses two, which leaves 296 of the 400 v. A semicolon at the end
  // opens one more, empty command.
  const std::vector<Case> cases = {
      {"a(1,2);b();c", {{"a", "1,2"}, {"b()", "-"}, {"c", "-"}}},
      {"", {}},
      {" a; b (x)", {{" a", "-"}, {" b ", "x"}}},
      {"a( 1 , 2 )", {{"a", " 1 , 2 "}}},
      {"a(,)", {{"a", ","}}},
      {"a(f(x),g(y))", {{"a", "f(x),g(y)"}}},
      {"a(1", {{"a", "1"}}},
      {"a(1)tail", {{"a", "1"}}},
      {"a(", {{"a(", "-"}}},
      {"a\"b;c\"", {{"a\"b", "-"}, {"c\"", "-"}}},
      {"x;", {{"x", "-"}, {"", "-"}}},
      {";;", {{"", "-"}, {"", "-"}, {"", "-"}}},
      {longName, {{longName.substr(0, 298), "-"}}},
      {"a(" + std::string(400, 'v') + ")", {{"a", std::string(296, 'v')}}},
  };
  for (const Case& c : cases) {
    const std::vector<Cut> cuts = Parse(c.text);
    ASSERT_EQ(cuts.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < cuts.size(); ++i) {
      EXPECT_EQ(cuts[i].name, c.expected[i].first) << c.text;
      // Null is mapped to "-" before the comparison, as a std::string cannot be built from a null
      // pointer.
      EXPECT_EQ(cuts[i].arguments != nullptr ? std::string(cuts[i].arguments) : "-", c.expected[i].second)
          << c.text;
      free(const_cast<char*>(cuts[i].arguments));
    }
  }
}

TEST(CommandStringTest, AtMostTwentyFiveCommandsAndAnEmptyOne) {
  // Thirty pieces give c0 to c24 and then one empty command in place of the remaining five.
  const std::vector<Cut> cuts = Parse(Repeat("c", 30, ";"));
  ASSERT_EQ(cuts.size(), 26u);
  EXPECT_EQ(cuts[24].name, "c24");
  EXPECT_EQ(cuts[25].name, "");
}

TEST(CommandStringTest, ArgumentFields) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"1,,3", {"1", "", "3"}},
      {"one", {"one"}},
      {",", {"", ""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    GCommandArgs args;
    ASSERT_EQ(args.Split(c.text), static_cast<int>(c.fields.size())) << c.text;
    for (size_t i = 0; i < c.fields.size(); ++i)
      EXPECT_EQ(args.GetField(static_cast<int>(i), c.text), c.fields[i]);
    // Indexes just outside the range give null; an empty text has no field, so for it index 0 does
    // too.
    EXPECT_EQ(args.GetField(-1, c.text), nullptr);
    EXPECT_EQ(args.GetField(args.Count(), c.text), nullptr);
  }
  // A text far beyond the 16-bit bounds is read up to that length.
  const std::string huge(70000, 'x');
  GCommandArgs args;
  ASSERT_EQ(args.Split(huge.c_str()), 1);
  // One field of 70000 characters comes back as its first 298.
  EXPECT_EQ(std::string(args.GetField(0, huge.c_str())), std::string(298, 'x'));
}

class RunCommandTest : public testing::Test {
 protected:
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  // Declared before core, which takes its address and is therefore destroyed first.
  GDialogStack window{&GDibSurface::CreateBackBuffer};
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>(&window);
};

TEST_F(RunCommandTest, QueuesWhatTheFactoryMakesAndLogsTheRest) {
  struct Case {
    std::string text;
    int failures;
    std::vector<std::string> queued;
    std::vector<std::string> errors;
  };
  const std::string longName(50, 'd');
  const std::vector<Case> cases = {
      {"cmCloseTop;cmUnLock", 0, {"cmCloseTop", "cmUnLock"}, {}},
      {"cmShowDialog(menu.xml);cmCloseDialog(Menu);cmCloseDialog;cmWaitEndState(5)",
       0,
       {"cmShowDialog", "cmCloseDialog", "cmCloseDialog", "cmWaitEndState"},
       {}},
      {"cmShowDialog",
       1,
       {},
       {"Cannot create command: cmShowDialog without parameters. Error description: Invalid parameter"}},
      {"cmShowDialog()",
       1,
       {},
       {"Cannot create command: cmShowDialog() without parameters. Error description: Class not declared"}},
      {"cmShowDialog(" + longName + ")",
       1,
       {},
       {"Cannot create command: cmShowDialog with parameters: " + longName +
        ". Error description: Invalid parameter"}},
      {"cmclose",
       1,
       {},
       {"Cannot create command: cmclose without parameters. Error description: Class not declared"}},
      {"cmNoSuch(1,2)",
       1,
       {},
       {"Cannot create command: cmNoSuch with parameters: 1,2. Error description: Class not declared"}},
      {"cmUnLock;",
       1,
       {"cmUnLock"},
       {"Cannot create command:  without parameters. Error description: Class not declared"}},
      {"cmUnLock; cmUnLock",
       1,
       {"cmUnLock"},
       {"Cannot create command:  cmUnLock without parameters. Error description: Class not declared"}},
  };
  for (const Case& c : cases) {
    // The result counts failures, and a failure does not stop the string: "cmUnLock;" queues one
    // command and reports the empty one behind it.
    EXPECT_EQ(core->RunCommandString(c.text.c_str()), c.failures) << c.text;
    EXPECT_EQ(gui_test::QueuedNames(*core), c.queued) << c.text;
    EXPECT_EQ(gui_test::ErrorLines(), c.errors) << c.text;
    // The next case starts with an empty queue. The new core is built before the assignment
    // destroys the old one.
    core = std::make_unique<gui_test::TestCore>(&window);
  }
}

TEST_F(RunCommandTest, ThirtyCommandsRunTwentyFiveAndFailOnce) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += i > 0 ? ";cmUnLock" : "cmUnLock";
  // 25 commands are queued, and the empty one after them is the single failure.
  EXPECT_EQ(core->RunCommandString(text.c_str()), 1);
  EXPECT_EQ(gui_test::QueuedNames(*core).size(), 25u);
}

TEST_F(RunCommandTest, OverlongNamesAreLoggedCut) {
  const std::string name(5000, 'x');
  const std::string arguments(5000, 'y');
  // Here 0 means that no command was made, whereas from RunCommandString 0 means no failures.
  EXPECT_EQ(core->RunCommand(name.c_str(), arguments.c_str()), 0);
  const std::vector<std::string> errors = gui_test::ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  // The name and arguments come to 10000 characters, but the logged line stops at 1023.
  EXPECT_EQ(errors[0].size(), 1023u);
  EXPECT_EQ(errors[0].rfind("Cannot create command: xxx", 0), 0u);
}

TEST(StdCommandFactoryTest, ErrorTextsWithoutAnOwner) {
  struct Case {
    const char* name;
    const char* arguments;
    bool made;
    const char* error;
  };
  const Case cases[] = {
      {"cmClose", nullptr, false, "Invalid parameter"},
      {"cmCloseTop", nullptr, false, "Error creating class"},
      {"cmCloseDialog", "x", false, "Invalid parameter"},
      {"cmShowDialog", "menu.xml", false, "Invalid parameter"},
      {"cmWaitEndState", nullptr, false, "Invalid parameter"},
      {"cmUnLock", nullptr, true, ""},
      {"cmEmpty", "ignored", true, ""},
      {"cmNope", nullptr, false, "Class not declared"},
      {nullptr, nullptr, false, "Class not declared"},
  };
  GStdCommandFactory factory;
  // One factory serves the whole table, so the empty error text of cmUnLock, right after
  // cmWaitEndState failed, shows that a success clears the last error.
  for (const Case& c : cases) {
    // Create passes ownership to the caller, so the unique_ptr deletes the command after each
    // case.
    std::unique_ptr<GCommand> command(factory.Create(c.name, c.arguments));
    EXPECT_EQ(command != nullptr, c.made) << (c.name ? c.name : "null");
    EXPECT_STREQ(factory.GetErrorText(), c.error) << (c.name ? c.name : "null");
    if (command) {
      EXPECT_STREQ(command->GetName().Text(), c.name);
    }
  }
}

}  // namespace
