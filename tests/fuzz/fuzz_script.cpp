// The --script parser against any bytes: it never fails without naming the line, and a
// parsed script written back out (words re-quoted) parses to the same commands.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "platform/automation/script_runner.h"

using skyglass::platform::automation::parseScript;
using skyglass::platform::automation::ScriptCommand;

namespace {

using fuzz_support::check;

// The parser marks a quoted word with a leading \x01.
std::string writeWord(const std::string& w) {
    if (w.empty() || w[0] != '\x01') return w;
    std::string out = "\"";
    for (char c : w.substr(1)) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseScript(text, commands, &error)) {
        // "LINE: message", with LINE a line of the input.
        check(!error.empty());
        const auto colon = error.find(": ");
        check(colon != std::string::npos && colon > 0);
        const long line = std::strtol(error.substr(0, colon).c_str(), nullptr, 10);
        check(line >= 1 && line <= static_cast<long>(size) + 1);
        return 0;
    }

    std::string again;
    int last = 0;
    for (const auto& cmd : commands) {
        check(!cmd.words.empty() && cmd.line > last);
        last = cmd.line;
        for (std::size_t i = 0; i < cmd.words.size(); ++i) {
            if (i) again += ' ';
            again += writeWord(cmd.words[i]);
        }
        again += '\n';
    }
    std::vector<ScriptCommand> reparsed;
    check(parseScript(again, reparsed, nullptr));
    check(reparsed.size() == commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) check(reparsed[i].words == commands[i].words);
    return 0;
}
