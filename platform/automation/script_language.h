#pragma once
// The script language as one table: every command word with its arguments, its usage and
// the function that runs it (script_actions.cpp); `expect` and `print` dispatch on their
// second word through tables of their own (script_checks.cpp). The parser checks a line
// against the table and `help` prints it, so the grammar, the dispatch and the help are
// one list. Internal to platform/automation (script_runner.h is the interface).

#include <span>
#include <string>
#include <string_view>

#include "platform/automation/automation.h"
#include "platform/automation/script_runner.h"

namespace skyglass::platform::automation::script {

// A parsed word keeps a mark of its quotes: "1003" (quoted) is text, 1003 an id.
bool isQuoted(const std::string& w);
std::string plain(const std::string& w);
bool toInt(const std::string& w, long long* out);  // unquoted numbers only, any base
std::string stripMnemonic(std::string text);        // '&' removed, up to a tab
std::string lowered(std::string text);

// One command being run: its words, the program, and the error it ends with.
class Step {
  public:
    Step(Automation& ui, const ScriptCommand& cmd) : m_ui(ui), m_cmd(cmd) {}

    // Runs the command; false with a message in error(). A `during` step takes the
    // program's busy loops as places where it takes input (Automation::setTakeBusyLoops).
    bool run();
    const std::string& error() const { return m_error; }

    Automation& ui() { return m_ui; }
    const std::string& word(size_t i) const { return m_cmd.words.at(i); }
    // Word i, or "" past the end (the checks take their arguments loosely).
    const std::string& arg(size_t i) const;
    size_t count() const { return m_cmd.words.size(); }
    bool fail(const std::string& message) {
        m_error = message;
        return false;
    }
    bool failed() const { return !m_error.empty(); }
    // Resolves a TARGET word (docs/headless-script.md); false with the error set.
    bool target(const std::string& w, HWND* out);
    bool number(const std::string& w, long long* out) {
        if (!toInt(w, out)) return fail("\"" + plain(w) + "\" is not a number");
        return true;
    }

  private:
    bool dispatch();

    Automation& m_ui;
    const ScriptCommand& m_cmd;
    std::string m_error;
};

using Handler = bool (*)(Step&);

// How long a step waits for the program to become idle, on its clock, before it fails.
inline constexpr Clock::Ms kBusyLimitMs = 300000;

// A second word of `expect` or `print`: the word, the arguments after it, its handler.
struct SubCommand {
    std::string_view word;
    std::string_view args;
    Handler run;
};

struct Command {
    std::string_view word;
    int minArgs;
    int maxArgs;
    std::string_view args;  // the usage after the word ("TARGET \"text\"")
    Handler run;
    std::span<const SubCommand> subs = {};  // listed by `help` in place of `args`
};

std::span<const Command> commands();
const Command* findCommand(std::string_view word);
std::span<const SubCommand> checks();
std::span<const SubCommand> printings();

// Runs the sub-command named by word 1 of `step`; false when the table has no such word.
bool runSub(Step& step, std::span<const SubCommand> table, bool* found);

// The text `help` prints: one line per group of neighbouring words of the same usage.
std::string helpText();

// Closes the program as a person would: its open dialogs first, then its main window.
void closeProgram(Automation& ui);

}  // namespace skyglass::platform::automation::script
