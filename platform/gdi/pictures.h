#pragma once
// Picture objects and streams over global memory.
//
// Contract:
// - CreateStreamOnHGlobal(block, deleteOnRelease, &stream) gives a stream over the
//   movable or fixed global memory block (a new, empty one when `block` is null). The
//   stream's size is the block's size. With deleteOnRelease the last Release frees the
//   block; otherwise the block stays the caller's. E_INVALIDARG for a null out pointer or
//   a bad block, E_OUTOFMEMORY when a new block cannot be made.
// - OleLoadPicture(stream, size, runMode, IID_IPicture, &picture) reads `size` bytes (the
//   rest of the stream when 0) from the stream's position and decodes them as GIF, PNG,
//   BMP, ICO or JPEG. A GIF gives its first image, with its transparent colour as
//   transparency, as big as its own image descriptor says. CTL_E_INVALIDPICTURE for data
//   it cannot decode (nothing is returned), E_NOINTERFACE for another IID, E_POINTER for
//   null pointers.
// - IPicture sizes are in HIMETRIC (0.01 mm): pixels * 2540 / 96, rounded.
// - Render draws into a DC: the destination rectangle x, y, cx, cy in pixels, from the
//   source rectangle xSrc, ySrc, cxSrc, cySrc in HIMETRIC measured from the picture's
//   bottom-left corner, y upwards. So (0, height, width, -height) draws the picture
//   upright, and (0, 0, width, height) upside down. The picture's transparent pixels
//   leave the destination as it was. E_INVALIDARG for a bad DC or an empty source.

#include "platform/gdi/com_types.h"
#include "platform/win32/win32_types.h"

using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;
using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_HANDLE = UINT;

inline constexpr short PICTYPE_BITMAP = 1;
inline constexpr short PICTYPE_ICON = 3;

inline constexpr int kHimetricPerInch = 2540;

class IPicture : public IUnknown {
  public:
    virtual HRESULT get_Type(short* type) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
    virtual HRESULT Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                           OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                           OLE_YSIZE_HIMETRIC cySrc, const RECT* bounds) = 0;
};
using LPPICTURE = IPicture*;

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, LPSTREAM* stream);
// The block under a stream made by CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* block);
HRESULT OleLoadPicture(LPSTREAM stream, LONG size, BOOL runMode, REFIID iid, LPVOID* out);
