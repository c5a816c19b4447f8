/*
 * Steps through GIF data block by block and copies single frames out as complete GIFs. The owner
 * sets the data pointer, its length, the global colour table length and the picture size, then
 * calls RewindToFirstBlock; from there skips and extractions move the shared parse position
 * forward. Every forward move goes through SkipBlock, which checks the length against the end of
 * the data. A valid block is at least one byte long, so the skipping loops end on any input.
 */
#include "monitor/gif_parser.h"

#include <cstring>

#include "platform/win32/global_memory.h"

namespace {
// GIF stores 16-bit numbers low byte first: 0x2C 0x01 reads as 300.
unsigned read16(const BYTE* p) {
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}
}  // namespace

bool CGifParser::IsGifSignature(const BYTE* data, DWORD length) {
    if (!data || length < 6 || std::memcmp(data, "GIF", 3) != 0) return false;
    return std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0;
}

DWORD CGifParser::ColorTableLength(BYTE flags) {
    if (!(flags & 0x80)) return 0;
    // The low three bits n stand for 2^(n+1) colours of three bytes each: flags 0x87 give 3 * 256
    // = 768 bytes, 0x80 gives 6.
    return 3u * (2u << (flags & 7));
}

int CGifParser::KindAt(DWORD pos) const {
    if (!m_pData || pos >= m_nDataLen) return kInvalid;
    BYTE first = m_pData[pos];
    if (first == 0x2C) return kImage;
    if (first == 0x3B) return kTrailer;
    // An extension is told by its second byte, so a lone 0x21 at the very end is invalid.
    if (first != 0x21 || pos + 1 >= m_nDataLen) return kInvalid;
    switch (m_pData[pos + 1]) {
        case 0xFF:
            return kApplication;
        case 0xFE:
            return kComment;
        case 0xF9:
            return kGraphicControl;
        case 0x01:
            return kPlainText;
        default:
            return kInvalid;
    }
}

int CGifParser::ClassifyBlock() const {
    return KindAt(m_nParsePos);
}

// Hops from size byte to size byte until a zero one: 02 AA BB 00 gives 4 and a bare 00 gives 1, so
// 0 is free to mean failure. The 64-bit position keeps the additions from wrapping.
LONG CGifParser::ChainLength(DWORD start) const {
    if (!m_pData) return 0;
    unsigned long long pos = start;
    for (;;) {
        if (pos >= m_nDataLen) return 0;  // runs past the end
        BYTE size = m_pData[pos];
        if (size == 0) break;
        pos += size + 1u;
    }
    unsigned long long length = pos + 1 - start;
    return length > 0x7FFFFFFF ? 0 : static_cast<LONG>(length);
}

LONG CGifParser::LengthAt(DWORD pos) const {
    // A fixed part plus the chain after it; the chain must lie inside the data.
    auto withChain = [&](unsigned long long fixed) -> LONG {
        unsigned long long start = static_cast<unsigned long long>(pos) + fixed;
        if (start >= m_nDataLen) return 0;
        LONG chain = ChainLength(static_cast<DWORD>(start));
        if (chain <= 0) return 0;
        unsigned long long total = fixed + static_cast<unsigned long long>(chain);
        return total > 0x7FFFFFFF ? 0 : static_cast<LONG>(total);
    };
    // An application block has 0x21, its label, a size byte and 11 bytes before the chain, 14 in
    // all; plain text has 3 + 12 = 15. The control block's 8 is returned without a check against
    // the end of the data, so callers must make it.
    switch (KindAt(pos)) {
        case kApplication:
            return withChain(14);
        case kComment:
            return withChain(2);
        case kGraphicControl:
            return 8;
        case kPlainText:
            return withChain(15);
        case kImage: {
            if (static_cast<unsigned long long>(pos) + 9 >= m_nDataLen) return 0;
            // Ten descriptor bytes, the last being the flags at offset 9, then any local colour
            // table, then the code size byte before the chain: flags 0x81 give 11 + 12 = 23.
            return withChain(11 + ColorTableLength(m_pData[pos + 9]));
        }
        case kTrailer:
            return 1;
        default:
            return 0;
    }
}

LONG CGifParser::BlockLength() const {
    return LengthAt(m_nParsePos);
}

