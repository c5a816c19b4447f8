// The script parser: words and quotes, a line checked against the command table, and the
// help printed from that table.

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/automation/script_language.h"
#include "platform/automation/script_runner.h"
#include "platform/win32/script_extensions.h"

namespace skyglass::platform::automation {
namespace script {

// The mark is a leading \x01 byte put there by tokenize, so a quoted empty word is still one
// character long and does not count as missing.
bool isQuoted(const std::string& w) {
    return !w.empty() && w[0] == '\x01';
}

std::string plain(const std::string& w) {
    return isQuoted(w) ? w.substr(1) : w;
}

// Base 0 goes by the prefix: 1003 and 0x3EB give the same number, and 010 gives 8. The number has
// to fill the whole word, so 12x is refused, and on refusal *out keeps its old value.
bool toInt(const std::string& w, long long* out) {
    if (isQuoted(w) || w.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(w.c_str(), &end, 0);
    if (!end || *end) return false;
    *out = v;
    return true;
}

// A menu text such as "&Open\tCtrl+O" becomes "Open": the shortcut after the tab goes together
// with the tab.
std::string stripMnemonic(std::string text) {
    std::erase(text, '&');
    auto tab = text.find('\t');
    if (tab != std::string::npos) text.resize(tab);
    return text;
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::string& Step::arg(size_t i) const {
    // The result is a reference, so the empty word has to outlive the call.
    static const std::string empty;
    return i < count() ? word(i) : empty;
}

const Command* findCommand(std::string_view word) {
    for (const Command& c : commands())
        if (c.word == word) return &c;
    return nullptr;
}

// An unknown word and a failed handler both return false; *found tells them apart. word(1) throws
// when there is no second word, so a command that comes here must require at least one argument in
// its table entry.
bool runSub(Step& step, std::span<const SubCommand> table, bool* found) {
    const std::string& what = step.word(1);
    for (const SubCommand& s : table)
        if (s.word == what) {
            *found = true;
            return s.run(step);
        }
    *found = false;
    return false;
}

namespace {

// Lines "  PREFIX a|b|c ARGS" for each run of neighbouring words with the same ARGS.
template <class Entry>
void listGroups(std::span<const Entry> entries, const std::string& prefix, std::string& out) {
    // The question is asked with the prefix in front, so a sub-word is looked up as "expect WORD"
    // and not as the bare word.
    auto omitted = [&](const Entry& e) {
        return scriptCommandOmitted(prefix + std::string(e.word));
    };
    for (size_t i = 0; i < entries.size();) {
        // j stops at the first entry with another usage. Only neighbours are joined, so the order
        // of the table decides the grouping; an omitted word in the middle does not split its
        // group.
        size_t j = i + 1;
        while (j < entries.size() && entries[j].args == entries[i].args) ++j;
        std::string words;
        for (size_t k = i; k < j; ++k)
            if (!omitted(entries[k])) words += (words.empty() ? "" : "|") + std::string(entries[k].word);
        // A group whose words are all omitted prints no line.
        if (!words.empty())
            out += "  " + prefix + words +
                   (entries[i].args.empty() ? "" : " " + std::string(entries[i].args)) + "\n";
        i = j;
    }
}

}  // namespace

std::string helpText() {
    std::string out =
        "commands (one a line; \"...\" quotes a word; TARGET: an id, \"text\", dialog, main, "
        "focus):\n";
    // Commands with sub-words are listed by them; the others in groups of one usage.
    std::span<const Command> all = commands();
    for (size_t i = 0; i < all.size();) {
        if (!all[i].subs.empty()) {
            listGroups(all[i].subs, std::string(all[i].word) + " ", out);
            ++i;
            continue;
        }
        // The stretch also ends at a command with sub-words, which needs its own listing. The
        // slice has a single usage, so listGroups prints at most one line for it.
        size_t j = i + 1;
        while (j < all.size() && all[j].subs.empty() && all[j].args == all[i].args) ++j;
        listGroups(all.subspan(i, j - i), "", out);
        i = j;
    }
    out += "  during STEP  (STEP acts inside a busy loop of the program that pumps messages)\n";
    return out;
}

namespace {

// Splits one line into words; an empty or comment line gives none and succeeds. Words read before
// an unclosed quote stay in `words`, so the caller must go by the result.
bool tokenize(const std::string& line, std::vector<std::string>& words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank here, so lines ending in \r\n parse like the others.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A # starts a comment only where a word could start; in a#b it is an ordinary character.
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                *error = "a quote is not closed";
                return false;
            }
            words.push_back("\x01" + word);  // marks a quoted word
            continue;
        }
        // A quote in the middle of an unquoted word is an ordinary character: ab"c d" gives the
        // two words ab"c and d".
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            word += line[i++];
        words.push_back(word);
    }
    return true;
}

}  // namespace
}  // namespace script

// Commands are appended to `out`, and those before a bad line remain there when the parse fails.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error) {
    using namespace script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto refuse = [&](const std::string& message) {
        if (error) *error = std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        ScriptCommand cmd;
        cmd.line = number;
        std::string problem;
        if (!tokenize(line, cmd.words, &problem)) return refuse(problem);
        if (cmd.words.empty()) continue;
        if (cmd.words[0] == "during") {
            // With the prefix taken off, the rest is checked like any other command, and the step
            // keeps only the flag.
            cmd.words.erase(cmd.words.begin());
            cmd.during = true;
            if (cmd.words.empty()) return refuse("\"during\" needs a command after it");
            if (cmd.words[0] == "during" || cmd.words[0] == "clock")
                return refuse("\"during " + plain(cmd.words[0]) + "\" is not a step");
        }
        // A quoted command word is never looked up, so it ends as an unknown command.
        const Command* entry = isQuoted(cmd.words[0]) ? nullptr : findCommand(cmd.words[0]);
        // The table comes before an extension of the same name. An extension's arguments are not
        // counted here.
        if (!isQuoted(cmd.words[0]) && !entry && scriptExtension(cmd.words[0])) {
            out.push_back(std::move(cmd));
            continue;
        }
        if (!entry) return refuse("unknown command \"" + plain(cmd.words[0]) + "\"");
        int args = static_cast<int>(cmd.words.size()) - 1;
        if (args < entry->minArgs || args > entry->maxArgs)
            return refuse("wrong number of arguments for \"" + cmd.words[0] + "\"");
        // The test for the first command looks at `out`, so it must be empty on entry; blank and
        // comment lines may come before. words[1] is read without a check of its own, so the entry
        // for clock must require an argument.
        if (cmd.words[0] == "clock" && (plain(cmd.words[1]) != "test" || !out.empty()))
            return refuse("\"clock test\" must be the first command");
        out.push_back(std::move(cmd));
    }
    return true;
}

}  // namespace skyglass::platform::automation
