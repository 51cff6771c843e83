// The game record: what the codec writes reads back, a damaged or foreign file gives one line saying what is
// wrong, and a live table records the frames it handles and sends, hand by hand, keeping the newest games.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "net/game_record.h"
#include "net/recorder.h"
#include "net/transport.h"
#include "support/client_fixture.h"

namespace qimbo {
namespace {

using net::GameRecord;
using net::ReadGameRecord;
using net::RecordedKind;

// The number in byte 100 tells frames of one command apart, so comparing whole frames catches one
// that was swapped or repeated. It is stored as a single byte, so numbers above 255 would wrap
// round and stop being distinct.
net::CommandFrame Numbered(int command, int n) {
  net::CommandFrame f = testing::MakeFrame(command, 1);
  f[100] = static_cast<std::uint8_t>(n);
  f[271] = 0xAB;  // the last byte of the frame, to catch a frame read one short
  return f;
}

// A file around an inflated body made by hand, for the faults the encoder never writes.
std::string Packed(const std::string& plain, std::uint8_t format = net::kRecordFormat) {
  // compress2 reads size as the room in the buffer and overwrites it with the length it used, so
  // the buffer starts at zlib's worst case for this input.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
            static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
  // Zeros left behind the stream would read as bytes after the end, and a case would then fail for
  // the wrong fault.
  out.resize(size);
  return std::string(net::kRecordMark) + static_cast<char>(format) + out;
}

// Low byte first, as the record stores its numbers: U32(5000) is 0x1388 and gives the bytes 88 13
// 00 00.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// The smallest header that reads: a count of one, a two-byte key length, the key, a four-byte
// value length, the value. The explicit 2 keeps the zero byte of the key length, where a plain
// literal would end at it.
std::string OneField() {
  return U32(1) + std::string("\x01\x00", 2) + "k" + U32(1) + "v";
}
// One frame as the format with ticks lays it out: kind, milliseconds, tick, then the frame's
// bytes. The kind is a plain int so that a case can write one the reader does not know, such as 7.
std::string FrameRecord(int kind, std::uint32_t ms, std::uint32_t tick = 0) {
  return std::string(1, static_cast<char>(kind)) + U32(ms) + U32(tick) + std::string(net::kFrameSize, '\x07');
}

TEST(GameRecordCodec, ReadsBackWhatItWrote) {
  net::RecordEncoder enc;
  ASSERT_TRUE(enc.Ready());
  const net::RecordFields fields = {{"PlayerName", "小明"}, {"ScaleX", "1.000000"}, {"empty", ""}};
  std::string file = enc.Start(fields);
  // Frames 2, 5, 8 and so on to 38 are marked as sent, 13 of the 40. Time and tick grow at
  // different rates, so a reader that mixed them up would show: frame 7 has 70 ms and tick 21.
  for (int i = 0; i < 40; ++i)
    file +=
        enc.Add(i % 3 == 2 ? RecordedKind::Sent : RecordedKind::Dispatched, 10u * i, 3u * i, Numbered(2, i));
  std::string running = file + enc.Flush();

  // The stream so far: a game still running, read up to its last flush.
  GameRecord partial = ReadGameRecord(running);
  // A stream that simply stops after a flush is a running game and no fault. A stream that is
  // closed without the end mark is one, as the "no end mark" case below shows.
  ASSERT_EQ(partial.problem, "");
  EXPECT_FALSE(partial.finished);
  EXPECT_EQ(partial.frames.size(), 40u);

  // The flushed bytes are part of the one compressed stream, so the file goes on from them;
  // leaving them out would break everything behind them.
  file = running + enc.Add(RecordedKind::Dispatched, 1000, 200, Numbered(9, 99));
  file += enc.Finish();
  const GameRecord r = ReadGameRecord(file);
  ASSERT_EQ(r.problem, "");
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.fields, fields);
  EXPECT_EQ(r.Field("PlayerName"), "小明");
  ASSERT_EQ(r.frames.size(), 41u);
  // The frame added after the flush is a dispatched one, so the sent ones stay at 13 and 28
  // remain.
  EXPECT_EQ(r.DispatchedCount(), 41u - 13u);
  EXPECT_EQ(r.frames[5].kind, RecordedKind::Sent);
  EXPECT_TRUE(r.hasTicks);
  EXPECT_EQ(r.frames[7].ms, 70u);
  EXPECT_EQ(r.frames[7].tick, 21u);
  EXPECT_EQ(r.frames[40].tick, 200u);
  EXPECT_EQ(r.frames[7].bytes, Numbered(2, 7));
  EXPECT_EQ(r.frames[40].bytes, Numbered(9, 99));
}

TEST(GameRecordCodec, DamagedCutOrForeignFilesSayWhatIsWrong) {
  net::RecordEncoder enc;
  std::string whole = enc.Start({{"a", "b"}});
  whole += enc.Add(RecordedKind::Dispatched, 5, 1, Numbered(4, 1));
  const std::string flushed = whole + enc.Flush();
  whole = flushed;
  whole += enc.Finish();
  std::string flipped = whole;
  // XOR with a value other than zero is sure to change the byte. What then fails depends on where
  // the byte lies in the stream, so the case asks for no more than "damaged".
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
  const std::string frameless = std::string(net::kRecordMark) + static_cast<char>(net::kRecordFormat);

  // The reader's message must contain `says`; `what` names the case when it fails. Each handmade
  // body is sound up to its one fault: "value cut" promises 9 bytes and holds 3, and "tick back"
  // lets the time rise from 50 to 60 while the tick falls from 9 to 8, so the two are checked
  // separately.
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty file", "", "not a game record"},
      {"a picture", "\x89PNG\r\n\x1a\n....", "not a game record"},
      {"mark only", std::string(net::kRecordMark), "cut short: no format"},
      {"later format", std::string(net::kRecordMark) + '\x03' + "x",
       "format 3: this client reads formats 1 and 2"},
      {"no stream", frameless, "cut short: no header"},
      {"not zlib", frameless + "garbage!garbage!", "damaged: the compressed frames do not inflate"},
      {"a byte changed", flipped, "damaged"},
      {"bytes after the end", whole + "xx", "damaged: 2 bytes after the end"},
      {"cut inside a frame", flushed.substr(0, flushed.size() - 12), "cut short"},
      {"too many fields", Packed(U32(65)), "damaged: 65 header fields"},
      {"empty key", Packed(U32(1) + std::string("\x00\x00", 2) + U32(0)), "header key of 0 bytes"},
      {"long value", Packed(U32(1) + std::string("\x01\x00", 2) + "k" + U32(5000)), "header value of 5000"},
      {"value cut", Packed(U32(1) + std::string("\x01\x00", 2) + "k" + U32(9) + "abc"),
       "cut short in its header"},
      {"unknown kind", Packed(OneField() + FrameRecord(7, 0)), "frame 1 of unknown kind 7"},
      {"frame cut", Packed(OneField() + FrameRecord(1, 0).substr(0, 200) + ""),
       "cut short: frame 1 is not whole"},
      {"time back", Packed(OneField() + FrameRecord(1, 50) + FrameRecord(2, 40)),
       "frame 2 goes back in time"},
      {"tick back", Packed(OneField() + FrameRecord(1, 50, 9) + FrameRecord(2, 60, 8)),
       "frame 2 goes back in time"},
      {"after the end", Packed(OneField() + '\0' + FrameRecord(1, 0)), "frames after its end mark"},
      {"no end mark", Packed(OneField() + FrameRecord(1, 0)), "end without the end mark"},
  };
  for (const Case& c : cases) {
    const GameRecord r = ReadGameRecord(c.bytes);
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << c.what << ": " << r.problem;
    EXPECT_EQ(r.problem.find('\n'), std::string::npos) << c.what;
    // A faulty file yields nothing at all, even when whole frames came before the fault, so a
    // caller cannot go on with half a game.
    EXPECT_TRUE(r.frames.empty() && r.fields.empty()) << c.what;
  }
}

