#pragma once
// The few component-object types the picture services use: result codes, interface ids,
// IUnknown and IStream.
//
// Contract: objects are reference counted; AddRef and Release return the new count and
// the last Release frees the object. Interface ids are the layer's own values.

#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
// The data is no picture the loader reads.
inline constexpr HRESULT CTL_E_INVALIDPICTURE = static_cast<HRESULT>(0x800A01E1u);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using REFIID = const IID&;

inline constexpr IID IID_IUnknown = {0x5b1a0000, 0x6e0c, 0x4c1f, {0x9a, 0x10, 0, 0, 0, 0, 0, 1}};
inline constexpr IID IID_IStream = {0x5b1a0000, 0x6e0c, 0x4c1f, {0x9a, 0x10, 0, 0, 0, 0, 0, 2}};
inline constexpr IID IID_IPicture = {0x5b1a0000, 0x6e0c, 0x4c1f, {0x9a, 0x10, 0, 0, 0, 0, 0, 3}};

class IUnknown {
  public:
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    virtual ~IUnknown() = default;
};

using LARGE_INTEGER = std::int64_t;
using ULARGE_INTEGER = std::uint64_t;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// A seekable byte stream.
class IStream : public IUnknown {
  public:
    // Reads up to `count` bytes at the position and advances it; S_OK (fewer bytes at the
    // end, *read tells how many).
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    // Writes at the position, growing the stream as needed; STG_E_MEDIUMFULL when it cannot.
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
    // Moves the position; STG_E_INVALIDFUNCTION for a position before the start.
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    // The stream's length in bytes.
    virtual HRESULT Size(ULARGE_INTEGER* size) = 0;
};
using LPSTREAM = IStream*;
