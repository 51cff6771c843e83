/*
 * Turns a table's frames into a compressed record and reads such a record back. The encoder keeps
 * one zlib stream for its whole life: Start comes first and once, then Add and Flush as often as
 * needed, then Finish, and the returned pieces must be appended in that order. The reader checks
 * the mark and format, inflates everything into memory under a size limit, and only then parses
 * the header and frames. The first problem it meets discards what was parsed and returns a record
 * holding just the reason.
 */
#include "net/game_record.h"

#include <zlib.h>

#include <algorithm>

namespace qimbo::net {

namespace {

// 1 + 4 + 4 + 272 = 281 bytes, the size of a format 2 frame; format 1 frames lack the tick and
// take 277.
constexpr std::size_t kFrameRecordSize = 1 + 4 + 4 + kFrameSize;
constexpr std::size_t kChunk = 16384;

// Low byte first whatever the machine's own order: 272 is stored as 10 01.
void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads the inflated bytes from the front; every read checks what is left first.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : rest_(bytes) {}
  std::size_t Left() const { return rest_.size(); }
  // When too few bytes are left, neither the position nor the output changes.
  bool Take(std::size_t n, std::string_view& out) {
    if (rest_.size() < n) return false;
    out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  bool Number(std::size_t bytes, std::uint32_t& out) {
    std::string_view b;
    if (!Take(bytes, b)) return false;
    out = 0;
    // Each char goes through an unsigned byte first; a signed char of FF would otherwise spread
    // ones over the higher bytes. The result holds 32 bits, so at most 4 bytes may be asked for.
    for (std::size_t i = 0; i < bytes; ++i)
      out |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])) << (8 * i);
    return true;
  }

 private:
  // Only a view: the inflated text must outlive the cursor and stay unmodified while it is read.
  std::string_view rest_;
};

GameRecord Fail(std::string why) {
  GameRecord r;
  r.problem = std::move(why);
  return r;
}

}  // namespace

// If a key occurs twice, the first one written wins. An empty result can also mean a field whose
// value is empty.
std::string GameRecord::Field(std::string_view key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return {};
}

std::size_t GameRecord::DispatchedCount() const {
  return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [](const RecordedFrame& f) {
    return f.kind == RecordedKind::Dispatched;
  }));
}

GameRecord ReadGameRecord(std::string_view bytes) {
  if (bytes.size() < kRecordMark.size() || bytes.substr(0, kRecordMark.size()) != kRecordMark)
    return Fail("not a game record: it does not begin with " + std::string(kRecordMark));
  if (bytes.size() < kRecordMark.size() + 1) return Fail("game record cut short: no format number");
  const auto format = static_cast<std::uint8_t>(bytes[kRecordMark.size()]);
  if (format != kRecordFormat && format != kRecordFormatWithoutTicks)
    return Fail("game record of format " + std::to_string(format) + ": this client reads formats " +
                std::to_string(kRecordFormatWithoutTicks) + " and " + std::to_string(kRecordFormat));
  const std::string_view packed = bytes.substr(kRecordMark.size() + 1);
  // This bounds the compressed size, which also keeps the later cast to uInt from cutting it; the
  // inflated size is checked separately as it grows.
  if (packed.size() > kRecordLargestGame)
    return Fail("game record too large: more than " + std::to_string(kRecordLargestGame >> 20) + " MiB");

  // Inflate the stream, never beyond the largest game.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Fail("game record not read: no memory to inflate it");
  std::string plain;
  bool streamEnded = false;
  std::string fault;
  char out[kChunk];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = kChunk;
    const int rc = inflate(&z, Z_NO_FLUSH);
    plain.append(out, kChunk - z.avail_out);
    // Checked after each chunk, so the text can pass the limit by at most 16384 bytes before the
    // loop stops.
    if (plain.size() > kRecordLargestGame) {
      fault =
          "game record too large: more than " + std::to_string(kRecordLargestGame >> 20) + " MiB of frames";
      break;
    }
    if (rc == Z_STREAM_END) {
      streamEnded = true;
      break;
    }
    if (rc == Z_OK) continue;
    // The output buffer is fresh on each pass, so with no input left this means the data ran out
    // before the stream's end, which is accepted.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream so far: a game still running
    fault = std::string("game record damaged: the compressed frames do not inflate (") +
            (z.msg != nullptr ? z.msg : "zlib error " + std::to_string(rc)) + ")";
    break;
  }
  const std::size_t unused = z.avail_in;
  inflateEnd(&z);
  if (!fault.empty()) return Fail(fault);
  if (streamEnded && unused != 0)
    return Fail("game record damaged: " + std::to_string(unused) + " bytes after the end of its frames");

  GameRecord r;
  r.hasTicks = format == kRecordFormat;
  Cursor in(plain);
  std::uint32_t count = 0;
  if (!in.Number(4, count)) return Fail("game record cut short: no header");
  // Counts and lengths come from the file, so each is held to its limit before it is used.
  if (count > kRecordMostFields)
    return Fail("game record damaged: " + std::to_string(count) + " header fields");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t keyLength = 0, valueLength = 0;
    std::string_view key, value;
    if (!in.Number(2, keyLength)) return Fail("game record cut short in its header");
    if (keyLength == 0 || keyLength > kRecordLongestKey)
      return Fail("game record damaged: a header key of " + std::to_string(keyLength) + " bytes");
    if (!in.Take(keyLength, key) || !in.Number(4, valueLength))
      return Fail("game record cut short in its header");
    if (valueLength > kRecordLongestValue)
      return Fail("game record damaged: a header value of " + std::to_string(valueLength) + " bytes");
    if (!in.Take(valueLength, value)) return Fail("game record cut short in its header");
    r.fields.emplace_back(std::string(key), std::string(value));
  }
  while (in.Left() > 0) {
    std::uint32_t kind = 0;
    // Cannot fail, since the loop condition guarantees one byte.
    in.Number(1, kind);
    if (kind == static_cast<std::uint32_t>(RecordedKind::End)) {
      if (in.Left() != 0) return Fail("game record damaged: frames after its end mark");
      r.finished = true;
      break;
    }
    if (kind > static_cast<std::uint32_t>(RecordedKind::Marked))
      return Fail("game record damaged: frame " + std::to_string(r.frames.size() + 1) + " of unknown kind " +
                  std::to_string(kind));
    RecordedFrame f;
    f.kind = static_cast<RecordedKind>(kind);
    std::string_view body;
    // The order of these reads is the file layout. For format 1 the tick is skipped and stays 0,
    // which also lets it pass the time check below.
    if (!in.Number(4, f.ms) || (r.hasTicks && !in.Number(4, f.tick)) || !in.Take(kFrameSize, body))
      return Fail("game record cut short: frame " + std::to_string(r.frames.size() + 1) + " is not whole");
    // Equal times are allowed: after a frame at 500 ms another at 500 is accepted, one at 499 is
    // not.
    if (!r.frames.empty() && (f.ms < r.frames.back().ms || f.tick < r.frames.back().tick))
      return Fail("game record damaged: frame " + std::to_string(r.frames.size() + 1) + " goes back in time");
    std::copy(body.begin(), body.end(), reinterpret_cast<char*>(f.bytes.data()));
    r.frames.push_back(f);
  }
  // Only a completed zlib stream must carry the end mark; an open one is returned with finished
  // left false.
  if (streamEnded && !r.finished) return Fail("game record damaged: its frames end without the end mark");
  return r;
}

