// Code page 936 text from frames and files, and the frame payload decoders.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "net/command_frame.h"
#include "text/gbk.h"

using namespace qimbo;

// The results are dropped, so an input fails only by crashing or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string utf8 = text::GbkToUtf8(bytes);
  text::Utf8ToGbk(utf8);
  // Raw input need not be valid UTF-8, so the encoder also meets malformed text here.
  text::Utf8ToGbk(std::string(reinterpret_cast<const char*>(data), size));
  text::CharCount(utf8);
  net::DecodeGbkText(bytes);
  net::DecodeByteText(bytes);
  net::CommandFrame frame{};
  // Short input leaves zeros behind it; long input is cut at the frame's end.
  for (std::size_t i = 0; i < size && i < frame.size(); ++i) frame[i] = data[i];
  net::DecodeChatText(frame);
  net::DecodeHeader(frame);
  net::EncodeChatText(utf8, frame);
  return 0;
}
