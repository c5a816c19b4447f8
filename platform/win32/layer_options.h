#pragma once
// Command-line options of the layer itself, taken out of a program's command line before
// the program sees it (the programs define no options of their own).
//
// Options have the form "--name=VALUE" or "--name VALUE" (options that take a value) and
// "--name" (flags). A lone "--" ends the options: it and what follows are left alone, so
// that every consumer stops there. Anything else is left in place, in order, for the
// program (or for the next consumer: the window framework takes its own options the same
// way).

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace skyglass::platform {

struct CommandLineOption {
    std::string_view name;  // without the leading "--"
    bool takesValue;
    // Applies the option; false with a message in `error` for a bad value. A flag gets an
    // empty value.
    std::function<bool(std::string_view value, std::string* error)> apply;
};

// Removes the options of `options` from argv (argc and argv[argc] = nullptr updated),
// applying each in command-line order. Stops at the first failure: false, with `error`
// naming the option and the problem; argv then may have lost the options before it.
bool consumeOptions(int& argc, char** argv, std::span<const CommandLineOption> options,
                    std::string* error);

// The layer's own options:
//   --state-root=DIR   the state root (else $SKYGLASS_STATE_ROOT, else the XDG default)
//   --windows=NAME     the emulated Windows version (else $SKYGLASS_WINDOWS, else 2000);
//                      NAME as parseWindowsVersion takes it: 95, 98, me, nt4, 2000, xp,
//                      nt351, vista, unknown.
//   --driver=NAME      where the programs' driver requests go: shared (the default: the
//                      desktop's wlansim service, started when none runs), service (a
//                      running service only), embedded (in process) or nl80211 (the
//                      machine's wireless interfaces); sets or clears $SKYGLASS_DRIVER.
//   --interface=NAME   with nl80211, only this interface; sets $SKYGLASS_INTERFACE.
//   --scenario=FILE    the in-process driver plays this scenario file; sets
//                      $SKYGLASS_SCENARIO to its full path (the file must exist).
// A value from the command line is put into the environment too, so that programs this
// one starts run with the same choices. False with a clear message (naming the option or
// the variable) for a bad value or a state root that cannot be created.
bool applyLayerOptions(int& argc, char** argv, std::string* error);
// The same options taken out of argv and checked, with nothing applied or created: what
// a program runs first, so that a bad command line changes nothing.
bool checkLayerOptions(int& argc, char** argv, std::string* error);
// The options above that choose the driver (a program without one refuses them).
bool isDriverOption(std::string_view name);

// The first argument before a lone "--" that looks like an option ("-x", "--name",
// "--name=VALUE"), as its name ("--name"); empty when there is none. Run on what the
// consumers of options left, it names an option nobody knows.
std::string firstUnknownOption(int argc, char** argv);

// "--help" or "-h" among the arguments before a lone "--": the program prints its usage
// and ends before it looks at anything else.
bool helpAsked(int argc, char** argv);
// "--version" among the arguments before a lone "--"; the program prints its name and
// suiteVersion() and ends.
bool versionAsked(int argc, char** argv);
std::string_view suiteVersion();

}  // namespace skyglass::platform