struct RecordEncoder::Stream {
  z_stream z{};
  bool ready = false;
  bool finished = false;
};

RecordEncoder::RecordEncoder() : stream_(std::make_unique<Stream>()) {
  stream_->ready = deflateInit(&stream_->z, Z_DEFAULT_COMPRESSION) == Z_OK;
}

// deflateEnd frees zlib's memory even if Finish was never called, but may run only after a
// successful deflateInit.
RecordEncoder::~RecordEncoder() {
  if (stream_->ready) deflateEnd(&stream_->z);
}

bool RecordEncoder::Ready() const {
  return stream_->ready && !stream_->finished;
}

// Returns whatever zlib releases now, which may be nothing, because without a flush it holds input
// back to compress it better. It also returns nothing once the stream has finished or if setup
// failed.
std::string RecordEncoder::Deflate(std::string_view bytes, int flush) {
  std::string out;
  if (!Ready()) return out;
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char buf[kChunk];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = kChunk;
    const int rc = deflate(&z, flush);
    out.append(buf, kChunk - z.avail_out);
    // Reported only under Z_FINISH; from here on Ready is false and later calls add no bytes.
    if (rc == Z_STREAM_END) {
      stream_->finished = true;
      break;
    }
    // Done once zlib took all the input and had room to spare for what it owed.
    if (z.avail_in == 0 && z.avail_out != 0) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
  }
  return out;
}

std::string RecordEncoder::Start(const RecordFields& fields) {
  std::string head;
  // The count must match what the loop writes, so both stop at the same limit: of 70 fields, 64
  // are counted and 64 written.
  PutU32(head, static_cast<std::uint32_t>(std::min(fields.size(), kRecordMostFields)));
  std::size_t n = 0;
  for (const auto& [key, value] : fields) {
    if (n++ == kRecordMostFields) break;
    // Keys and values are clipped to the lengths ReadGameRecord accepts, by bytes rather than
    // characters.
    const std::string_view k = std::string_view(key).substr(0, kRecordLongestKey);
    const std::string_view v = std::string_view(value).substr(0, kRecordLongestValue);
    PutU16(head, static_cast<std::uint16_t>(k.size()));
    head += k;
    PutU32(head, static_cast<std::uint32_t>(v.size()));
    head += v;
  }
  // The mark and format stay outside the zlib stream, so the reader can check them before
  // inflating anything.
  std::string out(kRecordMark);
  out.push_back(static_cast<char>(kRecordFormat));
  return out + Deflate(head, Z_NO_FLUSH);
}

// Times and ticks must not go below those of the previous call, or ReadGameRecord refuses the
// record.
std::string RecordEncoder::Add(RecordedKind kind, std::uint32_t ms, std::uint32_t tick,
                               const CommandFrame& frame) {
  std::string rec;
  rec.reserve(kFrameRecordSize);
  rec.push_back(static_cast<char>(kind));
  PutU32(rec, ms);
  PutU32(rec, tick);
  rec.append(reinterpret_cast<const char*>(frame.data()), frame.size());
  return Deflate(rec, Z_NO_FLUSH);
}

std::string RecordEncoder::Flush() {
  // A sync flush pushes out all pending data but leaves the stream open, so more frames can
  // follow.
  return Deflate({}, Z_SYNC_FLUSH);
}

std::string RecordEncoder::Finish() {
  const char end = static_cast<char>(RecordedKind::End);
  // The end mark goes in with Z_FINISH, so it is the last byte inside the stream, as the reader
  // demands.
  return Deflate(std::string_view(&end, 1), Z_FINISH);
}

}  // namespace qimbo::net
