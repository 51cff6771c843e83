#pragma once

#include <string_view>

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
class Scene;
}

namespace qimbo::results {

inline constexpr std::string_view kScoreBoard = "Score";
inline constexpr std::string_view kHeroBoard = "Hero";

// The two boards of the hand results, both windows of their own, hidden until the player or a settlement
// opens them. Their controls are placed in twips like every pop-up window (15 to a pixel; the boards are not
// scaled with the table).
//
// The score board "战绩板": one column per table position, the detail lists State(0..3), the final lines
// State(4..7), avatars Tou(0..3), names ID(0..3) and the title-bar pictures Image1(0..1).
void CreateScoreBoard(scene::Scene& s);
// The hero board "英雄榜": the hand numbers Num, one result list Grade(p) per position with its total
// sumScore(p) below it and the name ID(p) and avatar Tou(p) above it, the close pictures Image1(0..1) and the
// hint at the bottom.
void CreateHeroBoard(scene::Scene& s);

// Places a board's window centred over the table picture and shows it in front.
void ShowBoardCentred(Client& c, std::string_view board);
void HideBoard(Client& c, std::string_view board);

}  // namespace qimbo::results
