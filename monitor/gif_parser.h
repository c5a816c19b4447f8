#pragma once
// Walking the blocks of GIF data, and cutting an animated GIF into one stand-alone GIF
// per image. The logo control keeps its parse state here.
//
// Contract: m_pData points at m_nDataLen bytes (null when nothing is being parsed); every
// call reads only inside them, whatever the bytes hold. A block whose data would run
// past the end is invalid. Positions and lengths are byte offsets from the data's start.

#include "platform/win32/win32_types.h"

// What ExtractNextFrame tells about the frame it cut.
struct GifFrameInfo {
    DWORD nBytes = 0;     // byte count of the stand-alone GIF
    DWORD nDelay = 0;     // hundredths of a second; 0xFFFFFFFF without a control block
    DWORD nDisposal = 0;  // 0 to 7
    SIZE size{0, 0};      // image width and height
    POINT offset{0, 0};   // image left and top
};

class CGifParser {
  public:
    enum BlockKind {
        kInvalid = 0,
        kApplication = 1,
        kComment = 2,
        kGraphicControl = 3,
        kPlainText = 4,
        kImage = 5,
        kTrailer = 6,
    };
    static constexpr DWORD kHeaderLength = 13;  // signature, version, screen descriptor
    static constexpr DWORD kNoDelay = 0xFFFFFFFF;

    // True when the data starts with "GIF" and version "87a" or "89a".
    static bool IsGifSignature(const BYTE* data, DWORD length);
    // Byte length of the colour table that the packed flags byte announces (0 for none).
    static DWORD ColorTableLength(BYTE flags);

    // Kind of the block at the parse position.
    int ClassifyBlock() const;
    // Length of the block at the parse position; 0 when it is invalid.
    LONG BlockLength() const;
    // Length of the sub-block chain at `start` (terminator included); 0 when it runs past
    // the end of the data.
    LONG ChainLength(DWORD start) const;
    // Moves the parse position to the first block after the header and global table.
    void RewindToFirstBlock();
    // Passes the block at the parse position; FALSE (position unchanged) when there is
    // no data, the block is invalid or it runs past the end.
    BOOL SkipBlock();
    // Passes one image (or plain text) with the extensions that belong to it.
    BOOL SkipGraphicGroup();
    // The next image as a stand-alone GIF in a new fixed global memory block (the caller
    // frees it), or null when no further frame can be cut.
    HGLOBAL ExtractNextFrame(GifFrameInfo* info);

    const BYTE* m_pData = nullptr;
    DWORD m_nDataLen = 0;
    DWORD m_nParsePos = 0;
    DWORD m_nColorTableLen = 0;
    SIZE m_sizePicture{0, 0};

  private:
    int KindAt(DWORD pos) const;
    LONG LengthAt(DWORD pos) const;
    // Skips application and comment extensions; false at an invalid block, the trailer
    // or a failed skip.
    bool SkipLeadingExtensions();
    // After a graphic control extension: skips application, comment and further control
    // extensions up to an image or plain text block; false as above.
    bool PassToGraphicBlock();
};
