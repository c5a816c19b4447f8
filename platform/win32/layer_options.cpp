#include "platform/win32/layer_options.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/win32/state_root.h"
#include "platform/win32/version.h"

namespace skyglass::platform {

namespace {

// Lets callers pass null when they do not want the message.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

const CommandLineOption* findOption(std::span<const CommandLineOption> options,
                                    std::string_view name) {
    for (const auto& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// `source` is the option or variable the value came from, so the message points at the setting to
// correct.
bool applyStateRoot(std::string_view value, const char* source, std::string* error) {
    if (value.empty()) {
        setError(error, std::string(source) + ": the state root needs a folder name");
        return false;
    }
    std::string why;
    if (!StateRoot::instance().use(std::filesystem::path(value), &why)) {
        setError(error, std::string(source) + ": cannot use '" + std::string(value) +
                            "' as the state root: " + why);
        return false;
    }
    return true;
}

bool applyWindows(std::string_view value, const char* source, std::string* error) {
    auto version = parseWindowsVersion(value);
    if (!version) {
        setError(error, std::string(source) + ": unknown Windows version '" + std::string(value) +
                            "' (known: 95, 98, me, nt4, 2000, xp, nt351, vista, unknown)");
        return false;
    }
    setWindowsVersion(*version);
    return true;
}

}  // namespace

// Compacts argv in place: `in` reads, `out` writes and never passes `in`, so no unread argument is
// overwritten. For example {prog, --windows, xp, file} with argc 4 becomes {prog, file} with argc
// 2. Only the pointers move; the views handed to apply() still point at the original characters.
bool consumeOptions(int& argc, char** argv, std::span<const CommandLineOption> options,
                    std::string* error) {
    if (argc < 1 || !argv) return true;  // no program name, nothing to take
    int out = 1;
    int in = 1;
    bool ok = true;
    while (in < argc) {
        std::string_view arg = argv[in];
        // The "--" is not consumed: the copy loop at the end keeps it and all that follows.
        if (arg == "--") break;
        if (arg.size() <= 2 || arg.substr(0, 2) != "--") {
            argv[out++] = argv[in++];
            continue;
        }
        std::string_view body = arg.substr(2);
        std::size_t eq = body.find('=');
        // Without '=' `eq` is npos and substr takes the whole body. "--windows=xp" gives eq 7, the
        // name "windows" and the value "xp".
        std::string_view name = body.substr(0, eq);
        const CommandLineOption* option = findOption(options, name);
        // An unknown option stays for a later consumer. Its separate value, if it has one, is then
        // examined as an argument of its own.
        if (!option) {
            argv[out++] = argv[in++];
            continue;
        }
        std::string_view value;
        if (option->takesValue) {
            if (eq != std::string_view::npos) {
                value = body.substr(eq + 1);
                in += 1;
            } else if (in + 1 < argc) {
                // The next argument is taken whatever it looks like, so "--state-root --windows"
                // makes "--windows" the folder name.
                value = argv[in + 1];
                in += 2;
            } else {
                setError(error, "--" + std::string(name) + " needs a value");
                ok = false;
                break;
            }
        } else {
            if (eq != std::string_view::npos) {
                setError(error, "--" + std::string(name) + " takes no value");
                ok = false;
                break;
            }
            in += 1;
        }
        std::string why;
        // `in` is already past the option, so one that apply() refuses is gone from argv, whereas
        // one with a missing or unwanted value stays.
        if (!option->apply(value, &why)) {
            setError(error, "--" + std::string(name) + ": " + why);
            ok = false;
            break;
        }
    }
    // Whatever was not consumed stays, in order.
    while (in < argc) argv[out++] = argv[in++];
    argc = out;
    // Writes to index argc, so argv needs room for the terminator, as main's argv has.
    argv[argc] = nullptr;
    return ok;
}

// Only reads argv, so it can run before the options are consumed. It knows nothing of option
// values: "--scenario --help" counts as asking for help.
bool helpAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

bool versionAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--version") return true;
    }
    return false;
}

std::string_view suiteVersion() {
    return SKYGLASS_SUITE_VERSION;
}

std::string firstUnknownOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg.size() > 1 && arg[0] == '-') return std::string(arg.substr(0, arg.find('=')));
    }
    return {};
}

