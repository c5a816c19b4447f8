// skyreg: query, set, delete, export and import registry keys and values of a state root.
// Exit status: 0 done, 1 the operation failed, 2 bad command line.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/layer_options.h"
#include "platform/win32/reg_file.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"
#include "platform/win32/text.h"

namespace fs = std::filesystem;
using skyglass::platform::RegistryStore;
using skyglass::platform::RegKeyRef;
using skyglass::platform::RegStoredValue;
using skyglass::platform::StateRoot;
namespace regfile = skyglass::platform::regfile;
namespace registry = skyglass::platform::registry;

namespace {

// Each command returns one of these three codes, and main hands it back as the process's exit
// status, so scripts can tell a failed operation (1) from a command line that must be corrected
// (2).
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// This list is written by hand and is not built from kCommands, so a new command needs a line here
// as well as an entry in that table.
constexpr const char* kUsageText =
    R"txt(Usage: skyreg [--state-root=DIR] COMMAND [ARGUMENTS]

Reads and changes the registry that the Skyglass programs keep in their state root.

Commands:
  query KEY [VALUE]           show a key's values and subkeys, or one value
  set KEY VALUE TYPE DATA     write a value (the key is created when missing)
  delete KEY [VALUE]          delete a value, or a key with everything below it
  export KEY FILE             write a key and everything below it as .reg text
  import FILE                 apply a .reg file (all of it, or nothing on an error)
  help [COMMAND]              show this text or a command's

Options:
  --state-root=DIR            use the state root DIR (default: $SKYGLASS_STATE_ROOT,
                              else $XDG_STATE_HOME/skyglass)
  -h, --help                  show this text (after a command: that command's)
  --version                   show the program's version

KEY is a full path such as HKEY_LOCAL_MACHINE\Software\Kovix (HKLM, HKCU, HKCR and HKU
are accepted as short forms). VALUE "" names the key's default value. Names match
without regard to case.
)txt";

// Declared ahead of their bodies because the table below stores pointers to them, while run(),
// which calls through the table, comes after the definitions.
int cmdQuery(const std::vector<std::string>& args);
int cmdSet(const std::vector<std::string>& args);
int cmdDelete(const std::vector<std::string>& args);
int cmdExport(const std::vector<std::string>& args);
int cmdImport(const std::vector<std::string>& args);

// A command: its name, its help, and what runs it (help is answered before the store opens).
struct Command {
    const char* name;
    const char* text;
    // Null for "help" alone, which run() answers itself. An entry for another command must set it,
    // since run() calls it without a check.
    int (*run)(const std::vector<std::string>& args);
};

// The one place where a command's name, help and handler are tied together; lookup, per-command
// help and dispatch all go through it. The raw strings need their txt delimiter: the query text
// contains "(Default)", whose closing parenthesis and quote would end a plain raw string early.
const Command kCommands[] = {
    {"query", R"txt(Usage: skyreg query KEY [VALUE]

Without VALUE: prints the key's path, one line per value ("    NAME    TYPE    DATA",
the default value named "(Default)"), then the full path of each subkey.
With VALUE: prints the key's path and that value's line.
REG_DWORD data is shown as 0x followed by hex digits, REG_BINARY as hex bytes.
Fails (exit 1) when the key or value does not exist.
)txt",
     cmdQuery},
    {"set", R"txt(Usage: skyreg set KEY VALUE TYPE DATA

Writes VALUE ("" for the default value) in KEY, creating KEY when missing.
TYPE and DATA:
  REG_SZ      any text
  REG_DWORD   a number from 0 to 4294967295, decimal or 0x-prefixed hex
  REG_BINARY  hex bytes, as 01,ab,ff or 01abff (empty for no bytes)
)txt",
     cmdSet},
    {"delete", R"txt(Usage: skyreg delete KEY [VALUE]

With VALUE: deletes that value ("" for the default value).
Without VALUE: deletes KEY, its values and every key below it. A root cannot be deleted.
Fails (exit 1) when the key or value does not exist.
)txt",
     cmdDelete},
    {"export", R"txt(Usage: skyreg export KEY FILE

Writes KEY and everything below it to FILE ("-" for standard output) as .reg text
with the header "Windows Registry Editor Version 5.00". Importing the file gives the
same keys and values back.
)txt",
     cmdExport},
    {"import", R"txt(Usage: skyreg import FILE

Applies the .reg text in FILE ("-" for standard input). Both "Windows Registry Editor
Version 5.00" and "REGEDIT4" files are read, including [-KEY] and "name"=- deletions.
The whole file is checked first; a bad line is reported with its number and text and
nothing is changed. The changes are applied in one transaction.
)txt",
     cmdImport},
    {"help", R"txt(Usage: skyreg help [COMMAND]

Shows the general usage, or the usage of COMMAND.
)txt",
     nullptr},
};

