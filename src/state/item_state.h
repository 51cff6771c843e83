#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/item_plugin.h"
#include "platform/timer.h"

namespace qimbo::items {

// The two chest pictures the component hands over, as picture ids the table shows like its own.
inline constexpr int kClosedChestPicture = 2001;
inline constexpr int kOpenedChestPicture = 2002;

// Chest places: three groups of five, one group per other player watching, the first for the player.
inline constexpr int kChestPlaces = 15;
inline constexpr int kChestGroup = 5;

// Where the chest game draws, in design pixels of the table (from GetBaoInfo).
struct ChestLayout {
  int lastChest = 0;  // chest pictures ImgProp(0..lastChest)
  std::array<double, kChestPlaces> x{}, y{};
  double closedW = 60, closedH = 50, openedW = 60, openedH = 50;
  double centreX = 512, centreY = 330;
  std::array<double, 4> arriveX{}, arriveY{};
  double labelX = 512, labelY = 250;
  int interval = 50;  // ms between count-up steps
  int steps = 10;
};

struct ItemState {
  platform::ItemPluginLoader* loader = nullptr;  // finds the component in the game folder (none: no items)
  platform::ItemPlugin* object = nullptr;        // the component as created, in use or not
  platform::ItemPlugin* plugin = nullptr;        // the component while it is in use, or null
  std::int16_t state =
      0;  // 0 not tried yet, -1 disabled, 1 in use (chests open by themselves), 2 the player picks
  bool displayResetDone = false;   // the item display was reset for this hand
  bool scoreReady = false;         // the item results of the hand have arrived (command 46)
  bool endDisplayRunning = false;  // the component shows its own end of the hand; the sheet waits
  bool endDisplayClosing = false;  // the game ended meanwhile: the component goes once the display is over
  bool scoresFetched = false;      // the results were fetched: the chest game brings the sheet
  bool bankHover = false;
  bool startRefusalSaid = false;  // the component declined to start, and standard error was told          //
                                  // the pointer is over the item store's picture

  // The component's results of the hand by table position, for the settlement sheet: lines separated by
  // "|", each ending in its colour, and the coins the items won or cost.
  std::array<std::string, 4> ItemResultText;
  std::array<double, 4> ItemResultAmount{};
  // The chest game's name and prize text ("|"-separated lines) by table position.
  std::array<std::string, 4> ItemResultName;
  std::array<std::string, 4> ItemPrizeText;

  ChestLayout layout;
  platform::PictureBytes closedChest, openedChest;  // encoded pictures for the two chest picture ids
  unsigned pictureRevision = 0;                     // changes whenever the two pictures change

  // The chest game.
  std::array<int, 4> chosenChest{-1, -1, -1, -1};
  bool ownChestOpened = false;
  bool countdownOn = false;
  int countdownPasses = 0;
  int countdownSeconds = 0;

  // TimerProp runs either the item label's time-out or the count-up of the chest game's coins.
  std::shared_ptr<platform::Timer> TimerProp;  // shared: a snapshot of the state keeps the one timer
  int labelTicks = 0, labelTicksWanted = 0;    // the label's time-out
  bool countingUp = false;
  int countStep = 0;
  std::array<double, 4> shownCoins{};
  std::size_t amountWidth = 0;

  std::minstd_rand random{1};

  bool Loaded() const { return plugin != nullptr; }
  bool PlayerPicksChest() const { return state == 2; }
};

}  // namespace qimbo::items