namespace {

struct LayerChoices {
    std::optional<std::string> stateRoot, windows, driver, scenario, interface;
};

// Takes the layer's options out of argv and checks their values; changes nothing else.
bool takeLayerOptions(int& argc, char** argv, LayerChoices& choices, std::string* error) {
    auto& [stateRoot, windows, driver, scenario, interface] = choices;
    const CommandLineOption options[] = {
        {"state-root", true,
         [&](std::string_view value, std::string* why) {
             if (value.empty()) {
                 setError(why, "the state root needs a folder name");
                 return false;
             }
             stateRoot = std::string(value);
             return true;
         }},
        {"windows", true,
         [&](std::string_view value, std::string* why) {
             if (!parseWindowsVersion(value)) {
                 setError(why, "unknown Windows version '" + std::string(value) +
                                   "' (known: 95, 98, me, nt4, 2000, xp, nt351, vista, unknown)");
                 return false;
             }
             windows = std::string(value);
             return true;
         }},
        // The driver's choices are read by the request library at its first call; here
        // they only go into the environment, which programs started later inherit too.
        {"driver", true,
         [&](std::string_view value, std::string* why) {
             if (value != "shared" && value != "service" && value != "embedded" &&
                 value != "nl80211") {
                 setError(why, "unknown driver '" + std::string(value) +
                                   "' (known: shared, service, embedded, nl80211)");
                 return false;
             }
             driver = std::string(value);
             return true;
         }},
        {"interface", true,
         [&](std::string_view value, std::string* why) {
             if (value.empty() || value.size() > 15 || value.find('/') != std::string_view::npos) {
                 setError(why, "no interface name '" + std::string(value) + "'");
                 return false;
             }
             interface = std::string(value);
             return true;
         }},
        {"scenario", true,
         [&](std::string_view value, std::string* why) {
             std::error_code ec;
             std::filesystem::path file = std::filesystem::absolute(std::string(value), ec);
             if (value.empty() || ec || !std::filesystem::is_regular_file(file, ec)) {
                 setError(why, "no scenario file '" + std::string(value) + "'");
                 return false;
             }
             scenario = file.string();
             return true;
         }},
    };
    return consumeOptions(argc, argv, options, error);
}

}  // namespace

bool isDriverOption(std::string_view name) {
    return name == "driver" || name == "scenario" || name == "interface";
}

bool checkLayerOptions(int& argc, char** argv, std::string* error) {
    LayerChoices choices;
    return takeLayerOptions(argc, argv, choices, error);
}

bool applyLayerOptions(int& argc, char** argv, std::string* error) {
    LayerChoices choices;
    if (!takeLayerOptions(argc, argv, choices, error)) return false;
    const auto& [stateRoot, windows, driver, scenario, interface] = choices;

    if (stateRoot) {
        if (!applyStateRoot(*stateRoot, "--state-root", error)) return false;
        ::setenv("SKYGLASS_STATE_ROOT", StateRoot::instance().root().c_str(), 1);
    } else if (const char* env = std::getenv("SKYGLASS_STATE_ROOT"); env && *env) {
        if (!applyStateRoot(env, "SKYGLASS_STATE_ROOT", error)) return false;
    } else {
        std::string why;
        if (!StateRoot::instance().check(&why)) {
            setError(error, why);
            return false;
        }
    }
    if (windows) {
        if (!applyWindows(*windows, "--windows", error)) return false;
        ::setenv("SKYGLASS_WINDOWS", windows->c_str(), 1);
    } else if (const char* env = std::getenv("SKYGLASS_WINDOWS"); env && *env) {
        if (!applyWindows(env, "SKYGLASS_WINDOWS", error)) return false;
    }
    // "shared" is the default: no variable.
    if (driver && *driver == "shared")
        ::unsetenv("SKYGLASS_DRIVER");
    else if (driver)
        ::setenv("SKYGLASS_DRIVER", driver->c_str(), 1);
    if (scenario) ::setenv("SKYGLASS_SCENARIO", scenario->c_str(), 1);
    if (interface) ::setenv("SKYGLASS_INTERFACE", interface->c_str(), 1);
    return true;
}

}  // namespace skyglass::platform
