// Qt's keys as the game's key handlers number them.
#include "desktop/key_codes.h"

#include <gtest/gtest.h>

#include <Qt>

namespace qimbo::desktop {
namespace {

// Runs a table of Qt keys through GameKeyCode and compares each result with the game's number,
// where 0 marks a key it ignores.
TEST(GameKeyCodeTest, KeysTheGameKnowsAndOnesItIgnores) {
  struct Case {
    int qtKey;
    int game;
  };
  // Return and Enter are separate Qt keys that share 13; F13 checks that the function keys end at
  // F12.
  const Case cases[] = {
      {Qt::Key_F1, 112},    {Qt::Key_F6, 117},   {Qt::Key_F12, 123},  {Qt::Key_Escape, 27},
      {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Space, 32}, {Qt::Key_A, 65},
      {Qt::Key_Z, 90},      {Qt::Key_0, 48},     {Qt::Key_Left, 37},  {Qt::Key_Down, 40},
      {Qt::Key_F13, 0},     {Qt::Key_Shift, 0},  {Qt::Key_Exclam, 0}, {Qt::Key_unknown, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GameKeyCode(c.qtKey), c.game) << std::hex << c.qtKey;
}

}  // namespace
}  // namespace qimbo::desktop