// Matches the exact spelling, so "Query" is not found although registry names ignore case. The
// pointer refers to the static table and stays valid for the whole run.
const Command* findCommand(std::string_view name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// Null means there is no such command; run() relies on that to reject unknown names before it
// looks at their arguments.
const char* commandHelp(std::string_view name) {
    const Command* c = findCommand(name);
    return c ? c->text : nullptr;
}

// Returns kUsage so that a caller can report and leave in one statement. With command "set" the
// hint reads 'skyreg help set'; without a command it points to 'skyreg --help'.
int usageError(const std::string& message, const char* command = nullptr) {
    std::cerr << "skyreg: " << message << "\n";
    std::cerr << "Try 'skyreg " << (command ? std::string("help ") + command : "--help")
              << "' for more information.\n";
    return kUsage;
}

// Prints the text for the code and, when the store has one, its own detail in parentheses. The
// detail is left out for ERROR_FILE_NOT_FOUND, where the code's text stands alone. Returns kFailed
// so callers can return it directly.
int storeError(LONG code, const std::string& what) {
    std::string detail = RegistryStore::instance().lastError();
    std::cerr << "skyreg: " << what << ": " << registry::errorText(code);
    if (!detail.empty() && code != ERROR_FILE_NOT_FOUND) std::cerr << " (" << detail << ")";
    std::cerr << "\n";
    return kFailed;
}

// KEY into a store reference; prints the error itself.
bool resolveKey(const std::string& path, bool create, RegKeyRef* key, int* exitCode) {
    // With create false a missing key is an error; with create true missing keys are made, which
    // is why cmdSet checks its data before it calls this. On false the message is already printed
    // and *exitCode holds the status to return; on true *exitCode is left as the caller set it.
    std::string root, why;
    std::vector<std::string> names;
    // A malformed path is a command-line mistake (exit 2), unlike a well-formed path to a key that
    // does not exist (exit 1).
    if (!regfile::parseKeyPath(path, &root, &names, &why)) {
        *exitCode = usageError("bad key \"" + path + "\": " + why);
        return false;
    }
    RegKeyRef rootRef;
    RegistryStore::rootRef(root, &rootRef);
    RegistryStore& store = RegistryStore::instance();
    bool created = false;
    const LONG r = create ? store.createKey(rootRef, names, key, &created)
                          : store.openKey(rootRef, names, key);
    // A missing key gets its own plain sentence instead of the store's error text. The comma
    // expression prints that sentence and then yields kFailed.
    if (r != ERROR_SUCCESS) {
        *exitCode = r == ERROR_FILE_NOT_FOUND
                        ? (std::cerr << "skyreg: the key " << path << " does not exist\n", kFailed)
                        : storeError(r, path);
        return false;
    }
    return true;
}

// The numbers are the Windows registry type codes. Types that cmdSet cannot write are named too,
// because query shows whatever the store holds. A code outside the list keeps its number: 8
// becomes "REG_TYPE_0x8".
std::string typeName(DWORD type) {
    switch (type) {
        case 0:
            return "REG_NONE";
        case 1:
            return "REG_SZ";
        case 2:
            return "REG_EXPAND_SZ";
        case 3:
            return "REG_BINARY";
        case 4:
            return "REG_DWORD";
        case 5:
            return "REG_DWORD_BIG_ENDIAN";
        case 6:
            return "REG_LINK";
        case 7:
            return "REG_MULTI_SZ";
        case 11:
            return "REG_QWORD";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "REG_TYPE_0x%x", type);
            return text;
        }
    }
}

