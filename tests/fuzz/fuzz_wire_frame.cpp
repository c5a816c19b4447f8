// The service's frame decoding: any bytes, cut into any chunks, must give frames, a clean
// error, or a request for more; every payload decoder must accept or refuse without
// reading past its payload, and what it accepts must encode back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "w32n/wire_protocol.h"

namespace wire = skyglass::w32n::wire;

namespace {

template <typename Msg>
void roundTrip(const std::vector<std::uint8_t>& payload) {
    Msg m;
    std::string error;
    if (!wire::decode(payload, &m, &error)) return;
    if (wire::encode(m) != payload) std::abort();
}

void decodeEverything(const std::vector<std::uint8_t>& p) {
    std::string error;
    wire::decodeEmpty(p, &error);
    std::uint32_t status = 0;
    wire::decodeStatus(p, &status, &error);
    wire::StatusMsg open;
    wire::decodeOpenReply(p, &open, &error);
    roundTrip<wire::OpenMsg>(p);
    roundTrip<wire::HandleMsg>(p);
    roundTrip<wire::RequestMsg>(p);
    roundTrip<wire::RequestReply>(p);
    roundTrip<wire::ControlMsg>(p);
    roundTrip<wire::ControlReply>(p);
    roundTrip<wire::ErrorMsg>(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the chunk size, as reads of a socket would cut the stream.
    std::size_t chunk = 1 + data[0] % 64;
    ++data;
    --size;
    wire::FrameReader reader;
    for (std::size_t at = 0; at < size; at += chunk) {
        reader.feed(data + at, std::min(chunk, size - at));
        for (;;) {
            wire::Frame frame;
            std::string error;
            auto result = reader.next(&frame, &error);
            if (result == wire::FrameReader::Result::kFrame) {
                if (frame.payload.size() > wire::kMaxPayload) std::abort();
                decodeEverything(frame.payload);
                continue;
            }
            if (result == wire::FrameReader::Result::kError && error.empty()) std::abort();
            break;
        }
        if (reader.failed()) break;
        if (reader.buffered() > wire::kMaxPayload + wire::kHeaderSize + 64) std::abort();
    }
    // Payload decoders on the raw bytes too: the fuzzer reaches them without a header.
    decodeEverything(std::vector<std::uint8_t>(data, data + size));
    return 0;
}
