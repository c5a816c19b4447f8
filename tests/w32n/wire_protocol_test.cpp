// Frames and payloads of the service's protocol: what goes out comes back the same, and
// every length is checked before anything is read or kept.

#include "w32n/wire_protocol.h"

#include <gtest/gtest.h>

namespace skyglass::w32n::wire {
namespace {

TEST(WireProtocol, MessagesSurviveEncodingAndDecoding) {
    // In order: handle 7, type 1 (a set), the OID, the buffer length 4 and the four data bytes.
    // Length and data must agree, or decode refuses the message.
    RequestMsg set{7, 1, 0xFF020007, 4, {1, 0, 0, 0}};
    RequestMsg back;
    std::string error;
    ASSERT_TRUE(decode(encode(set), &back, &error)) << error;
    EXPECT_EQ(back.handle, 7u);
    EXPECT_EQ(back.oid, 0xFF020007u);
    EXPECT_EQ(back.data, set.data);

    ControlMsg control{{"fault", "0", "wep", "level", "3"}};
    ControlMsg controlBack;
    ASSERT_TRUE(decode(encode(control), &controlBack, &error));
    EXPECT_EQ(controlBack.args, control.args);

    // bytesDone and the data size are separate fields: 600 is reported while 552 bytes, as many as
    // a full list of 12 entries of 46, are carried.
    RequestReply reply{0, 600, 0, std::vector<std::uint8_t>(552, 9)};
    RequestReply replyBack;
    ASSERT_TRUE(decode(encode(reply), &replyBack, &error));
    EXPECT_EQ(replyBack.bytesDone, 600u) << "a count above the data is carried as the driver said";
    EXPECT_EQ(replyBack.data.size(), 552u);
}

TEST(WireProtocol, ReaderTakesFramesInPiecesAndBackToBack) {
    auto a = encodeFrame(kHello, 1, {});
    auto b = encodeFrame(kOpen, 2, encode(OpenMsg{"\\Device\\KVXW0"}));
    std::vector<std::uint8_t> stream = a;
    stream.insert(stream.end(), b.begin(), b.end());
    FrameReader reader;
    std::vector<Frame> frames;
    // Feeding single bytes puts a break at every possible place, inside headers as well as
    // payloads. The inner loop drains the reader after each byte, so a frame is collected as soon
    // as its last byte is in.
    for (std::uint8_t byte : stream) {
        reader.feed(&byte, 1);
        Frame f;
        while (reader.next(&f, nullptr) == FrameReader::Result::kFrame) frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].kind, kOpen);
    EXPECT_EQ(frames[1].sequence, 2u);
    OpenMsg open;
    ASSERT_TRUE(decode(frames[1].payload, &open, nullptr));
    EXPECT_EQ(open.name, "\\Device\\KVXW0");
}

TEST(WireProtocol, AnOversizedLengthIsRefusedFromTheHeaderAlone) {
    auto frame = encodeFrame(kRequest, 1, {});
    // Bytes 12 to 15 hold the payload length, low byte first: 01 00 04 00 reads as 0x00040001, or
    // 262145, against a limit of 262144.
    frame[12] = 0x01;
    frame[13] = 0x00;
    frame[14] = 0x04;  // 0x00040001: one byte over the limit
    frame[15] = 0x00;
    FrameReader reader;
    // The frame was encoded with an empty payload, so none of the announced bytes ever arrive. The
    // reader has to refuse now instead of waiting for them.
    reader.feed(frame.data(), frame.size());
    Frame f;
    std::string error;
    EXPECT_EQ(reader.next(&f, &error), FrameReader::Result::kError);
    EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
    EXPECT_EQ(reader.buffered(), 0u) << "nothing of it is kept";
    // After a bad length the start of the next frame is unknown, so the reader cannot recover. A
    // new connection needs a new FrameReader.
    reader.feed(frame.data(), frame.size());
    EXPECT_EQ(reader.next(&f, &error), FrameReader::Result::kError) << "stays failed";
}

TEST(WireProtocol, PayloadsMustEndWhereTheirFieldsDo) {
    auto open = encode(OpenMsg{"KVXW0"});
    open.push_back(0);
    OpenMsg m;
    std::string error;
    EXPECT_FALSE(decode(open, &m, &error));
    EXPECT_EQ(error, "1 unexpected bytes after the message");
    // An empty message allows no payload at all, not even one byte.
    EXPECT_FALSE(decodeEmpty({1}, &error));
    HandleMsg h;
    EXPECT_FALSE(decode(std::vector<std::uint8_t>{1, 2}, &h, &error));
    EXPECT_EQ(error, "message ends inside the handle");
}

TEST(WireProtocol, SetDataMustMatchItsBufferLengthAndQueriesCarryNone) {
    // The length says 55 but only 54 bytes follow. encode passes the mismatch on, so the refusal
    // tested here is decode's.
    RequestMsg set{1, 1, 0xFF000002, 55, std::vector<std::uint8_t>(54)};
    RequestMsg m;
    std::string error;
    EXPECT_FALSE(decode(encode(set), &m, &error));
    // For a query the length is the room for the answer, so 55 is fine by itself; the single data
    // byte is what gets it refused.
    RequestMsg query{1, 0, 0xFF000002, 55, {1}};
    EXPECT_FALSE(decode(encode(query), &m, &error));
    EXPECT_EQ(error, "a query carries no data");
    // Length and data agree here, which leaves the type as the only fault: 0 is a query, 1 a set,
    // and 2 is neither.
    RequestMsg badType{1, 2, 0xFF000002, 0, {}};
    EXPECT_FALSE(decode(encode(badType), &m, &error));
}

}  // namespace
}  // namespace skyglass::w32n::wire
