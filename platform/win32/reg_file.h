#pragma once
// The .reg text form of registry keys: reading it (import) and writing it (export).
//
// The form, as the platform's registry editor writes it:
//   Windows Registry Editor Version 5.00        (or REGEDIT4; either is read)
//
//   [HKEY_LOCAL_MACHINE\Software\Kovix]         a key, created when missing
//   "Name"="text with \\ and \" escaped"        REG_SZ
//   @="the default value"                        the unnamed value
//   "Count"=dword:0000000a                       REG_DWORD, 1 to 8 hex digits
//   "Blob"=hex:01,02,ff,\                        REG_BINARY, continued with '\'
//     03
//   "Other"=hex(2):25,00                         any other type by its number
//   "Gone"=-                                     deletes the value
//   [-HKEY_LOCAL_MACHINE\Software\Old]           deletes the key and all below it
// Lines starting with ';' are comments. Lines may end in CR LF or LF; a file may start
// with a UTF-8 or UTF-16LE byte-order mark (UTF-16 text is read as UTF-8).
//
// Contract:
// - parseRegText reads the whole text before anything is applied; on the first bad line it
//   returns false with that line's number, its text and what is wrong with it.
// - importRegText parses, then applies every operation in one store transaction: all of
//   them or, on any failure, none.
// - exportRegText writes a key and everything below it, keys in enumeration order, so that
//   importing the text into an empty registry and exporting again gives the same text.
//   Export writes the 5.00 header and CR LF line ends. A string that cannot stand between
//   quotes on one line (it holds a line break) is written as hex(1); a name that holds a
//   line break cannot be written at all and fails the export with a message.

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/registry_store.h"
#include "platform/win32/win32_types.h"

namespace skyglass::platform::regfile {

enum class RegOpKind { CreateKey, DeleteKey, SetValue, DeleteValue };

struct RegOp {
    RegOpKind kind = RegOpKind::CreateKey;
    std::string root;                // canonical root name, "HKEY_LOCAL_MACHINE"
    std::vector<std::string> names;  // the key below the root
    std::string valueName;           // SetValue, DeleteValue; "" is the default value
    DWORD type = 0;                  // SetValue
    std::vector<BYTE> data;          // SetValue; REG_SZ without its terminating zero
    int line = 0;                    // where it was written
};

struct RegParseError {
    int line = 0;      // 1-based
    std::string text;  // the line as written
    std::string message;
    // "line 7: bad dword value: \"Channel\"=dword:xyz"
    std::string describe() const;
};

bool parseRegText(std::string_view text, std::vector<RegOp>* ops, RegParseError* error);

// Splits "HKEY_LOCAL_MACHINE\\a\\b" (or HKLM\\a\\b) into its canonical root and names.
// False with a message for an unknown root, an empty or too long name, or too many levels.
bool parseKeyPath(std::string_view path, std::string* root, std::vector<std::string>* names,
                  std::string* error);

// The keys of RegistryStore::readTree as .reg text. False with a message in `error` when a
// name cannot be written in the form.
bool formatRegText(const std::vector<RegTreeKey>& keys, std::string* text, std::string* error);

// Reads the key at `keyPath` and everything below it from the store as .reg text.
LONG exportRegText(const std::string& keyPath, std::string* text, std::string* error);

// Parses `text` and applies it to the store in one transaction. On failure nothing has
// changed and `error` says why (with the line for a parse error or a failed operation).
LONG importRegText(std::string_view text, std::string* error);

}  // namespace skyglass::platform::regfile
