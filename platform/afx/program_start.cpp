#include "platform/afx/program_start.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/afx/cwinapp.h"
#include "platform/win32/layer_options.h"
#include "platform/windowing/backend_choice.h"

namespace skyglass::platform {

namespace {

// False with `error` naming the first option nobody takes (a refused group's own, or what
// the consumers leave that looks like an option) or a bad value. Works on a copy.
bool checkCommandLine(int argc, char** argv, const ProgramStart& start, std::string* error) {
    std::vector<std::string> copy(argv, argv + argc);
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    int n = argc;
    if (!start.driverOptions) {
        for (int i = 1; i < n; ++i) {
            const std::string_view arg = args[static_cast<std::size_t>(i)];
            if (arg == "--") break;
            if (arg.size() > 2 && arg.substr(0, 2) == "--" &&
                isDriverOption(arg.substr(2, arg.find('=') - 2))) {
                *error = "unknown option " + std::string(arg.substr(0, arg.find('=')));
                return false;
            }
        }
    }
    if (!checkLayerOptions(n, args.data(), error)) return false;
    if (start.desktopOptions) {
        const BackendOptions options = parseBackendOptions(n, args.data());
        copy = options.args;
        args.clear();
        for (auto& a : copy) args.push_back(a.data());
        args.push_back(nullptr);
        n = static_cast<int>(copy.size());
    }
    const std::string unknown = firstUnknownOption(n, args.data());
    if (!unknown.empty()) {
        *error = "unknown option " + unknown;
        return false;
    }
    return true;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramStart& start) {
    if (helpAsked(argc, argv)) {
        std::fputs(start.usage, stdout);
        return 0;
    }
    if (versionAsked(argc, argv)) {
        std::printf("%s %s\n", start.name,
                    start.version ? start.version : std::string(suiteVersion()).c_str());
        return 0;
    }
    std::string error;
    if (!start.options.empty() && !consumeOptions(argc, argv, start.options, &error)) {
        std::fprintf(stderr, "%s: %s\n", start.name, error.c_str());
        return 2;
    }
    if (!checkCommandLine(argc, argv, start, &error)) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", start.name, error.c_str(), start.name);
        return 2;
    }
    if (!applyLayerOptions(argc, argv, &error)) {
        std::fprintf(stderr, "%s: %s\n", start.name, error.c_str());
        return 2;
    }
    if (start.prepare && !start.prepare()) return start.ended ? start.ended(1) : 1;
    const int code = AfxWinMain(argc, argv);
    return start.ended ? start.ended(code) : code;
}

}  // namespace skyglass::platform
