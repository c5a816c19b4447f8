#pragma once
// The program's resources: dialog templates, strings, icons, bitmaps, custom resources
// (such as the "GIF" logo) and version information. Each program registers its own at
// start (from C++ tables and embedded files); there is one table per process.
//
// Contract: names are ids (MAKEINTRESOURCE) or strings; a string name "#123" means id
// 123, other string names and type names match without regard to ASCII case.
// FindResourceA gives a handle valid until the table is cleared; LoadResource /
// LockResource give the bytes, SizeofResource their count. LoadStringA copies at most
// size-1 bytes and returns the count copied (0 when missing). LoadIconA gives the same
// icon handle for the same id every time (made by the drawing layer from the .ico bytes
// at the system icon size) and null when missing (the IDI_* stock ids included).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/win32_types.h"
#include "platform/windowing/dialog_template.h"

inline LPCSTR MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return MAKEINTRESOURCEA(id);
}
inline bool IS_INTRESOURCE(LPCSTR name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

inline const LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline const LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline const LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline const LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline const LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);
inline const LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline const LPCSTR RT_VERSION = MAKEINTRESOURCE(16);

inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);

// The framework's string of the application's title.
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;  // 57344

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
inline HRSRC FindResource(HMODULE m, LPCSTR n, LPCSTR t) {
    return FindResourceA(m, n, t);
}
inline HICON LoadIcon(HINSTANCE i, LPCSTR n) {
    return LoadIconA(i, n);
}

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

namespace skyglass::platform {

struct VersionInfo {
    WORD fileVersion[4] = {0, 0, 0, 0};  // e.g. 2, 0, 2, 2
    WORD productVersion[4] = {0, 0, 0, 0};
    // "FileDescription", "InternalName", "OriginalFilename", "ProductName", ...
    std::map<std::string, std::string> strings;
};

class ResourceTable {
  public:
    static ResourceTable& instance();

    void addDialog(UINT id, DialogTemplate dialog);
    void addString(UINT id, std::string text);
    void addIcon(UINT id, std::span<const std::uint8_t> icoFile);
    void addBitmap(UINT id, std::span<const std::uint8_t> bmpFile);
    // A custom resource of a named type ("GIF") under an id or a name.
    void addCustom(const std::string& type, UINT id, std::span<const std::uint8_t> data);
    void addCustom(const std::string& type, const std::string& name,
                   std::span<const std::uint8_t> data);
    void setVersion(VersionInfo info);
    // Forgets everything (tests); icon handles already given out stay valid.
    void clear();

    const DialogTemplate* dialog(UINT id) const;
    const DialogTemplate* dialog(LPCSTR name) const;
    std::optional<std::string> string(UINT id) const;
    std::span<const std::uint8_t> icon(UINT id) const;
    std::span<const std::uint8_t> bitmap(UINT id) const;
    const std::optional<VersionInfo>& version() const { return m_version; }
    // Raw lookup by platform name and type (ids or strings); empty when missing.
    std::span<const std::uint8_t> find(LPCSTR name, LPCSTR type) const;
    // The stored bytes themselves (what FindResourceA's handle names); null when missing.
    const std::vector<std::uint8_t>* entry(LPCSTR name, LPCSTR type) const;

  private:
    ResourceTable() = default;
    struct Key {
        std::string type;  // "#5" for RT_DIALOG, upper-cased names otherwise
        std::string name;
        bool operator<(const Key& o) const {
            return type != o.type ? type < o.type : name < o.name;
        }
    };
    static std::string keyOf(LPCSTR nameOrId);
    std::map<Key, std::vector<std::uint8_t>> m_data;
    std::map<std::string, DialogTemplate> m_dialogs;
    std::map<UINT, std::string> m_strings;
    std::optional<VersionInfo> m_version;
};

}  // namespace skyglass::platform
