#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
class Scene;
}

namespace qimbo::items {

// The item controls of the table window as designed: the first chest picture ImgProp(0), the item label
// LbProp. More chest pictures come when the component is loaded.
void CreateItemControls(scene::Scene& s);
// Their places as designed, hidden, until the component places them.
void PlaceItemControls(Client& c);

// The own profile arrived (command 20): the component of the game folder is created and started, once. A
// frame that forbids items, or a launch without them, disables items for the run instead.
void OnOwnProfileItems(Client& c, bool itemsForbidden);
void LoadItemPlugin(Client& c);

// At the start of each hand, once: chests and the item label go, the component is told a hand starts.
void ResetItemDisplay(Client& c);

// The component's game ends: 0 the table goes on without it, 1 the program ends. It is not used afterwards.
void EndItemGame(Client& c, int code);
// The game has ended while the table stays: the component's end-of-hand display, when it runs, is left to
// finish and the component is shut down (code 0) with the sheet that ends it; otherwise it is shut down now.
void EndItemGameAfterDisplay(Client& c);

// Each heartbeat while the item component is in use: carry out its pending requests and count the chest
// game's seconds down.
void ItemPoll(Client& c);

// The fourth scoring detail of a hand while the component is in use: its own end-of-hand display starts with
// its result lists empty, and the settlement sheet waits for it.
void BeginItemEndOfHand(Client& c);

// Each heartbeat while a settlement is due: once the component has given its results, the chest game starts
// (the player picks chests) or the sheet comes (chests open by themselves); at once when the component has
// none to give or is no longer in use. A component that is not ready yet is asked again on the next
// heartbeat.
void SettlementPoll(Client& c);

// The chest game of the hand's end: the player's five chests, or the chests of the other players with a
// prize.
void StartChestGame(Client& c);
// Opens the player's chest `index`, or with -1 the chests the other players were given, and counts the coins
// up.
void OpenChest(Client& c, int index);
// TimerProp: the item label's time-out, or one step of the coins' count-up.
void TimerPropTick(Client& c);

// Pointer and clicks on the item controls of the table.
void OnChestClick(Client& c, int index);
void OnBankClick(Client& c);
void OnBankHover(Client& c);
// The pointer is on the table or the location picture again: the item store's picture goes back.
void OnBankLeft(Client& c);
// A client window opens or closes over the table: the item store closes its own.
void NotifyBankState(Client& c, int state);

// The encoded picture the component gave for a chest picture id, or null.
const std::vector<std::uint8_t>* ItemPicture(const Client& c, int id);

}  // namespace qimbo::items