// Records written before the frames carried their heartbeat ticks still replay, by their milliseconds.
TEST(GameRecordCodec, ReadsTheFormatWithoutTicks) {
  const std::string v1Frame = std::string(1, '\x01') + U32(40) + std::string(net::kFrameSize, '\x07');
  // Both frames carry the same time, 40 ms, which is allowed: time may stand still but not go
  // back. The last zero byte is the end mark.
  const GameRecord r = ReadGameRecord(Packed(OneField() + v1Frame + v1Frame + '\0', 1));
  ASSERT_EQ(r.problem, "");
  EXPECT_FALSE(r.hasTicks);
  EXPECT_TRUE(r.finished);
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[1].ms, 40u);
  // Without ticks the field reads 0, the same as a real first tick, so hasTicks has to be asked
  // before it is used.
  EXPECT_EQ(r.frames[1].tick, 0u);
  EXPECT_EQ(r.frames[1].bytes[271], 0x07);
}

TEST(GameRecordCodec, FileNameKeepsOnlySafeCharactersOfTheLocation) {
  // In the path case the slashes and the leading dot become underscores while the inner dots stay.
  // An empty location still gets a name, "table".
  struct Case {
    std::string location, name;
  } cases[] = {
      {"Room 1", "20270101-090507-Room_1"},
      {"../../etc/passwd", "20270101-090507-_._.._etc_passwd"},
      {"", "20270101-090507-table"},
      {"东风厅", "20270101-090507-东风厅"},
      // 14 characters of 3 bytes: the cut at 40 bytes falls after the 13th, never inside one.
      {"一二三四五六七八九十一二三四", "20270101-090507-一二三四五六七八九十一二三"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(net::RecordFileName("20270101-090507", c.location), c.name) << c.location;
}

class GameRecorderTest : public testing::ClientFixture {
 protected:
  // The last part is the location from the login string in SetUp with its space replaced, so the
  // two must change together.
  static constexpr const char* kFile = "games/20270101-090507-Room_1.qrec";

  // The login key and the proxy password in this string are unusual words on purpose: a test below
  // searches the record's fields for them.
  void SetUp() override {
    Start("alice$secret-key$127.0.0.1$9000$Room 1$0$proxy.example$1080$bob$proxy-pass$0$$$0$0$");
    Tick(4);  // connected: the login request is on its way (straight to the socket, never recorded)
    client->record.enabled = true;
    client->record.programVersion = "9.9";
  }
  // The ticks after the delivery give the client time to handle the frame, and they move the clock
  // on, which sets the distance to the next recorded frame.
  void Receive(int command, int n, int ticks = 4) {
    Deliver(Numbered(command, n));
    Tick(ticks);
  }
  GameRecord OnDisk() { return ReadGameRecord(fake.files.files[kFile]); }
};

TEST_F(GameRecorderTest, RecordsFramesHandledAndSentAndFlushesAtEachHandsEnd) {
  Receive(8, 1, 20);
  Receive(8, 2);
  // The keep-alive is the one frame the client sends here, command 24, and so becomes the third of
  // the four in the record.
  net::KeepAliveTick(*client);
  ASSERT_TRUE(fake.files.Has(kFile));
  // Before the hand's end the frames may still sit in the compressor; once it ends they are all on disk.
  Receive(9, 3);
  GameRecord r = OnDisk();
  ASSERT_EQ(r.problem, "");
  EXPECT_FALSE(r.finished);
  ASSERT_EQ(r.frames.size(), 4u);
  EXPECT_EQ(r.frames[0].kind, RecordedKind::Dispatched);
  EXPECT_EQ(r.frames[0].bytes, Numbered(8, 1));
  EXPECT_EQ(r.frames[0].ms, 0u);
  EXPECT_GE(r.frames[1].ms, 1000u);  // twenty ticks of 50 ms later
  // Ticks count from the first recorded frame, not from the client's start, which already lies
  // four ticks back.
  EXPECT_EQ(r.frames[0].tick, 0u);
  EXPECT_EQ(r.frames[1].tick, 20u);
  EXPECT_EQ(r.frames[2].kind, RecordedKind::Sent);
  EXPECT_EQ(r.frames[2].bytes[3], 24);
  EXPECT_EQ(r.frames[3].bytes, Numbered(9, 3));
  EXPECT_EQ(r.Field("program"), "9.9");
  EXPECT_EQ(r.Field("PlayerName"), "alice");
  EXPECT_EQ(r.Field("ProxyUser"), "bob");
  EXPECT_EQ(r.Field("LocationText"), "Room 1");
  EXPECT_EQ(r.Field("ScreenWidth"), std::to_string(fake.screen.WidthPx()));
  // A record is meant to be passed on: the login key and the proxy password never go in.
  for (const auto& [key, value] : r.fields) {
    // The values are searched rather than the keys, so a secret stored under an unexpected name is
    // found too.
    EXPECT_EQ(value.find("secret-key"), std::string::npos) << key;
    EXPECT_EQ(value.find("proxy-pass"), std::string::npos) << key;
  }

  EndProgram(*client);
  r = OnDisk();
  ASSERT_EQ(r.problem, "");
  // Ending the program closes the record with its end mark but adds no frame to it.
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.frames.size(), 4u);
}

TEST_F(GameRecorderTest, SwitchedOffRecordsNothing) {
  client->record.enabled = false;
  Receive(8, 1);
  Receive(9, 2);
  EXPECT_TRUE(fake.files.List(net::kGamesFolder).empty());
  EXPECT_EQ(net::RecordSoFar(*client), std::nullopt);
}

TEST_F(GameRecorderTest, KeepsTheNewestGamesOnly) {
  // Adding 1000 keeps the numbers four digits wide, so the names sort by age: 001001 is the
  // oldest, and the new game of 2027 sorts after them all.
  for (int n = 1; n <= net::kKeptGames; ++n)
    fake.files.files["games/20261201-00" + std::to_string(1000 + n) + "-x.qrec"] = "old";
  fake.files.files["games/notes.txt"] = "mine";
  // A single frame is enough to open the new record and clear out the oldest; no hand has to end
  // first.
  Receive(8, 1);
  const std::vector<std::string> left = fake.files.List(net::kGamesFolder);
  EXPECT_EQ(left.size(), static_cast<std::size_t>(net::kKeptGames) + 1);  // 50 records and the player's note
  EXPECT_TRUE(fake.files.Has(kFile));
  EXPECT_TRUE(fake.files.Has("games/notes.txt"));
  EXPECT_FALSE(fake.files.Has("games/20261201-001001-x.qrec"));  // the oldest
  EXPECT_TRUE(fake.files.Has("games/20261201-001002-x.qrec"));
}

TEST_F(GameRecorderTest, TwoGamesInOneSecondKeepBothRecords) {
  fake.files.files[kFile] = "the earlier game";
  Receive(8, 1);
  EXPECT_EQ(fake.files.files[kFile], "the earlier game");
  EXPECT_TRUE(fake.files.Has("games/20270101-090507-Room_1-2.qrec"));
}

TEST_F(GameRecorderTest, AFullDiskSaysSoOnceAndTheGameGoesOn) {
  // The limit is too small for a record, and two whole hands follow, so a recorder that tried
  // again at the second hand's end would warn twice.
  fake.files.writeLimit = 20;
  Receive(8, 1);
  Receive(9, 2);
  Receive(8, 3);
  Receive(9, 4);
  std::size_t said = 0;
  for (const std::string& w : fake.process.warnings) said += w.find("not written") != std::string::npos;
  EXPECT_EQ(said, 1u);
  EXPECT_FALSE(client->ended);
  EXPECT_EQ(net::RecordSoFar(*client), std::nullopt);
}

TEST_F(GameRecorderTest, TheRecordSoFarReadsWholeMidHandWithTheMomentMarked) {
  Receive(8, 1);
  Receive(8, 2);
  // No hand has ended, so the frames may still be in the compressor; the answer has to include
  // them all the same.
  const std::optional<std::string> bytes = net::RecordSoFar(*client);
  ASSERT_TRUE(bytes.has_value());
  const GameRecord r = ReadGameRecord(*bytes);
  ASSERT_EQ(r.problem, "");
  // Both frames, and the moment of the report marked after them, for a replay to stop at.
  ASSERT_EQ(r.frames.size(), 3u);
  EXPECT_EQ(r.frames[1].bytes, Numbered(8, 2));
  EXPECT_EQ(r.frames[2].kind, RecordedKind::Marked);
  // The clock has not moved since the report was made, so the marked time can be compared exactly.
  EXPECT_EQ(r.frames[2].ms, static_cast<std::uint32_t>(fake.clock.NowMs() - client->record.startMs));
}

}  // namespace
}  // namespace qimbo
