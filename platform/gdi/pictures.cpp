/*
 * Wraps global memory blocks as COM streams and turns picture bytes from a stream into a drawable
 * picture object. OleLoadPicture reads from the stream's current position, decodes the bytes into
 * a cairo surface and gives that surface to a Picture, which keeps no link to the stream. Both
 * kinds of object start with one reference, owned by the caller, and delete themselves when
 * Release drops the last one.
 */
#include "platform/gdi/pictures.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object_table.h"
#include "platform/gdi/image_decoding.h"
#include "platform/win32/global_memory.h"

using namespace skyglass::platform::gdi;

namespace {

class HGlobalStream final : public IStream {
  public:
    HGlobalStream(HGLOBAL block, bool deleteOnRelease)
        : m_block(block), m_deleteOnRelease(deleteOnRelease) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IStream) {
            AddRef();
            *out = static_cast<IStream*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count goes into a local because m_refs is gone once the object has deleted itself.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (!buffer && count) return E_POINTER;
        std::uint64_t size = GlobalSize(m_block);
        // Reading at or past the end is no error: it gives 0 bytes and S_OK. With 10 bytes and
        // position 8, asking for 5 copies 2.
        std::uint64_t n = m_position < size ? std::min<std::uint64_t>(count, size - m_position) : 0;
        if (n) {
            auto* base = static_cast<const std::uint8_t*>(GlobalLock(m_block));
            if (!base) return E_FAIL;
            std::memcpy(buffer, base + m_position, n);
            GlobalUnlock(m_block);
            m_position += n;
        }
        if (read) *read = static_cast<ULONG>(n);
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written) *written = 0;
        if (!buffer && count) return E_POINTER;
        // The block does not grow: writes stay within its size.
        std::uint64_t size = GlobalSize(m_block);
        // All or nothing: at position 8 of 10, writing 5 bytes copies none and leaves the position
        // alone.
        if (m_position + count > size) return STG_E_MEDIUMFULL;
        if (count) {
            auto* base = static_cast<std::uint8_t*>(GlobalLock(m_block));
            if (!base) return E_FAIL;
            std::memcpy(base + m_position, buffer, count);
            GlobalUnlock(m_block);
            m_position += count;
        }
        if (written) *written = count;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        std::int64_t base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<std::int64_t>(m_position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<std::int64_t>(GlobalSize(m_block));
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        std::int64_t target = base + move;
        // A target before the start fails and keeps the old position. One past the end is
        // accepted; Read then gives nothing and Write reports a full medium.
        if (target < 0) return STG_E_INVALIDFUNCTION;
        m_position = static_cast<std::uint64_t>(target);
        if (newPosition) *newPosition = m_position;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override {
        return size == GlobalSize(m_block) ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT Size(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        *size = GlobalSize(m_block);
        return S_OK;
    }

    HGLOBAL block() const { return m_block; }

  private:
    ~HGlobalStream() override {
        if (m_deleteOnRelease) GlobalFree(m_block);
    }

    HGLOBAL m_block;
    bool m_deleteOnRelease;
    std::uint64_t m_position = 0;
    std::atomic<ULONG> m_refs{1};
};

LONG pixelsToHimetric(int pixels) {
    // MulDiv rounds to the nearest unit: 96 pixels give 2540, and 32 pixels give 847 (from
    // 846.67).
    return MulDiv(pixels, kHimetricPerInch, kLogicalPixelsPerInch);
}

class Picture final : public IPicture {
  public:
    Picture(SurfacePtr image, short type) : m_image(std::move(image)), m_type(type) {
        // Measures m_image because the parameter has already been moved from.
        m_width = pixelsToHimetric(surfaceWidth(m_image));
        m_height = pixelsToHimetric(surfaceHeight(m_image));
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPicture) {
            AddRef();
            *out = static_cast<IPicture*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT get_Type(short* type) override {
        if (!type) return E_POINTER;
        *type = m_type;
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override {
        if (!width) return E_POINTER;
        *width = m_width;
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override {
        if (!height) return E_POINTER;
        *height = m_height;
        return S_OK;
    }

    HRESULT Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                   OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                   const RECT*) override {
        SurfacePtr target;
        {
            // The lock covers only the handle lookup; the drawing below works on the surface held
            // in target.
            std::lock_guard lk(tableMutex());
            auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
            if (dc) target = dc->target();
        }
        if (!target || cxSrc == 0 || cySrc == 0 || m_width <= 0 || m_height <= 0)
            return E_INVALIDARG;
        // Nothing to draw, and the divisions by cx and cy below need both to be non-zero.
        if (cx == 0 || cy == 0) return S_OK;
        const double pw = surfaceWidth(m_image);
        const double ph = surfaceHeight(m_image);
        // Source edges in picture pixels; HIMETRIC y runs up from the bottom edge.
        const double sx0 = xSrc * pw / m_width;
        // Widened to double before adding, so that the sum cannot overflow LONG.
        const double sx1 = (static_cast<double>(xSrc) + cxSrc) * pw / m_width;
        // A picture 48 pixels high has m_height 1270. ySrc 1270 with cySrc -1270 gives sy0 = 0 and
        // sy1 = 48, which is upright; ySrc 0 with cySrc 1270 gives 48 and 0, which is upside down.
        const double sy0 = (m_height - static_cast<double>(ySrc)) * ph / m_height;
        const double sy1 = (m_height - (static_cast<double>(ySrc) + cySrc)) * ph / m_height;
        const double xx = (sx1 - sx0) / cx;
        const double yy = (sy1 - sy0) / cy;

        cairo_t* cr = cairo_create(target.get());
        cairo_rectangle(cr, x, y, cx, cy);
        // The padded pattern below has colour everywhere, so without this clip the paint would
        // cover the whole target.
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(m_image.get());
        // Drawing all 96 columns of a picture at x = 10 with cx = 192 gives xx = 0.5 and an x
        // offset of -5, so destination 10 maps to 0 and destination 202 to 96.
        cairo_matrix_t m;
        // Maps destination pixels to picture pixels.
        cairo_matrix_init(&m, xx, 0, 0, yy, sx0 - x * xx, sy0 - y * yy);
        cairo_pattern_set_matrix(pattern, &m);
        bool oneToOne = std::abs(std::abs(xx) - 1) < 1e-9 && std::abs(std::abs(yy) - 1) < 1e-9;
        cairo_pattern_set_filter(pattern, oneToOne ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        // Edges keep their colour when scaled instead of fading into nothing.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        return S_OK;
    }

  private:
    ~Picture() override = default;

    SurfacePtr m_image;
    short m_type;
    LONG m_width = 0;
    LONG m_height = 0;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, LPSTREAM* stream) {
    if (!stream) return E_INVALIDARG;
    *stream = nullptr;
    // A null handle gets a new block of its own. Any other handle is tested by locking it, and the
    // unlock that follows balances that test.
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!block) return E_OUTOFMEMORY;
    } else if (!GlobalLock(block)) {
        return E_INVALIDARG;
    } else {
        GlobalUnlock(block);
    }
    auto* created = new (std::nothrow) HGlobalStream(block, deleteOnRelease != FALSE);
    if (!created) return E_OUTOFMEMORY;
    *stream = created;
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* block) {
    if (!stream || !block) return E_INVALIDARG;
    // The cast turns away other IStream implementations, which have no block to give. The handle
    // still belongs to whoever owned it before, so with deleteOnRelease it ends with the stream.
    auto* s = dynamic_cast<HGlobalStream*>(stream);
    if (!s) return E_INVALIDARG;
    *block = s->block();
    return S_OK;
}

HRESULT OleLoadPicture(LPSTREAM stream, LONG size, BOOL, REFIID iid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream) return E_POINTER;
    if (!(iid == IID_IPicture) && !(iid == IID_IUnknown)) return E_NOINTERFACE;
    if (size < 0) return E_INVALIDARG;
    ULONG want = static_cast<ULONG>(size);
    // Zero means the rest of the stream: with 100 bytes and position 40, want is 60. A seek by 0
    // only asks for the position. The cap keeps the count within a positive LONG, and a position
    // past the end gives 0.
    if (want == 0) {
        ULARGE_INTEGER total = 0;
        ULARGE_INTEGER position = 0;
        if (FAILED(stream->Size(&total)) || FAILED(stream->Seek(0, STREAM_SEEK_CUR, &position)))
            return E_FAIL;
        want = total > position
                   ? static_cast<ULONG>(std::min<ULARGE_INTEGER>(total - position, 0x7FFFFFFF))
                   : 0;
    }
    std::vector<std::uint8_t> data(want);
    ULONG got = 0;
    if (want && FAILED(stream->Read(data.data(), want, &got))) return E_FAIL;
    // A stream may hold fewer bytes than asked for; the zero-filled tail must not reach the
    // decoder.
    data.resize(got);
    // The format only chooses between icon and bitmap type. Data it does not recognise still goes
    // to decodeImage, which decides whether loading succeeds.
    ImageFormat format = sniffFormat(data);
    SurfacePtr image = decodeImage(data);
    if (!image) return CTL_E_INVALIDPICTURE;
    // The new picture's first reference passes to the caller without an AddRef.
    auto* picture = new (std::nothrow)
        Picture(std::move(image), format == ImageFormat::Ico ? PICTYPE_ICON : PICTYPE_BITMAP);
    if (!picture) return E_OUTOFMEMORY;
    *out = static_cast<IPicture*>(picture);
    return S_OK;
}
