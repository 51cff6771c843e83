// Arbitrary bytes as a game record: the reader must never read out of bounds nor inflate without bound, and a
// file it reads as whole must write back to a record that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/game_record.h"

using namespace qimbo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const net::GameRecord read =
      net::ReadGameRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.problem.empty()) {
    if (!read.frames.empty() || !read.fields.empty() || read.problem.find('\n') != std::string::npos)
      std::abort();
    return 0;
  }
  net::RecordEncoder enc;
  std::string again = enc.Start(read.fields);
  for (const net::RecordedFrame& f : read.frames) again += enc.Add(f.kind, f.ms, f.tick, f.bytes);
  again += read.finished ? enc.Finish() : enc.Flush();
  const net::GameRecord back = net::ReadGameRecord(again);
  if (!back.problem.empty() || back.fields != read.fields || back.finished != read.finished ||
      back.frames.size() != read.frames.size())
    std::abort();
  for (std::size_t i = 0; i < read.frames.size(); ++i) {
    if (back.frames[i].kind != read.frames[i].kind || back.frames[i].ms != read.frames[i].ms ||
        back.frames[i].tick != read.frames[i].tick || back.frames[i].bytes != read.frames[i].bytes)
      std::abort();
  }
  return 0;
}
