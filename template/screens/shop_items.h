// What the two shops (the customize screen and the truck screen) share: the order of a
// grid, the placeholder count, the item lookup that never throws, the parts of an id, and
// the purchase itself.
//
// Index
//   ShopSort            owned first; then Coins, Gems, Unlock; then price; then table order
//   CustomizeFillers    placeholders that complete rows of three and make at least nine cells
//   TruckFillers        placeholders up to four cells
//   ShopFindItem        an item record by id; null and a log line when the table lacks it
//   IdParts, IdCategory the "."-separated parts of an id; its first part
//   CanAfford           whether the balance covers the price; tells the player when coins lack
//   TakePrice           takes the price from coins or gems
//   VideoUnlockable     a reward-locked item a rewarded video may unlock
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "template/data/records.h"

namespace Tessary::HyperCasual::Template {

// Sorts the list in place, stably, by a total order: owned items (count above 0) first,
// by price; then the rest by type (Coins, then Gems, then Unlock) and price. Equal keys
// keep the list's order, which is the table's.
void ShopSort(std::vector<ItemData>& items);

// Placeholders after n items on the customize grid: rows of three complete, nine cells at
// least (4 → 5, 10 → 2, 9 → 0).
int CustomizeFillers(int n);
// Placeholders after n items on the truck strip: up to four cells (2 → 2, 5 → 0).
int TruckFillers(int n);

// The first item of the table with exactly this id. A stale id (a cell left from an older
// table, a damaged store) is not an error worth a crash in a button handler: it logs
// "Item <id> was not found" and answers null.
const ItemData* ShopFindItem(std::string_view id);

// "truck.skin.blue" → {"truck", "skin", "blue"}; "" → {""}.
std::vector<std::string> IdParts(std::string_view id);
// The text before the first "." ("customize.hands.paws" → "customize"); empty without one.
std::string IdCategory(std::string_view id);

// Whether the player can pay for the item. Coins short: the notice "EARN MORE MONEY TO
// BUY" when notify is set. Gems short: nothing is said. Unlock (or a damaged type): never
// for sale; logged.
bool CanAfford(const ItemData& item, bool notify);
// Takes the price from the item's currency (after CanAfford said yes).
void TakePrice(const ItemData& item);

// A reward-locked item that a video may unlock: type Unlock with price −1, or an id listed
// in "SkippedRewards".
bool VideoUnlockable(const ItemData& item);

} // namespace Tessary::HyperCasual::Template
