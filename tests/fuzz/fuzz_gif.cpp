// Arbitrary bytes through the GIF block walk and the cutting of frames. Every frame cut
// must itself be a GIF of exactly one image that ends with the trailer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_support.h"
#include "monitor/gif_parser.h"
#include "platform/win32/global_memory.h"

namespace {

using fuzz_support::check;

int countImages(CGifParser& p) {
    p.RewindToFirstBlock();
    int n = 0;
    while (p.SkipGraphicGroup()) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    CGifParser p;
    p.m_pData = data;
    p.m_nDataLen = static_cast<DWORD>(size);
    if (size >= CGifParser::kHeaderLength) {
        p.m_nColorTableLen = CGifParser::ColorTableLength(data[10]);
        p.m_sizePicture = {data[6] | (data[7] << 8), data[8] | (data[9] << 8)};
    }
    // Block walk from every start position of the first bytes.
    for (DWORD pos = 0; pos < size && pos < 64; ++pos) {
        p.m_nParsePos = pos;
        (void)p.ClassifyBlock();
        LONG length = p.BlockLength();
        check(length >= 0);
        check(length == 0 ||
              static_cast<std::size_t>(pos) + static_cast<std::size_t>(length) <= size ||
              !p.SkipBlock());
    }
    int images = countImages(p);
    // A skip never leaves the data (the rewind alone may point past a short file's end).
    check(images == 0 || p.m_nParsePos <= size);
    p.RewindToFirstBlock();
    int frames = 0;
    GifFrameInfo info;
    while (HGLOBAL block = p.ExtractNextFrame(&info)) {
        ++frames;
        check(info.nBytes == GlobalSize(block));
        check(info.nDisposal <= 7);
        auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
        check(bytes[info.nBytes - 1] == 0x3B);
        check(std::memcmp(bytes, data, CGifParser::kHeaderLength + p.m_nColorTableLen) == 0);
        CGifParser frame;
        frame.m_pData = bytes;
        frame.m_nDataLen = info.nBytes;
        frame.m_nColorTableLen = p.m_nColorTableLen;
        check(countImages(frame) == 1);
        check(frame.ClassifyBlock() == CGifParser::kTrailer);
        GlobalUnlock(block);
        GlobalFree(block);
        check(frames <= images);
    }
    check(frames == images);
    return 0;
}
