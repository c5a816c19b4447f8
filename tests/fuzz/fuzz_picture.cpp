// Arbitrary bytes as a picture, an icon file and a bitmap file: each either loads or
// fails cleanly, and what loads can be drawn.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_support.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/global_memory.h"

using namespace skyglass::platform::gdi;

namespace {

using fuzz_support::check;

HDC target() {
    // Made on the first call and shared by every later input. The 16 by 16 bitmap stays selected,
    // so drawing always has a surface.
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(nullptr);
        SelectObject(d, toGdiObject(CreateCompatibleBitmap(d, 16, 16)));
        return d;
    }();
    return dc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return 0;
    // An empty input skips the copy, since locking a block of no bytes may give no usable pointer.
    if (size) std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release, so there is no
    // GlobalFree here.
    check(CreateStreamOnHGlobal(block, TRUE, &stream) == S_OK);
    IPicture* picture = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&picture));
    // The picture is used after this, so it must keep its own data or its own reference to the
    // stream.
    stream->Release();
    check(SUCCEEDED(hr) == (picture != nullptr));
    if (picture) {
        LONG w = 0, h = 0;
        picture->get_Width(&w);
        picture->get_Height(&h);
        check(w > 0 && h > 0);
        // Picture coordinates run upwards, so the source starts at h and has height -h to come out
        // upright.
        picture->Render(target(), 0, 0, 16, 16, 0, h, w, -h, nullptr);
        picture->Release();
    }
    // The icon and bitmap readers get the same bytes whether or not they loaded as a picture.
    if (HICON icon = iconFromBytes(data, size)) {
        check(!iconPixels(icon).empty());
        DrawIcon(target(), 0, 0, icon);
        DestroyIcon(icon);
    }
    if (HBITMAP bitmap = bitmapFromBytes(data, size)) {
        check(!bitmapPixels(bitmap).empty());
        DeleteObject(toGdiObject(bitmap));
    }
    return 0;
}
