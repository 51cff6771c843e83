/*
 * Keeps each hand's settlement sheet in one record file, as a section of text keys under its hand
 * number, and puts a stored sheet back on the score board. Saving and loading both go through the
 * board's controls, so a save needs the finished sheet already on them. A save reads every hand,
 * replaces one section and writes the whole file again. Loading only fills the controls; showing
 * the window is left to the caller.
 */
#include "results/hand_record.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "results/boards.h"
#include "results/record_file.h"
#include "state/client.h"
#include "table/sprites.h"

namespace qimbo::results {

namespace {

constexpr int kLists = 8;
// Lists 0-3 are the detail columns, the only ones whose colour is recorded; 4-7 hold the final
// lines.
constexpr int kDetailLists = 4;
constexpr int kAvatars = 20;

void Warn(const std::string& line) {
  std::fprintf(stderr, "qimbo: %s\n", line.c_str());
}

// The hands in the record file: none when there is no file. What is damaged in it is reported and passed
// over; the rest is read, and a save keeps it.
RecordHands ReadHands(Client& c) {
  const std::optional<std::string> bytes = c.platform.files.Read(kRecordFileName);
  if (!bytes) return {};
  RecordRead read = ReadRecordFile(*bytes);
  if (!read.problem.empty()) {
    Warn(std::string("the game record ") + kRecordFileName + " is damaged (" + read.problem +
         "); the rest of it is read");
  }
  return std::move(read.hands);
}

// A number written by the writer; none for an empty or odd text.
std::optional<long> Number(const std::string& text) {
  // The whole text must be a number: "12" gives 12, "12a" gives none. An overlong number comes
  // back from strtol as the limit of long, so callers check the range themselves.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return n;
}

std::string Value(const RecordSection& keys, const std::string& key) {
  const auto it = keys.find(key);
  return it == keys.end() ? std::string() : it->second;
}

}  // namespace

void SaveHandRecord(Client& c, int hand) {
  if (hand < 1) return;
  CreateScoreBoard(c.scene);
  RecordHands hands = ReadHands(c);
  RecordSection& keys = hands[hand];
  // A hand saved twice starts from an empty section; otherwise lines of a longer earlier sheet
  // would stay behind the new ones.
  keys.clear();
  for (int i = 0; i < 4; ++i) {
    const auto pi = static_cast<std::size_t>(i);
    keys[NameKey(i)] = RecordValue(c.game.heroNames[pi]);
    keys[AvatarKey(i)] = std::to_string(c.game.avatarOf[pi]);
  }
  for (int k = 0; k < kLists; ++k) {
    std::vector<std::string> lines = c.scene.At("State", k, kScoreBoard).lines;
    // Cutting the list before its count is written keeps that count within the limit
    // LoadHandRecord accepts.
    if (lines.size() > static_cast<std::size_t>(kRecordMostLines)) lines.resize(kRecordMostLines);
    keys[CountKey(k)] = std::to_string(lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j)
      keys[LineKey(k, static_cast<int>(j))] = RecordValue(lines[j]);
  }
  for (int i = 0; i < kDetailLists; ++i) {
    keys[ColorKey(i)] = std::to_string(c.scene.At("State", i, kScoreBoard).color & 0xFFFFFF);
  }
  if (!platform::ReplaceFile(c.platform.files, kRecordFileName, WriteRecordFile(hands))) {
    Warn("the record of hand " + std::to_string(hand) +
         " could not be saved; the hands saved before it are kept");
  }
}

void LoadHandRecord(Client& c, int hand) {
  if (hand == 0) return;
  CreateScoreBoard(c.scene);
  const RecordHands hands = ReadHands(c);
  const auto found = hands.find(hand);
  if (found == hands.end()) return;
  const RecordSection& keys = found->second;
  scene::Scene& s = c.scene;

  for (int i = 0; i < 4; ++i) {
    s.SetText(s.At("ID", i, kScoreBoard), Value(keys, NameKey(i)));
    // An avatar number past the twenty pictures leaves the picture as it was.
    const std::optional<long> avatar = Number(Value(keys, AvatarKey(i)));
    if (avatar && *avatar >= 0 && *avatar < kAvatars) {
      table::LoadGifPicture(c, c.pictures.AvatarPictures[static_cast<std::size_t>(*avatar)],
                            s.At("Tou", i, kScoreBoard));
    }
  }
  // The lists are filled in order, so a bad count at list 5 leaves lists 0-4 with the loaded hand,
  // lists 5-7 as they were, and no colours applied.
  for (int k = 0; k < kLists; ++k) {
    const std::optional<long> count = Number(Value(keys, CountKey(k)));
    // A list without its count ends the loading: what follows it is not trusted.
    if (!count || *count < 0 || *count > kRecordMostLines) return;
    scene::Control& list = s.At("State", k, kScoreBoard);
    s.ResizeLines(list, static_cast<std::size_t>(*count));
    for (int j = 0; j < *count; ++j) {
      const std::string line = Value(keys, LineKey(k, j));
      // An empty stored line and a missing line key both become a single blank, so the list keeps
      // its recorded number of lines.
      s.SetLine(list, static_cast<std::size_t>(j), line.empty() ? " " : line);
    }
  }
  for (int i = 0; i < kDetailLists; ++i) {
    // Without a readable colour the column keeps the one it has.
    if (const std::optional<long> colour = Number(Value(keys, ColorKey(i)))) {
      s.SetColor(s.At("State", i, kScoreBoard), static_cast<std::uint32_t>(*colour) & 0xFFFFFF);
    }
  }
}

void DeleteHandRecords(Client& c) {
  c.platform.files.Remove(kRecordFileName);
}

}  // namespace qimbo::results
