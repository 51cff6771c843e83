// The table's function keys while an advertisement panel has the keyboard: the web engine's widgets inside
// the panel's view would take every key, and a page can keep any of them. Here the view is a plain widget
// with a widget inside it that has the keyboard, as the engine's own has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <vector>

#include "desktop/web_panel.h"

namespace qimbo::desktop::testing {
namespace {

// A widget that notes the keys pressed on it and keeps them.
class KeyNotes : public QWidget {
 public:
  explicit KeyNotes(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    keys.push_back(event->key());
    event->accept();
  }
};

struct KeyCase {
  const char* name;
  int key;
  bool table;  // the table gets it (and the page does not); else the page does
};

void PrintTo(const KeyCase& k, std::ostream* os) {
  *os << k.name;
}

class TableKeysFirstTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TableKeysFirstTest, TheTablesFunctionKeysNeverReachThePage) {
  KeyNotes table;
  auto* view = new QWidget(&table);
  SendTableKeysFirst(view, &table);
  // Made after the keys were taken care of, as the engine makes its widget when the page comes.
  auto* page = new KeyNotes(view);
  const KeyCase& k = GetParam();
  QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
  QApplication::sendEvent(page, &press);
  QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier);
  QApplication::sendEvent(page, &release);
  EXPECT_EQ(table.keys, k.table ? std::vector<int>{k.key} : std::vector<int>{});
  EXPECT_EQ(page->keys, k.table ? std::vector<int>{} : std::vector<int>{k.key});
}

INSTANTIATE_TEST_SUITE_P(Keys, TableKeysFirstTest,
                         ::testing::Values(KeyCase{"F1", Qt::Key_F1, true}, KeyCase{"F2", Qt::Key_F2, true},
                                           KeyCase{"F6", Qt::Key_F6, true}, KeyCase{"F7", Qt::Key_F7, false},
                                           KeyCase{"Escape", Qt::Key_Escape, false},
                                           KeyCase{"Letter", Qt::Key_A, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A function key pressed on another control of the table (here a list beside the view) is that control's.
TEST(TableKeysFirst, KeysOutsideTheViewAreLeftAlone) {
  KeyNotes table;
  SendTableKeysFirst(new QWidget(&table), &table);
  auto* list = new KeyNotes(&table);
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(list, &f2);
  EXPECT_EQ(list->keys, std::vector<int>{Qt::Key_F2});
  EXPECT_TRUE(table.keys.empty());
}

}  // namespace
}  // namespace qimbo::desktop::testing
