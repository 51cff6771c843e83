// Arbitrary bytes as the game record file: reading it, and bringing a hand's sheet back from it onto the
// score board, must never read or write out of bounds, nor take memory without bound from a count. A file
// that reads as whole must write back to a file that reads the same.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "results/hand_record.h"
#include "results/record_file.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"

using namespace qimbo;

namespace {

struct Table {
  testing::FakePlatform fake;
  Client client{fake.services, "/game"};
  Table() { shell::Startup(client, "alice$key$127.0.0.1$9000$Room 1$"); }
};

// The reader's complaint about a damaged file goes to standard error; thousands of them would bury the
// fuzzer's own report.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Table* table = new Table;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Whatever the file held, what the client read of it writes a whole record that reads back to exactly
  // what it wrote.
  const results::RecordRead read = results::ReadRecordFile(bytes);
  const std::string written = results::WriteRecordFile(read.hands);
  const results::RecordRead again = results::ReadRecordFile(written);
  if (!again.problem.empty() || results::WriteRecordFile(again.hands) != written) std::abort();

  table->fake.files.files[results::kRecordFileName] = bytes;
  QuietStderr quiet;
  for (int hand = 0; hand <= 3; ++hand) results::LoadHandRecord(table->client, hand);
  results::SaveHandRecord(table->client, 2);
  return 0;
}
