// skyglass-history: draws a link log (skyglass --link-log) as a picture.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "history/history_chart.h"
#include "history/link_history.h"

namespace {
// Goes to stdout with status 0 when asked for, and to stderr with status 2 after an unknown option
// or when no log is named.
constexpr const char kUsage[] =
    "usage: skyglass-history LOG... [-o FILE.png|FILE.svg]\n"
    "Draws the link log that 'skyglass --link-log=LOG' wrote: signal strength and link\n"
    "quality over time, the connected periods with their network names, management\n"
    "errors (their 802.11 status code) and the last site survey's networks. Several logs\n"
    "are read as one, in the order given (the older file first: LOG.1 LOG).\n"
    "\n"
    "  -o FILE    the picture to write; .svg gives SVG, anything else PNG\n"
    "             (default history.png)\n"
    "  --help     show this text\n"
    "\n"
    "Lines that are not link-log objects are skipped with a warning naming their line.\n"
    "Exit status: 0 drawn, 1 the log or the picture could not be read or written,\n"
    "2 a bad command line.\n";

// The length test comes first because s.size() - n would wrap for a shorter text. The comparison
// is case-sensitive, so "a.SVG" does not end with ".svg".
bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}
}  // namespace

// Arguments are taken left to right, so --help after an unknown option is not reached. No log is
// opened until the whole command line has been accepted, and one log that cannot be opened ends
// the run before anything is drawn.
int main(int argc, char** argv) {
    std::vector<std::string> logs;
    std::string out = "history.png";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "-o") {
            if (i + 1 >= argc) {
                std::fputs("skyglass-history: -o needs a file name\n", stderr);
                return 2;
            }
            // The next argument is taken whatever it looks like, and a later -o replaces an
            // earlier one.
            out = argv[++i];
        } else if (arg.rfind("-o", 0) == 0 && arg.size() > 2) {
            out = arg.substr(2);
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "skyglass-history: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            // A lone "-" lands here too and is opened as a file of that name.
            logs.push_back(arg);
        }
    }
    if (logs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    history::LinkHistory h;
    for (const std::string& log : logs) {
        // Binary mode hands over the bytes unchanged; ReadLinkHistory drops the '\r' itself.
        std::ifstream in(log, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "skyglass-history: cannot read %s\n", log.c_str());
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // Each log is read separately, so the line numbers in warnings start again with each file.
        history::LinkHistory part = history::ReadLinkHistory(text.str());
        for (const std::string& warning : part.warnings)
            std::fprintf(stderr, "skyglass-history: %s: %s (skipped)\n", log.c_str(),
                         warning.c_str());
        // Appended without sorting: the order in time depends on the order of the arguments.
        for (auto& sample : part.samples) h.samples.push_back(std::move(sample));
        for (auto& survey : part.surveys) h.surveys.push_back(std::move(survey));
    }
    std::string error;
    const auto format = EndsWith(out, ".svg") ? history::Format::Svg : history::Format::Png;
    const bool drawn = history::DrawHistory(h, out, format, &error);
    // Cairo's and fontconfig's caches go before exit, so leak checkers see none.
    history::ReleaseDrawingCaches();
    if (!drawn) {
        std::fprintf(stderr, "skyglass-history: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
