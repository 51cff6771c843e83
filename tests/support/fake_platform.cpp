/*
 * Backs the fakes whose answers need more than a line: searches over recorded traffic, an
 * in-memory disk and scripted score replies. Files live in one map from full name to bytes, which
 * writers fill directly, so unfinished files are visible too. Each writer refers back to its
 * FakeFiles and must not outlive it; all writers draw on the same writeLimit.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <limits>

namespace qimbo::testing {

std::vector<std::vector<std::uint8_t>> FakeSocket::SentWithCommand(int command) const {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& block : sent) {
    if (block.size() > 3 && block[3] == command) out.push_back(block);
  }
  return out;
}

int FakeHallLink::Count(std::uint32_t message, std::uint32_t wParam) const {
  return static_cast<int>(std::count_if(posted.begin(), posted.end(), [&](const HallMessage& m) {
    return m.message == message && m.wParam == wParam;
  }));
}

int FakeSound::CountEffect(const std::string& suffix) const {
  return static_cast<int>(std::count_if(effects.begin(), effects.end(), [&](const auto& e) {
    // The length test must come first: for a shorter name the subtraction would wrap and compare
    // would throw.
    return e.first.size() >= suffix.size() &&
           e.first.compare(e.first.size() - suffix.size(), suffix.size(), suffix) == 0;
  }));
}

}  // namespace qimbo::testing

namespace qimbo::testing {

namespace {

class FakeWriter : public platform::FileWriter {
 public:
  FakeWriter(FakeFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
  bool Write(std::string_view bytes) override {
    std::string& file = files_.files[name_];
    if (files_.writeLimit < 0) {
      file.append(bytes);
      return true;
    }
    // A full disk takes what room is left and refuses the rest.
    const auto room = static_cast<std::size_t>(files_.writeLimit);
    // With writeLimit 10, two writes of 6 bytes store 6 and then 4; the second returns false and
    // leaves the limit at 0.
    const std::size_t taken = std::min(room, bytes.size());
    file.append(bytes.substr(0, taken));
    files_.writeLimit -= static_cast<long long>(taken);
    return taken == bytes.size();
  }
  bool Sync() override { return !files_.syncFails; }
  bool Close() override { return true; }

 private:
  FakeFiles& files_;
  std::string name_;
};

}  // namespace

std::optional<std::string> FakeFiles::Read(std::string_view name) {
  const auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<platform::FileWriter> FakeFiles::Create(std::string_view name) {
  // An existing file is emptied here, before any write.
  files[std::string(name)].clear();
  return std::make_unique<FakeWriter>(*this, std::string(name));
}

bool FakeFiles::Rename(std::string_view from, std::string_view to) {
  const auto it = files.find(from);
  if (renameFails || it == files.end()) return false;
  // The bytes are moved out first because erase invalidates the iterator; an existing target is
  // overwritten.
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[std::string(to)] = std::move(bytes);
  return true;
}

bool FakeFiles::Remove(std::string_view name) {
  const auto it = files.find(name);
  if (it != files.end()) files.erase(it);
  // Removing an absent file also succeeds.
  return true;
}

std::vector<std::string> FakeFiles::List(std::string_view folder) {
  const std::string prefix = std::string(folder) + "/";
  std::vector<std::string> names;
  // Only direct children count: for folder "a", "a/b" gives "b" while "a/b/c" is skipped.
  for (const auto& [name, bytes] : files)
    if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
      names.push_back(name.substr(prefix.size()));
  return names;
}

int FakeItemPlugin::GetScoreInfo(platform::ItemScoreInfo& out) {
  // Answers {0, 1} give 0, 1, 1 and so on; scoreAnswers must not be empty, or size() - 1 wraps.
  const std::size_t turn = std::min(static_cast<std::size_t>(scoreAsks), scoreAnswers.size() - 1);
  ++scoreAsks;
  const int answer = scoreAnswers[turn];
  if (answer == 1) out = scoreInfo;
  return answer;
}

}  // namespace qimbo::testing
