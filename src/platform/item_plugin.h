#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qimbo::platform {

// An encoded picture (PNG or GIF bytes) handed over by the item component.
using PictureBytes = std::vector<std::uint8_t>;

// Everything the chest game needs to draw its chests (GetBaoInfo). All positions are design pixels of the
// table.
struct ChestInfo {
  std::vector<std::int32_t> placeX;     // x of the chest places; its last index = the extra chest pictures
  std::vector<std::int32_t> placeY;     // y of the chest places
  std::vector<std::int32_t> arrival;    // where an opened chest goes: x of positions 0-3, then their y
  std::vector<std::int32_t> anchors;    // the point where chests open (x, y), then the result label's (x, y)
  std::vector<std::int16_t> animation;  // [0] the count-up's interval in ms, [1] its number of steps
  PictureBytes closedChest;
  std::vector<std::int32_t> closedSize;  // width, height
  PictureBytes openedChest;
  std::vector<std::int32_t> openedSize;  // width, height
};

// One pending request of the item component (GetSendBuff); kinds 0-5.
struct ItemRequest {
  PictureBytes picture;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::int32_t kind = 0;
  std::vector<std::int32_t> rect;   // kind 1: width, height, left, top
  std::vector<std::int32_t> style;  // kind 1: interval ms, ticks, font size, colour, alignment
};

// Item results of a hand, per table position (GetScoreInfo).
struct ItemScoreInfo {
  std::vector<std::string> lines;   // the score board's result text: pieces separated by "|"
  std::vector<double> coins;        // coins won by the items
  std::vector<std::string> names;   // the name shown with the coins
  std::vector<std::string> prizes;  // prize texts, lines separated by "|"
};

// The player a seat shows, as told to the item component (SetUserinfo).
struct ItemUser {
  std::string nickname, accountName;
  std::uint8_t seat = 0;
  int position = 0;
  bool hasCredit = false;
  int sex = 0;
  std::string title, avatarCode;
};

// The item component: items, the bank and the treasure chests. The client calls it; it never calls the client
// except through the requests it queues.
class ItemPlugin {
 public:
  virtual ~ItemPlugin() = default;
  virtual bool Initdll(const std::string& playerName, const std::string& loginKey, int sizeMode,
                       int itemGameId) = 0;
  virtual bool GetBaoInfo(ChestInfo& out) = 0;
  virtual int CheckSendBuff() = 0;
  virtual void GetSendBuff(ItemRequest& out) = 0;
  virtual void Rec_MSG(std::array<std::uint8_t, 272>& frame) = 0;
  virtual int GetScoreInfo(ItemScoreInfo& out) = 0;
  virtual void ShowGif(int which, bool visible) = 0;
  virtual void InitShowNext(bool handStarting) = 0;
  virtual void InitShowEnd() = 0;
  virtual bool SetUserinfo(const ItemUser& user) = 0;
  virtual void ClearUser(int position) = 0;
  virtual void rec_state(int kind, bool state, std::optional<int> position) = 0;
  virtual void Ainit(const std::string& tableFile) = 0;
  virtual void setbankstate(int state) = 0;
  virtual void SetKeyDown(int key) = 0;
  virtual void FixBuffPos() = 0;
  virtual void UpdataMyProp(bool flag) = 0;
  virtual void InitExit(int how) = 0;
};

// What the component is started with (Initdll).
struct ItemInit {
  std::string playerName, loginKey;
  int sizeMode = 1;  // 1 on the full-size table, 2 on the small one
  int itemGameId = 0;
};

// Finds and creates the item component of the game folder. At most one component exists at a time.
class ItemPluginLoader {
 public:
  virtual ~ItemPluginLoader() = default;
  // The component, created now or earlier; null when there is none that can be used (said once on standard
  // error). `init` is what the component will be started with, for a loader that tries the start first.
  virtual ItemPlugin* Create(const ItemInit& init) = 0;
  // The component declined to start: it is released, and a later Create makes a new one.
  virtual void Release() = 0;
};

}  // namespace qimbo::platform
