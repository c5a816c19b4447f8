#pragma once
// The frames between w32n's socket client and the wlansim service.
//
// Every frame is a 16-byte header and a payload, all numbers little-endian:
//   magic u32 'W''L''S''N' | version u16 (1) | kind u16 | sequence u32 | payload length u32
// The payload length is checked against kMaxPayload before a byte of the payload is read
// or any memory is set aside for it; every field inside a payload is checked against its
// own bound and against the bytes left. A reply carries the request's kind with bit 15
// set and the request's sequence number. A peer that sends a malformed frame gets a
// kError frame (status and text) and the connection is closed.
//
// Payloads (see docs/driver.md for the table):
//   kHello    -> -                         reply: status u32
//   kStart    -> -                         reply: status u32
//   kOpen     -> name (u16 length + bytes) reply: status u32, handle u32
//   kClose    -> handle u32                reply: status u32
//   kRequest  -> handle, type, oid, length, data length (u32 each), data
//                                           reply: status, bytesDone, bytesNeeded,
//                                                  data length (u32 each), data
//   kControl  -> argument count u16, then each argument (u16 length + bytes)
//                                           reply: exit code u32, text (u32 length + bytes)
//   kError    <- status u32, text (u16 length + bytes)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyglass::w32n::wire {

inline constexpr std::uint32_t kMagic = 0x4E534C57;  // "WLSN"
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::uint32_t kMaxPayload = 256 * 1024;
inline constexpr std::uint32_t kMaxData = 64 * 1024;  // request and reply data
inline constexpr std::uint16_t kMaxName = 1024;       // device names
inline constexpr std::uint16_t kMaxArgs = 64;         // control arguments
inline constexpr std::uint16_t kMaxArg = 65535;       // a scenario text travels as one
inline constexpr std::uint16_t kMaxErrorText = 1024;
inline constexpr std::uint16_t kReplyBit = 0x8000;

enum Kind : std::uint16_t {
    kHello = 1,
    kOpen = 2,
    kClose = 3,
    kRequest = 4,
    kStart = 5,
    kControl = 6,
    kError = 0x7F,
};

struct Frame {
    std::uint16_t kind = 0;
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> payload;
};

std::vector<std::uint8_t> encodeFrame(std::uint16_t kind, std::uint32_t sequence,
                                      const std::vector<std::uint8_t>& payload);

// Incremental decoder: feed what arrives, take frames out. After an error it stays failed.
class FrameReader {
  public:
    enum class Result { kNeedMore, kFrame, kError };
    void feed(const std::uint8_t* data, std::size_t size);
    Result next(Frame* frame, std::string* error);
    bool failed() const { return m_failed; }
    std::size_t buffered() const { return m_buffer.size(); }

  private:
    std::vector<std::uint8_t> m_buffer;
    bool m_failed = false;
};

// Checks a header alone: true with kind, sequence and payload length filled.
bool parseHeader(const std::uint8_t* header, std::uint16_t* kind, std::uint32_t* sequence,
                 std::uint32_t* length, std::string* error);

struct OpenMsg {
    std::string name;
};
struct HandleMsg {
    std::uint32_t handle = 0;
};
struct RequestMsg {
    std::uint32_t handle = 0;
    std::uint32_t type = 0;
    std::uint32_t oid = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> data;  // set data; empty for a query
};
struct StatusMsg {
    std::uint32_t status = 0;
    std::uint32_t value = 0;  // handle of an open reply
};
struct RequestReply {
    std::uint32_t status = 0;
    std::uint32_t bytesDone = 0;
    std::uint32_t bytesNeeded = 0;
    std::vector<std::uint8_t> data;
};
struct ControlMsg {
    std::vector<std::string> args;
};
struct ControlReply {
    std::uint32_t exitCode = 0;
    std::string text;
};
struct ErrorMsg {
    std::uint32_t status = 0;
    std::string text;
};

std::vector<std::uint8_t> encode(const OpenMsg& m);
std::vector<std::uint8_t> encode(const HandleMsg& m);
std::vector<std::uint8_t> encode(const RequestMsg& m);
std::vector<std::uint8_t> encodeStatus(std::uint32_t status);
std::vector<std::uint8_t> encodeOpenReply(std::uint32_t status, std::uint32_t handle);
std::vector<std::uint8_t> encode(const RequestReply& m);
std::vector<std::uint8_t> encode(const ControlMsg& m);
std::vector<std::uint8_t> encode(const ControlReply& m);
std::vector<std::uint8_t> encode(const ErrorMsg& m);

// Each decoder accepts exactly the bytes of its payload (no trailing bytes) and fails
// with a message naming what was wrong.
bool decodeEmpty(const std::vector<std::uint8_t>& p, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, OpenMsg* m, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, HandleMsg* m, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, RequestMsg* m, std::string* error);
bool decodeStatus(const std::vector<std::uint8_t>& p, std::uint32_t* status, std::string* error);
bool decodeOpenReply(const std::vector<std::uint8_t>& p, StatusMsg* m, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, RequestReply* m, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, ControlMsg* m, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, ControlReply* m, std::string* error);
bool decode(const std::vector<std::uint8_t>& p, ErrorMsg* m, std::string* error);

}  // namespace skyglass::w32n::wire