// Strings are shown as their stored bytes, a four-byte REG_DWORD as a number, and the rest as hex
// bytes. A REG_DWORD of another length also falls through to hex, so the indexing below stays
// within the data.
std::string showData(const RegStoredValue& value) {
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ)
        return std::string(value.data.begin(), value.data.end());
    char text[16];
    if (value.type == REG_DWORD && value.data.size() == 4) {
        // The data is little-endian: bytes 78 56 34 12 give 0x12345678. The top byte is cast first
        // because a BYTE is promoted to signed int, and shifting 0x80 or more left by 24 would not
        // fit there. The output is not zero-padded, so 1 shows as "0x1".
        const DWORD v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                        (static_cast<DWORD>(value.data[3]) << 24);
        std::snprintf(text, sizeof text, "0x%x", v);
        return text;
    }
    return skyglass::platform::hexBytes(value.data.data(), value.data.size());
}

// The default value is stored under an empty name, so it is given a visible label here. The same
// line format serves both forms of query.
void printValue(const RegStoredValue& value) {
    std::cout << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
              << typeName(value.type) << "    " << showData(value) << "\n";
}

int cmdQuery(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return usageError("query takes KEY [VALUE]", "query");
    RegKeyRef key;
    int exitCode = kOk;
    if (!resolveKey(args[0], false, &key, &exitCode)) return exitCode;
    RegistryStore& store = RegistryStore::instance();
    std::string path;
    // From here on the path printed is the one the store reports for the opened key, not the text
    // the user typed.
    if (LONG r = store.keyPath(key, &path); r != ERROR_SUCCESS) return storeError(r, args[0]);

    // The number of arguments decides, not whether the name is empty: query KEY "" asks for the
    // default value, while query KEY lists everything.
    if (args.size() == 2) {
        RegStoredValue value;
        const LONG r = store.queryValue(key, args[1], &value);
        if (r == ERROR_FILE_NOT_FOUND) {
            std::cerr << "skyreg: the value \"" << args[1] << "\" does not exist in " << path
                      << "\n";
            return kFailed;
        }
        if (r != ERROR_SUCCESS) return storeError(r, args[0]);
        std::cout << path << "\n";
        printValue(value);
        return kOk;
    }

    std::cout << path << "\n";
    // The store is walked by index until it reports ERROR_NO_MORE_ITEMS, the normal end. Any other
    // error ends the command with a failure, though lines already printed remain on the output.
    for (DWORD i = 0;; ++i) {
        RegStoredValue value;
        const LONG r = store.enumValue(key, i, &value);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return storeError(r, args[0]);
        printValue(value);
    }
    bool first = true;
    for (DWORD i = 0;; ++i) {
        std::string name;
        const LONG r = store.enumSubkey(key, i, &name);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return storeError(r, args[0]);
        // One blank line separates values from subkeys. It is printed just before the first
        // subkey, so a key without subkeys ends after its values.
        if (first) std::cout << "\n";
        first = false;
        std::cout << path << "\\" << name << "\n";
    }
    return kOk;
}

// Accepts decimal or 0x-prefixed hex and leaves *out untouched on failure. "0x1F" becomes 1 * 16 +
// 15 = 31; "010" is decimal 10, not octal. Signs and a leading blank are refused.
bool parseDword(const std::string& text, DWORD* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    // More than two characters are required, so a bare "0x" is treated as decimal and then fails
    // on its 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Ten digits are enough for 4294967295. The limit also keeps the 64-bit sum from overflowing:
    // ten hex digits need at most 40 bits.
    if (digits.empty() || digits.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : digits) {
        const int d = skyglass::platform::hexDigitValue(c);
        // hexDigitValue also accepts a to f, so decimal input needs the extra check against 9.
        if (d < 0 || (!hex && d > 9)) return false;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    }
    // Ten digits can still exceed 32 bits: 4294967296 passes the length check and is refused here
    // rather than wrapping to 0.
    if (v > 0xFFFFFFFFull) return false;
    *out = static_cast<DWORD>(v);
    return true;
}

// Commas and blanks are dropped before the digits are paired, so "01,ab,ff" and "01abff" both give
// the bytes 1, 171 and 255. Empty text succeeds with no bytes. On a bad digit *out may already
// hold the bytes before it, so callers must not use it after false.
bool parseHexBytes(const std::string& text, std::vector<BYTE>* out) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ') digits += c;
    // Each byte takes two digits; an odd count would leave the last one without a partner and make
    // the loop below read past the end.
    if (digits.size() % 2 != 0) return false;
    out->clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = skyglass::platform::hexDigitValue(digits[i]);
        const int low = skyglass::platform::hexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<BYTE>(high * 16 + low));
    }
    return true;
}

