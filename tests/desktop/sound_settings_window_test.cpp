// The sound settings window: a small window of its own above the table's bottom right corner, whose
// switches answer the pointer.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "desktop_fixture.h"
#include "shell/input.h"
#include "sound/sound_settings.h"

namespace qimbo::desktop::testing {
namespace {

class SoundSettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<TableWindow>();
    w_->Start();
  }

  // A left press on a point of a pop-up, as the pointer makes it.
  static void Press(PopupWindow& window, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), window.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
  }
  // The middle of a control of the window, in the window's pixels.
  QPoint Middle(std::string_view name, int index) {
    const scene::Control& c = w_->client.scene.At(name, index, sound::kSoundSettings);
    return PixelRect(c, 15.0).center();
  }

  std::unique_ptr<TableWindow> w_;
};

TEST_F(SoundSettingsWindowTest, OpensOverTheTablesCornerAndItsSwitchesAnswerThePointer) {
  Client& c = w_->client;
  shell::OnControlClick(c, "AnNiu", 3);
  w_->Sync();
  w_->events.Ran();
  PopupWindow* window = w_->form.Popup(std::string(sound::kSoundSettings));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(window->size(), QSize(250, 244));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(screen.contains(window->geometry()));
  // Inside the table, near its bottom right corner.
  const QRect table(w_->form.Table().mapToGlobal(QPoint(0, 0)), w_->form.Table().size());
  EXPECT_TRUE(table.contains(window->geometry())) << "over the table";
  EXPECT_GT(window->geometry().center().x(), table.center().x());
  EXPECT_GT(window->geometry().center().y(), table.center().y());

  // The background switch goes off under the pointer, and the whole window's look is kept for the record.
  Press(*window, Middle("Command2", sound::kBackgroundRow));
  w_->Sync();
  EXPECT_FALSE(c.sound.backgroundOn);
  EXPECT_EQ(c.scene.At("Command2", 0, sound::kSoundSettings).picture, 134);
  EXPECT_TRUE(c.sound.rowChanged[0]);
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(window->grab().toImage().save(QStringLiteral(QIMBO_SCREENSHOT_DIR "/sound-settings.png")));

  // Cancel under the pointer puts the music back and closes the window.
  Press(*window, Middle("Command1", 1));
  w_->Sync();
  EXPECT_TRUE(c.sound.backgroundOn);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace qimbo::desktop::testing
