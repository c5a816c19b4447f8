#pragma once
// Icons and images loaded from .ico and .bmp data.
//
// Contract:
// - iconFromBytes takes the bytes of an .ico file and returns an icon holding every image
//   of it (the one nearest `preferredSize` pixels, 32 by default, is the icon's own); null
//   when the data is not a readable icon.
// - LoadImageA with LR_LOADFROMFILE reads the named file (a path with '\' or '/', resolved
//   against the current folder): IMAGE_ICON gives an icon as above (LR_DEFAULTSIZE or
//   cx 0 asks for the system size, 32); IMAGE_BITMAP gives a device-independent section of
//   the file's own size. Null when the file cannot be read or decoded.
// - Without LR_LOADFROMFILE the image comes from the program's resources through the
//   lookup the window framework installs (setResourceImageLookup); null without one.
// - DestroyIcon frees an icon; DrawIcon draws it at its own size, blending its alpha.

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "platform/win32/win32_types.h"

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;

inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
inline constexpr UINT LR_SHARED = 0x8000;

inline constexpr int kSystemIconSize = 32;
inline constexpr int kSmallIconSize = 16;

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

namespace skyglass::platform::gdi {

HICON iconFromBytes(const void* data, std::size_t size, int preferredSize = kSystemIconSize);
// What an icon is called for a person reading a trace: its resource id ("165") or name,
// "file:" and the path it was loaded from, or empty when it was made from bytes alone.
std::string iconName(HICON icon);
void setIconName(HICON icon, std::string name);
// What an icon means to a person at the console ("ok", "weak", "not ok"), by the name
// iconName gives it; a program says so for its own icons. Empty when none was given.
void setIconLabel(const std::string& name, std::string label);
std::string iconLabel(HICON icon);
// A resource's name as iconName gives it: the number of an id, else the name itself.
std::string resourceNameText(LPCSTR name);

// A device-independent section from the bytes of a .bmp file; null when unreadable.
HBITMAP bitmapFromBytes(const void* data, std::size_t size);

// Resource bytes for LoadImageA without LR_LOADFROMFILE: (instance, name or
// MAKEINTRESOURCE id, IMAGE_* type) -> the bytes of the .ico or .bmp file, empty if none.
using ResourceImageLookup = std::function<std::span<const std::byte>(HINSTANCE, LPCSTR, UINT)>;
void setResourceImageLookup(ResourceImageLookup lookup);

}  // namespace skyglass::platform::gdi