// Type and data are converted in full before the key is resolved. Since resolving creates missing
// keys, the other order would leave a new empty key behind when the data turns out to be bad.
int cmdSet(const std::vector<std::string>& args) {
    if (args.size() != 4) return usageError("set takes KEY VALUE TYPE DATA", "set");
    const std::string& typeText = args[2];
    const std::string& dataText = args[3];
    DWORD type = 0;
    std::vector<BYTE> data;
    if (skyglass::platform::equalsNoCase(typeText, "REG_SZ")) {
        if (dataText.find('\0') != std::string::npos) return usageError("bad REG_SZ data", "set");
        type = REG_SZ;
        // Just the characters of the argument are passed on, with no terminating zero byte added
        // here.
        data.assign(dataText.begin(), dataText.end());
    } else if (skyglass::platform::equalsNoCase(typeText, "REG_DWORD")) {
        DWORD v = 0;
        if (!parseDword(dataText, &v))
            return usageError("bad REG_DWORD data \"" + dataText +
                                  "\" (a number from 0 to 4294967295, decimal or 0x hex)",
                              "set");
        type = REG_DWORD;
        // Low byte first, the order showData reads back: 258 (0x102) is stored as 02 01 00 00.
        data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                static_cast<BYTE>(v >> 24)};
    } else if (skyglass::platform::equalsNoCase(typeText, "REG_BINARY")) {
        if (!parseHexBytes(dataText, &data))
            return usageError(
                "bad REG_BINARY data \"" + dataText + "\" (hex bytes such as 01,ab,ff)", "set");
        type = REG_BINARY;
    } else {
        return usageError("unknown type \"" + typeText + "\" (REG_SZ, REG_DWORD or REG_BINARY)",
                          "set");
    }
    RegKeyRef key;
    int exitCode = kOk;
    if (!resolveKey(args[0], true, &key, &exitCode)) return exitCode;
    const LONG r = RegistryStore::instance().setValue(key, args[1], type, data.data(), data.size());
    if (r != ERROR_SUCCESS) return storeError(r, args[0]);
    return kOk;
}

// Deletes a value or a whole key depending on the argument count. The key is opened without
// creating it, so deleting from a missing key fails and adds nothing.
int cmdDelete(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return usageError("delete takes KEY [VALUE]", "delete");
    RegKeyRef key;
    int exitCode = kOk;
    if (!resolveKey(args[0], false, &key, &exitCode)) return exitCode;
    RegistryStore& store = RegistryStore::instance();
    // This must test the count and not whether the name is empty: delete KEY "" removes the
    // default value alone, and treating "" as absent would delete the key with everything below
    // it.
    if (args.size() == 2) {
        const LONG r = store.deleteValue(key, args[1]);
        if (r == ERROR_FILE_NOT_FOUND) {
            std::cerr << "skyreg: the value \"" << args[1] << "\" does not exist in " << args[0]
                      << "\n";
            return kFailed;
        }
        return r == ERROR_SUCCESS ? kOk : storeError(r, args[0]);
    }
    const LONG r = store.deleteKey(key, /*recursive=*/true);
    return r == ERROR_SUCCESS ? kOk : storeError(r, args[0]);
}

// The whole text is built in memory before any output is opened, so a bad or missing key leaves
// the target file as it was.
int cmdExport(const std::vector<std::string>& args) {
    if (args.size() != 2) return usageError("export takes KEY FILE", "export");
    std::string text, why;
    const LONG r = regfile::exportRegText(args[0], &text, &why);
    if (r != ERROR_SUCCESS) {
        std::cerr << "skyreg: cannot export " << args[0] << ": " << why << "\n";
        // A key path that cannot be understood counts as a bad command line (2), as it does in
        // resolveKey; other failures give 1.
        return r == ERROR_BADKEY ? kUsage : kFailed;
    }
    if (args[1] == "-") {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing first makes a failed write show in the stream's state, which the return value
        // then tests.
        std::cout.flush();
        return std::cout ? kOk : kFailed;
    }
    // Written beside the target and renamed, so a failed export leaves no half file.
    const fs::path target = args[1];
    // The name is the target's plus a suffix, which puts the temporary in the same folder, so the
    // rename does not have to cross file systems. Exporting to a.reg writes a.reg.skyreg-tmp
    // first.
    const fs::path temporary = target.string() + ".skyreg-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closed before the check because buffered data may reach the disk only now, and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            std::cerr << "skyreg: cannot write " << args[1] << ": " << std::strerror(errno) << "\n";
            return kFailed;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        std::cerr << "skyreg: cannot write " << args[1] << ": " << ec.message() << "\n";
        return kFailed;
    }
    return kOk;
}

