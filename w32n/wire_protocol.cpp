/*
 * Turns messages into little-endian byte frames and back. To send, an encode overload builds the
 * payload and encodeFrame puts the header before it; to receive, raw stream bytes go into a
 * FrameReader, which cuts out whole frames, and a decode overload reads each payload. The encoders
 * cut oversized names, data and texts to the limits, while the decoders refuse them and also
 * refuse leftover bytes. Nothing in a payload names its fields, so the order in an encoder and its
 * decoder must change together.
 */
#include "w32n/wire_protocol.h"

#include <algorithm>
#include <cstring>

namespace skyglass::w32n::wire {

namespace {

// Builds a byte string by shifting values, so the result does not depend on the machine's byte
// order. take() moves the buffer out and is meant as the last call.
class Writer {
  public:
    // Low byte first: 0x1234 is written as 34 12.
    void u16(std::uint16_t v) {
        m_out.push_back(static_cast<std::uint8_t>(v));
        m_out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Writes no length of its own; callers put the count in front so that the reader knows where
    // the field ends.
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + size);
    }
    std::vector<std::uint8_t> take() { return std::move(m_out); }

  private:
    std::vector<std::uint8_t> m_out;
};

// Reads fields off a payload; every read checks the bytes left first.
class Reader {
  public:
    // Keeps a reference to the payload, not a copy, so the vector must outlive the Reader. The
    // error pointer may be null.
    Reader(const std::vector<std::uint8_t>& p, std::string* error) : m_p(p), m_error(error) {}
    bool u16(std::uint16_t* v, const char* what) {
        if (!need(2, what)) return false;
        *v = static_cast<std::uint16_t>(m_p[m_at] | (m_p[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool u32(std::uint32_t* v, const char* what) {
        if (!need(4, what)) return false;
        *v = 0;
        // The cast comes before the shift: a byte of 0x80 or more would otherwise be shifted into
        // the sign bit of an int.
        for (int i = 0; i < 4; ++i) *v |= static_cast<std::uint32_t>(m_p[m_at + i]) << (8 * i);
        m_at += 4;
        return true;
    }
    bool bytes(std::size_t size, std::vector<std::uint8_t>* out, const char* what) {
        // Checked before the copy, so a length taken from the wire cannot cause an allocation
        // larger than the payload itself.
        if (!need(size, what)) return false;
        out->assign(m_p.begin() + static_cast<long>(m_at),
                    m_p.begin() + static_cast<long>(m_at + size));
        m_at += size;
        return true;
    }
    bool text(std::size_t size, std::string* out, const char* what) {
        if (!need(size, what)) return false;
        out->assign(reinterpret_cast<const char*>(m_p.data()) + m_at, size);
        m_at += size;
        return true;
    }
    // Called last by every decoder. A 6-byte payload for a message of one u32 leaves 2 bytes over
    // and is refused.
    bool end() {
        if (m_at == m_p.size()) return true;
        fail(std::to_string(m_p.size() - m_at) + " unexpected bytes after the message");
        return false;
    }
    // Returns false so that a decoder can report and leave in one statement.
    bool fail(const std::string& message) {
        if (m_error) *m_error = message;
        return false;
    }

  private:
    bool need(std::size_t size, const char* what) {
        // Written as a subtraction because m_at + size could wrap for a huge size; m_at never
        // passes the end, so the difference cannot.
        if (m_p.size() - m_at >= size) return true;
        return fail(std::string("message ends inside ") + what);
    }
    const std::vector<std::uint8_t>& m_p;
    std::string* m_error;
    std::size_t m_at = 0;
};

}  // namespace

// The header takes 16 bytes: magic at 0, version at 4, kind at 6, sequence at 8, payload length at
// 12. parseHeader reads these same offsets. Callers keep the payload within kMaxPayload, since the
// receiver refuses a longer one.
std::vector<std::uint8_t> encodeFrame(std::uint16_t kind, std::uint32_t sequence,
                                      const std::vector<std::uint8_t>& payload) {
    Writer w;
    w.u32(kMagic);
    w.u16(kVersion);
    w.u16(kind);
    w.u32(sequence);
    w.u32(static_cast<std::uint32_t>(payload.size()));
    std::vector<std::uint8_t> out = w.take();
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Reads 16 bytes at h without a length check, so the caller must have them. The outputs mean
// something only when the result is true; an oversized length is stored before it is refused.
bool parseHeader(const std::uint8_t* h, std::uint16_t* kind, std::uint32_t* sequence,
                 std::uint32_t* length, std::string* error) {
    auto le32 = [h](int at) {
        return static_cast<std::uint32_t>(h[at]) | static_cast<std::uint32_t>(h[at + 1]) << 8 |
               static_cast<std::uint32_t>(h[at + 2]) << 16 |
               static_cast<std::uint32_t>(h[at + 3]) << 24;
    };
    auto fail = [error](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    // Magic and version are checked first, because the remaining fields can be trusted to have
    // this layout only if both match.
    if (le32(0) != kMagic) return fail("not a wlansim frame (bad magic)");
    std::uint16_t version = static_cast<std::uint16_t>(h[4] | (h[5] << 8));
    if (version != kVersion)
        return fail("protocol version " + std::to_string(version) + " is not supported (want " +
                    std::to_string(kVersion) + ")");
    *kind = static_cast<std::uint16_t>(h[6] | (h[7] << 8));
    *sequence = le32(8);
    *length = le32(12);
    // Refused on the header alone; otherwise the reader would go on buffering toward whatever
    // length the peer announced, up to 4 GB.
    if (*length > kMaxPayload)
        return fail("payload of " + std::to_string(*length) + " bytes is over the limit of " +
                    std::to_string(kMaxPayload));
    return true;
}

void FrameReader::feed(const std::uint8_t* data, std::size_t size) {
    // After a failure new bytes are dropped, so the buffer of a broken stream does not grow.
    if (m_failed || size == 0) return;
    m_buffer.insert(m_buffer.end(), data, data + size);
}

// Yields at most one frame per call; call again to get further frames already buffered. On
// kNeedMore neither the frame nor the buffer changes, and the header is simply parsed again next
// time.
FrameReader::Result FrameReader::next(Frame* frame, std::string* error) {
    if (m_failed) {
        if (error) *error = "stream already failed";
        return Result::kError;
    }
    if (m_buffer.size() < kHeaderSize) return Result::kNeedMore;
    std::uint16_t kind = 0;
    std::uint32_t sequence = 0, length = 0;
    if (!parseHeader(m_buffer.data(), &kind, &sequence, &length, error)) {
        // Failure is final: only the length in a header tells where the next frame starts, so
        // after a bad one the stream cannot be picked up again. A new connection needs a fresh
        // reader.
        m_failed = true;
        m_buffer.clear();
        return Result::kError;
    }
    // The size check above keeps this subtraction from wrapping. With a length of 10 and 4 bytes
    // after the header, 6 more are awaited.
    if (m_buffer.size() - kHeaderSize < length) return Result::kNeedMore;
    frame->kind = kind;
    frame->sequence = sequence;
    frame->payload.assign(m_buffer.begin() + kHeaderSize,
                          m_buffer.begin() + static_cast<long>(kHeaderSize + length));
    // Only this frame's bytes go; what follows is the start of the next one.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(kHeaderSize + length));
    return Result::kFrame;
}

std::vector<std::uint8_t> encode(const OpenMsg& m) {
    Writer w;
    // Cut before the length is written, so that prefix and bytes agree.
    std::size_t n = std::min<std::size_t>(m.name.size(), kMaxName);
    w.u16(static_cast<std::uint16_t>(n));
    w.bytes(m.name.data(), n);
    return w.take();
}

std::vector<std::uint8_t> encode(const HandleMsg& m) {
    Writer w;
    w.u32(m.handle);
    return w.take();
}

// The buffer length and the data size travel separately: a query announces how much it can take
// but sends no data, while for a set the decoder demands that both be equal.
std::vector<std::uint8_t> encode(const RequestMsg& m) {
    Writer w;
    w.u32(m.handle);
    w.u32(m.type);
    w.u32(m.oid);
    w.u32(m.length);
    std::size_t n = std::min<std::size_t>(m.data.size(), kMaxData);
    w.u32(static_cast<std::uint32_t>(n));
    w.bytes(m.data.data(), n);
    return w.take();
}

std::vector<std::uint8_t> encodeStatus(std::uint32_t status) {
    Writer w;
    w.u32(status);
    return w.take();
}

std::vector<std::uint8_t> encodeOpenReply(std::uint32_t status, std::uint32_t handle) {
    Writer w;
    w.u32(status);
    w.u32(handle);
    return w.take();
}

// bytesDone is sent apart from the data size because a driver may report a count that differs from
// the data carried.
std::vector<std::uint8_t> encode(const RequestReply& m) {
    Writer w;
    w.u32(m.status);
    w.u32(m.bytesDone);
    w.u32(m.bytesNeeded);
    std::size_t n = std::min<std::size_t>(m.data.size(), kMaxData);
    w.u32(static_cast<std::uint32_t>(n));
    w.bytes(m.data.data(), n);
    return w.take();
}

std::vector<std::uint8_t> encode(const ControlMsg& m) {
    Writer w;
    // Arguments beyond kMaxArgs are dropped and each one is cut to kMaxArg, so the decoder's
    // limits hold for what is sent.
    std::size_t count = std::min<std::size_t>(m.args.size(), kMaxArgs);
    w.u16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t n = std::min<std::size_t>(m.args[i].size(), kMaxArg);
        w.u16(static_cast<std::uint16_t>(n));
        w.bytes(m.args[i].data(), n);
    }
    return w.take();
}

std::vector<std::uint8_t> encode(const ControlReply& m) {
    Writer w;
    w.u32(m.exitCode);
    // The 8 bytes are the exit code and the text length, so the whole payload stays within
    // kMaxPayload.
    std::size_t n = std::min<std::size_t>(m.text.size(), kMaxPayload - 8);
    w.u32(static_cast<std::uint32_t>(n));
    w.bytes(m.text.data(), n);
    return w.take();
}

std::vector<std::uint8_t> encode(const ErrorMsg& m) {
    Writer w;
    w.u32(m.status);
    std::size_t n = std::min<std::size_t>(m.text.size(), kMaxErrorText);
    // This length has 16 bits, unlike the 32-bit one of a ControlReply.
    w.u16(static_cast<std::uint16_t>(n));
    w.bytes(m.text.data(), n);
    return w.take();
}

// For messages without a payload: a single byte is already an error.
bool decodeEmpty(const std::vector<std::uint8_t>& p, std::string* error) {
    Reader r(p, error);
    return r.end();
}

bool decode(const std::vector<std::uint8_t>& p, OpenMsg* m, std::string* error) {
    Reader r(p, error);
    std::uint16_t n = 0;
    if (!r.u16(&n, "the name length")) return false;
    if (n > kMaxName) return r.fail("device name of " + std::to_string(n) + " bytes is too long");
    // && runs left to right and stops at the first failure, so fields are read in wire order and
    // the error names the first one that broke.
    return r.text(n, &m->name, "the device name") && r.end();
}

bool decode(const std::vector<std::uint8_t>& p, HandleMsg* m, std::string* error) {
    Reader r(p, error);
    return r.u32(&m->handle, "the handle") && r.end();
}

// On failure the message may be partly filled and must not be used.
bool decode(const std::vector<std::uint8_t>& p, RequestMsg* m, std::string* error) {
    Reader r(p, error);
    std::uint32_t n = 0;
    if (!r.u32(&m->handle, "the handle") || !r.u32(&m->type, "the request type") ||
        !r.u32(&m->oid, "the OID") || !r.u32(&m->length, "the buffer length") ||
        !r.u32(&n, "the data length"))
        return false;
    // Tested before the two rules below, which cover only types 0 and 1.
    if (m->type > 1) return r.fail("request type " + std::to_string(m->type) + " is unknown");
    if (n > kMaxData) return r.fail("request data of " + std::to_string(n) + " bytes is too long");
    // A query with length 64 must carry 0 bytes; a set with length 4 must carry exactly 4.
    if (m->type == 0 && n != 0) return r.fail("a query carries no data");
    if (m->type == 1 && n != m->length)
        return r.fail("set data of " + std::to_string(n) + " bytes for a buffer of " +
                      std::to_string(m->length));
    return r.bytes(n, &m->data, "the request data") && r.end();
}

bool decodeStatus(const std::vector<std::uint8_t>& p, std::uint32_t* status, std::string* error) {
    Reader r(p, error);
    return r.u32(status, "the status") && r.end();
}

// The handle lands in the general value field of StatusMsg.
bool decodeOpenReply(const std::vector<std::uint8_t>& p, StatusMsg* m, std::string* error) {
    Reader r(p, error);
    return r.u32(&m->status, "the status") && r.u32(&m->value, "the handle") && r.end();
}

bool decode(const std::vector<std::uint8_t>& p, RequestReply* m, std::string* error) {
    Reader r(p, error);
    std::uint32_t n = 0;
    if (!r.u32(&m->status, "the status") || !r.u32(&m->bytesDone, "the byte count") ||
        !r.u32(&m->bytesNeeded, "the bytes needed") || !r.u32(&n, "the data length"))
        return false;
    // Only the data size is limited here. bytesDone is taken as reported, so code that copies the
    // data must go by the size of the data.
    if (n > kMaxData) return r.fail("reply data of " + std::to_string(n) + " bytes is too long");
    return r.bytes(n, &m->data, "the reply data") && r.end();
}

bool decode(const std::vector<std::uint8_t>& p, ControlMsg* m, std::string* error) {
    Reader r(p, error);
    std::uint16_t count = 0;
    if (!r.u16(&count, "the argument count")) return false;
    if (count > kMaxArgs) return r.fail(std::to_string(count) + " arguments are too many");
    // Drops arguments left from an earlier use of the message, since the loop only appends.
    m->args.clear();
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t n = 0;
        if (!r.u16(&n, "an argument length")) return false;
        if (n > kMaxArg) return r.fail("argument of " + std::to_string(n) + " bytes is too long");
        std::string arg;
        if (!r.text(n, &arg, "an argument")) return false;
        m->args.push_back(std::move(arg));
    }
    return r.end();
}

bool decode(const std::vector<std::uint8_t>& p, ControlReply* m, std::string* error) {
    Reader r(p, error);
    std::uint32_t n = 0;
    if (!r.u32(&m->exitCode, "the exit code") || !r.u32(&n, "the text length")) return false;
    // A first bound only; r.text still fails if fewer bytes remain than announced.
    if (n > kMaxPayload) return r.fail("reply text is too long");
    return r.text(n, &m->text, "the reply text") && r.end();
}

bool decode(const std::vector<std::uint8_t>& p, ErrorMsg* m, std::string* error) {
    Reader r(p, error);
    std::uint16_t n = 0;
    if (!r.u32(&m->status, "the status") || !r.u16(&n, "the text length")) return false;
    if (n > kMaxErrorText) return r.fail("error text is too long");
    return r.text(n, &m->text, "the error text") && r.end();
}

}  // namespace skyglass::w32n::wire
