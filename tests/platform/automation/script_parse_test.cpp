// The script runner's parser: commands, quoting, and the errors that name the line.

#include <gtest/gtest.h>

#include "platform/automation/script_runner.h"
#include "platform/win32/script_extensions.h"

using namespace skyglass::platform::automation;

namespace {

TEST(ScriptParse, WordsQuotesAndComments) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(
        "clock test\n\n# a comment\nclick \"Apply\"   # trailing\ntype 1100 \"a \\\"q\\\" b\"\n",
        commands, &error))
        << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[1].words.size(), 2u);
    EXPECT_EQ(commands[1].words[0], "click");
    ASSERT_EQ(commands[2].words.size(), 3u);
    // A quoted word is stored with one extra character in front, which substr(1) skips; the bare
    // word "click" above has none. The escaped quotes inside come out as plain ones.
    EXPECT_EQ(commands[2].words[2].substr(1), "a \"q\" b");
}

// Each message begins with the number of the line at fault, so the unknown command after a good
// first line reports 2. Quoting matters too: "click" in quotes is not taken as the command.
TEST(ScriptParse, BadLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"click 1\nfrobnicate\n", "2: unknown command \"frobnicate\""},
        {"wait\n", "1: wrong number of arguments for \"wait\""},
        {"pick 1 2 3\n", "1: wrong number of arguments for \"pick\""},
        {"type 1 \"open\n", "1: a quote is not closed"},
        {"idle\nclock test\n", "2: \"clock test\" must be the first command"},
        {"\"click\" 1\n", "1: unknown command \"click\""},
    };
    for (const auto& c : cases) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(parseScript(c.text, commands, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace

namespace {

// The extension is registered before parsing, since the parser has to know the name. Its word
// count is free: none after "probe", or three, where "b c" counts as one.
TEST(ScriptParse, CommandsAddedByTheProgramTakeAnyWords) {
    skyglass::platform::registerScriptExtension(
        "probe", {"probe ...", [](const std::vector<std::string>&, std::string*, std::string*) {
                      return true;
                  }});
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript("probe\nprobe a \"b c\" 3\nhelp\n", commands, &error)) << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].words.size(), 4u);
    // The name must match as a whole; beginning with "probe" is not enough.
    EXPECT_FALSE(parseScript("probes 1\n", commands, &error));
    EXPECT_EQ(error, "1: unknown command \"probes\"");
}

}  // namespace