// Reads all the input before handing it over, since importRegText needs the complete text to check
// it before changing anything. A failed import returns 1 even when the cause is a bad line in the
// file.
int cmdImport(const std::vector<std::string>& args) {
    if (args.size() != 1) return usageError("import takes FILE", "import");
    std::string text;
    if (args[0] == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode passes the file's bytes on unchanged, leaving line ends and encoding to the
        // importer.
        std::ifstream in(args[0], std::ios::binary);
        if (!in) {
            std::cerr << "skyreg: cannot read " << args[0] << ": " << std::strerror(errno) << "\n";
            return kFailed;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::cerr << "skyreg: cannot read " << args[0] << "\n";
            return kFailed;
        }
    }
    std::string why;
    if (regfile::importRegText(text, &why) != ERROR_SUCCESS) {
        std::cerr << "skyreg: " << (args[0] == "-" ? "standard input" : args[0]) << ": " << why
                  << "\n";
        return kFailed;
    }
    return kOk;
}

// Global options come first, then the command, then its own arguments. Help, version and usage
// errors return before a state root is chosen or a command runs.
int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t at = 0;
    std::string stateRoot;
    for (; at < args.size(); ++at) {
        const std::string& a = args[at];
        // Ends the options; the next word is taken as the command even if it begins with a dash.
        if (a == "--") {
            ++at;
            break;
        }
        if (a == "-h" || a == "--help") {
            std::cout << kUsageText;
            return kOk;
        }
        if (a == "--version") {
            std::cout << "skyreg " << skyglass::platform::suiteVersion() << "\n";
            return kOk;
        }
        if (a.rfind("--state-root=", 0) == 0) {
            stateRoot = a.substr(std::strlen("--state-root="));
            if (stateRoot.empty()) return usageError("--state-root needs a folder");
        } else if (a == "--state-root") {
            if (at + 1 >= args.size()) return usageError("--state-root needs a folder");
            stateRoot = args[++at];
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            // The first word that is not an option is the command. What follows is left for it, so
            // --state-root is recognised only before the command.
            break;
        }
    }
    if (at >= args.size()) return usageError("no command given");
    const std::string command = args[at++];
    std::vector<std::string> rest(args.begin() + static_cast<long>(at), args.end());

    // Handled here because its table entry has no function to call.
    if (command == "help") {
        if (rest.empty()) {
            std::cout << kUsageText;
            return kOk;
        }
        if (const char* text = commandHelp(rest[0])) {
            std::cout << text;
            return kOk;
        }
        return usageError("unknown command \"" + rest[0] + "\"");
    }
    const char* help = commandHelp(command);
    if (!help) return usageError("unknown command \"" + command + "\"");
    // Help is recognised only as the first word after the command; later on, "-h" is an ordinary
    // argument.
    if (!rest.empty() && (rest[0] == "-h" || rest[0] == "--help")) {
        std::cout << help;
        return kOk;
    }
    // Lets an argument look like an option: "import -- -h" reads a file named "-h". One leading
    // "--" is removed, and later ones are kept as arguments.
    if (!rest.empty() && rest[0] == "--") rest.erase(rest.begin());

    // An empty string means that no folder was given, and the default state root applies. The
    // choice has to be made before the command runs, because the command's registry calls work on
    // that root.
    if (!stateRoot.empty()) {
        std::string why;
        if (!StateRoot::instance().use(stateRoot, &why)) {
            std::cerr << "skyreg: " << why << "\n";
            return kFailed;
        }
    }
    // The lookup cannot fail here: commandHelp found the same name above, and "help", the entry
    // without a function, has already returned.
    return findCommand(command)->run(rest);
}

}  // namespace

// run() returns its status instead of exiting, so that each path through it, errors included,
// comes back here and the store is closed before the process ends.
int main(int argc, char** argv) {
    const int result = run(argc, argv);
    RegistryStore::instance().close();
    return result;
}
