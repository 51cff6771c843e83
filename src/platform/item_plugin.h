#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qimbo::platform {

// An encoded picture (PNG or GIF bytes) handed over by the item component.
using PictureBytes = std::vector<std::uint8_t>;

// Everything the chest game needs to draw its chests (GetBaoInfo).
struct ChestInfo {
  std::vector<std::int32_t> chestX, chestY, chestW,
      chestH;                           // the first array's size - 1 = extra chest images
  std::vector<std::int16_t> animation;  // [0] interval ms, [1] steps
  PictureBytes closedChest;
  std::vector<std::int32_t> closedPlace;
  PictureBytes openedChest;
  std::vector<std::int32_t> openedPlace;
};

// One pending request of the item component (GetSendBuff); kinds 0-5.
struct ItemRequest {
  PictureBytes picture;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::int32_t kind = 0;
  std::vector<std::int32_t> first, second;
};

// Item results of a hand, per table position (GetScoreInfo).
struct ItemScoreInfo {
  std::vector<std::string> lines;  // "|"-separated result lines
  std::vector<double> coins;
  std::vector<std::string> prizes;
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

}  // namespace qimbo::platform