void CGifParser::RewindToFirstBlock() {
    m_nParsePos = kHeaderLength + m_nColorTableLen;
}

BOOL CGifParser::SkipBlock() {
    if (!m_pData) return FALSE;
    LONG length = BlockLength();
    if (length <= 0) return FALSE;
    // Catches a control block cut off by the end of the data, since its length is a constant.
    if (static_cast<unsigned long long>(m_nParsePos) + static_cast<unsigned long long>(length) >
        m_nDataLen)
        return FALSE;
    m_nParsePos += static_cast<DWORD>(length);
    return TRUE;
}

bool CGifParser::SkipLeadingExtensions() {
    for (;;) {
        int kind = ClassifyBlock();
        if (kind == kInvalid || kind == kTrailer) return false;
        if (kind != kApplication && kind != kComment) return true;
        if (!SkipBlock()) return false;
    }
}

bool CGifParser::PassToGraphicBlock() {
    for (;;) {
        int kind = ClassifyBlock();
        if (kind == kImage || kind == kPlainText) return true;
        if (kind != kApplication && kind != kComment && kind != kGraphicControl) return false;
        if (!SkipBlock()) return false;
    }
}

BOOL CGifParser::SkipGraphicGroup() {
    if (!SkipLeadingExtensions()) return FALSE;
    int kind = ClassifyBlock();
    if (kind == kGraphicControl) {
        if (!SkipBlock() || !PassToGraphicBlock()) return FALSE;
        return SkipBlock();
    }
    if (kind == kImage || kind == kPlainText) return SkipBlock();
    return FALSE;
}

// Copies from the first block after any leading application and comment extensions to the end of
// the image, and leaves the parse position there, so repeated calls yield successive frames. On
// failure the position may already have moved, but info is untouched.
HGLOBAL CGifParser::ExtractNextFrame(GifFrameInfo* info) {
    GifFrameInfo frame;
    if (!m_pData || !SkipLeadingExtensions()) return nullptr;
    const DWORD start = m_nParsePos;
    int kind = ClassifyBlock();
    if (kind == kGraphicControl) {
        // Read the fields only once the whole block is known to be there.
        if (BlockLength() <= 0 || static_cast<unsigned long long>(start) + 8 > m_nDataLen)
            return nullptr;
        // Delay and disposal come from this first control block; PassToGraphicBlock passes over
        // later ones without reading them, though they are copied with the frame.
        frame.nDelay = read16(m_pData + start + 4);
        frame.nDisposal = (m_pData[start + 3] >> 2) & 7;
        if (!SkipBlock() || !PassToGraphicBlock()) return nullptr;
        kind = ClassifyBlock();
    } else if (kind == kImage || kind == kPlainText) {
        frame.nDelay = kNoDelay;
    } else {
        return nullptr;
    }
    const DWORD last = m_nParsePos;
    if (kind == kImage) {
        if (static_cast<unsigned long long>(last) + 9 > m_nDataLen) return nullptr;
        frame.offset = {static_cast<LONG>(read16(m_pData + last + 1)),
                        static_cast<LONG>(read16(m_pData + last + 3))};
        frame.size = {static_cast<LONG>(read16(m_pData + last + 5)),
                      static_cast<LONG>(read16(m_pData + last + 7))};
    } else {
        // Plain text gives no image rectangle: the frame covers the logical screen.
        frame.offset = {0, 0};
        frame.size = m_sizePicture;
    }
    if (!SkipBlock()) return nullptr;
    const DWORD frameBytes = m_nParsePos - start;
    const unsigned long long header =
        kHeaderLength + static_cast<unsigned long long>(m_nColorTableLen);
    if (header > m_nDataLen) return nullptr;
    // Header with global table, the frame's blocks, then one trailer byte: 13 + 768 + 100 + 1 =
    // 882.
    const unsigned long long total = header + frameBytes + 1;
    if (total > 0xFFFFFFFFull) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(total));
    if (!block) return nullptr;
    auto* out = static_cast<BYTE*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(out, m_pData, static_cast<std::size_t>(header));
    std::memcpy(out + header, m_pData + start, frameBytes);
    out[total - 1] = 0x3B;
    GlobalUnlock(block);
    frame.nBytes = static_cast<DWORD>(total);
    if (info) *info = frame;
    return block;
}
