/*
 * Fills the hero board hand by hand and switches between it and the score board, so that opening
 * either one by its button hides the other. Num and the four Grade lists grow by one line
 * together, which lets a line index stand for the same hand in all five. The score board is filled
 * from the record file first and shown afterwards.
 */
#include "results/hero_board.h"

#include "model/tiles.h"
#include "results/boards.h"
#include "results/hand_record.h"
#include "state/client.h"
#include "table/player_panels.h"
#include "table/sprites.h"

namespace qimbo::results {

namespace {

constexpr int kRecordButton = 5;
constexpr int kHistoryButton = 6;

// Creating the board first means the lookup works even before anyone has opened it; once the board
// exists the creation returns at once.
scene::Control& HeroControl(Client& c, std::string_view name, int index = -1) {
  CreateHeroBoard(c.scene);
  return c.scene.At(name, index, kHeroBoard);
}

bool Visible(Client& c, std::string_view board) {
  const scene::Control* window = c.scene.Find(board, -1, board);
  return window != nullptr && window->visible;
}

void TellItemsOfBoard(Client& c) {
  if (c.items.Loaded()) c.items.plugin->setbankstate(2);
}

}  // namespace

// Rows must arrive in order from hand 1, because a double click turns the line index straight into
// a hand number.
void AddHeroRow(Client& c, const HeroRow& row) {
  scene::Scene& s = c.scene;
  s.AddLine(HeroControl(c, "Num"), model::PadRight(std::to_string(row.hand), 12));
  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    s.AddLine(HeroControl(c, "Grade", p),
              model::PadRight(table::FormatNumber(row.change[pi]), 9) + row.word[pi]);
    // The total replaces the old text rather than adding to it, so the row has to carry the
    // running sum.
    s.SetText(HeroControl(c, "sumScore", p), table::FormatNumber(row.gameTotal[pi]) + row.word[pi]);
  }
}

void ShowHeroSeat(Client& c, int position, const std::string& name, int avatarPicture) {
  if (position < 0 || position > 3) return;
  c.scene.SetText(HeroControl(c, "ID", position), name);
  table::LoadGifPicture(c, avatarPicture, HeroControl(c, "Tou", position));
}

void ToggleScoreBoard(Client& c) {
  if (c.view.ButtonLocked[kRecordButton] != 0) return;
  CreateScoreBoard(c.scene);
  if (Visible(c, kScoreBoard)) {
    HideBoard(c, kScoreBoard);
  } else {
    // With hand 5 in progress this loads hand 4; after it has finished, hand 5. During hand 1 it
    // asks for hand 0, which loads nothing, and the board opens with what it already holds.
    HideBoard(c, kHeroBoard);
    // While a hand is played its sheet does not exist yet: the board shows the hand before it.
    LoadHandRecord(c, c.game.HandNumber - (c.game.HandInProgress ? 1 : 0));
    ShowLoadedSheet(c);
  }
  // Sent after closing as well as after opening, but not when the button is locked.
  TellItemsOfBoard(c);
}

void ToggleHeroBoard(Client& c) {
  if (c.view.ButtonLocked[kHistoryButton] != 0) return;
  CreateHeroBoard(c.scene);
  if (Visible(c, kHeroBoard)) {
    HideBoard(c, kHeroBoard);
  } else {
    HideBoard(c, kScoreBoard);
    for (int p = 0; p < 4; ++p) {
      scene::Control& grade = HeroControl(c, "Grade", p);
      c.scene.ScrollToLine(grade, static_cast<int>(grade.lines.size()) - 1);
    }
    ShowBoardCentred(c, kHeroBoard);
  }
  TellItemsOfBoard(c);
}

void OnHeroListClick(Client& c, int line) {
  // Num's length stands for all five lists, since AddHeroRow extends them together.
  if (line < 0 || line >= static_cast<int>(HeroControl(c, "Num").lines.size())) return;
  c.scene.SelectLine(HeroControl(c, "Num"), line);
  for (int p = 0; p < 4; ++p) c.scene.SelectLine(HeroControl(c, "Grade", p), line);
}

void OnHeroListDoubleClick(Client& c, int line) {
  if (line < 0 || line >= static_cast<int>(HeroControl(c, "Num").lines.size())) return;
  OnHeroListClick(c, line);
  LoadHandRecord(c, line + 1);
  ShowLoadedSheet(c);
}

void ShowLoadedSheet(Client& c) {
  CreateScoreBoard(c.scene);
  ShowBoardCentred(c, kScoreBoard);
}

void ClearBoards(Client& c) {
  scene::Scene& s = c.scene;
  // Emptying all five lists together keeps their line indexes matched when the next table starts
  // again at hand 1.
  s.ClearLines(HeroControl(c, "Num"));
  for (int p = 0; p < 4; ++p) {
    s.ClearLines(HeroControl(c, "Grade", p));
    s.SetText(HeroControl(c, "sumScore", p), "");
    s.SetText(HeroControl(c, "ID", p), "");
    s.SetPicture(HeroControl(c, "Tou", p), -1);
  }
  CreateScoreBoard(s);
  for (int k = 0; k < 8; ++k) s.ClearLines(s.At("State", k, kScoreBoard));
  HideBoard(c, kHeroBoard);
  HideBoard(c, kScoreBoard);
  DeleteHandRecords(c);
}

}  // namespace qimbo::results
