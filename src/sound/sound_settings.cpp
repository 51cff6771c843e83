#include "sound/sound_settings.h"

#include <array>
#include <optional>

#include "platform/files.h"
#include "sound/ini_file.h"
#include "sound/sound.h"
#include "state/client.h"
#include "text/gbk.h"

namespace qimbo::sound {

using scene::ControlKind;

namespace {

constexpr double kTwips = 15;
constexpr int kSoundButton = 3;
constexpr int kRows = 4;

// Design pixels of the window; the rows' labels on the left, their switches 20 pixels right of them.
constexpr double kWidth = 250, kHeight = 244;
constexpr double kLabelLeft = 24, kLabelWidth = 110, kLabelHeight = 36, kFirstRowTop = 44, kRowStep = 40;
constexpr double kSwitchWidth = 65, kSwitchHeight = 30;
constexpr double kButtonTop = 200, kButtonWidth = 70, kButtonHeight = 29;

// The dialog pictures: confirm, cancel, the switch's off and on, and the Mandarin voice.
constexpr int kConfirmPicture = 130, kCancelPicture = 132, kOffPicture = 134, kOnPicture = 135;
constexpr int kMandarinPicture = 136;

constexpr std::array<const char*, kRows> kRowLabels = {"背景音乐", "按键音效", "全部声音", "语音类型"};

scene::Control& At(Client& c, std::string_view name, int index) {
  return c.scene.At(name, index, kSoundSettings);
}

bool* RowFlag(Client& c, int row) {
  switch (row) {
    case kBackgroundRow:
      return &c.sound.backgroundOn;
    case kSpareRow:
      return &c.sound.secondSetting;
    case kAllSoundRow:
      return &c.sound.SoundOn;
    default:
      return nullptr;
  }
}

// The switch of a row shows its flag; the language row shows the Mandarin voice whatever happens.
void ShowSwitch(Client& c, int row) {
  const bool* flag = RowFlag(c, row);
  const int picture = flag == nullptr ? kMandarinPicture : (*flag ? kOnPicture : kOffPicture);
  c.scene.SetPicture(At(c, "Command2", row), picture);
}

// Flips one row and does what it stands for at once.
void SwitchRow(Client& c, int row, bool tellItems) {
  SoundState& s = c.sound;
  switch (row) {
    case kBackgroundRow:
      s.backgroundOn = !s.backgroundOn;
      if (!s.SoundOn) break;  // with all sound off the music waits until sound comes back
      if (s.backgroundOn) {
        PlayBackgroundMusic(c);
      } else {
        StopEffect(c);
      }
      break;
    case kSpareRow:
      s.secondSetting = !s.secondSetting;
      break;
    case kAllSoundRow:
      // Without a sound output sound stays off: the switch cannot bring back what never opened.
      s.SoundOn = !s.SoundOn && s.outputOpen;
      // Nothing may go on sounding once all sound is off, the looped music least of all; it comes back with
      // sound when the player wants it.
      if (!s.SoundOn) {
        c.platform.sound.StopAll();
      } else if (s.backgroundOn) {
        PlayBackgroundMusic(c);
      }
      if (tellItems && c.items.Loaded()) c.items.plugin->rec_state(1, s.SoundOn, std::nullopt);
      break;
    default:
      break;
  }
  ShowSwitch(c, row);
}

scene::Control& Place(Client& c, std::string_view name, int index, ControlKind kind, double x, double y,
                      double w, double h) {
  scene::Control& control = c.scene.Add(name, index, kind, kSoundSettings, kSoundSettings);
  c.scene.Move(control, x * kTwips, y * kTwips, w * kTwips, h * kTwips);
  c.scene.SetVisible(control, true);
  return control;
}

}  // namespace

void CreateSoundSettings(Client& c) {
  scene::Scene& s = c.scene;
  if (s.Find(kSoundSettings, -1, kSoundSettings) != nullptr) return;
  scene::Control& window = s.Add(kSoundSettings, -1, ControlKind::Window, "", kSoundSettings);
  s.Move(window, 0, 0, kWidth * kTwips, kHeight * kTwips);
  s.SetText(window, "音效设置");
  s.SetVisible(window, false);

  scene::Control& caption = Place(c, "Caption", -1, ControlKind::Label, 12, 8, kWidth - 24, 22);
  s.SetText(caption, "音效设置");
  s.SetFontSize(caption, 11);
  caption.bold = true;
  for (int row = 0; row < kRows; ++row) {
    const double top = kFirstRowTop + row * kRowStep;
    scene::Control& label =
        Place(c, "Image1", row, ControlKind::Label, kLabelLeft, top, kLabelWidth, kLabelHeight);
    s.SetText(label, kRowLabels[static_cast<std::size_t>(row)]);
    s.SetFontSize(label, 10.5);
    Place(c, "Command2", row, ControlKind::Image, kLabelLeft + kLabelWidth + 20, top + 3, kSwitchWidth,
          kSwitchHeight)
        .stretch = true;
    ShowSwitch(c, row);
  }
  const double confirmLeft = (kWidth - 2.4 * kButtonWidth) / 2;
  s.SetPicture(
      Place(c, "Command1", 0, ControlKind::Image, confirmLeft, kButtonTop, kButtonWidth, kButtonHeight),
      kConfirmPicture);
  s.SetPicture(Place(c, "Command1", 1, ControlKind::Image, confirmLeft + 1.4 * kButtonWidth, kButtonTop,
                     kButtonWidth, kButtonHeight),
               kCancelPicture);
}

void ToggleSoundSettings(Client& c) {
  if (c.view.ButtonLocked[kSoundButton] != 0) return;
  CreateSoundSettings(c);
  scene::Control& window = At(c, kSoundSettings, -1);
  if (window.visible) {
    c.scene.SetVisible(window, false);
  } else {
    for (int row = 0; row < kRows; ++row) ShowSwitch(c, row);
    const scene::Control& form = c.scene.At(scene::kMainForm);
    const scene::Control& table = c.scene.At("Pic1");
    c.scene.Move(window, form.x + table.x + table.w - 1.1 * window.w,
                 form.y + table.y + table.h - 1.35 * window.h);
    c.scene.SetVisible(window, true);
    c.scene.BringToFront(window);
  }
  if (c.items.Loaded()) c.items.plugin->setbankstate(2);
}

void OnSwitchClick(Client& c, int row) {
  if (row < 0 || row >= kRows) return;
  auto& changed = c.sound.rowChanged[static_cast<std::size_t>(row)];
  changed = !changed;
  SwitchRow(c, row, true);
}

void ConfirmSoundSettings(Client& c) {
  c.scene.SetVisible(At(c, kSoundSettings, -1), false);
  c.sound.rowChanged.fill(false);
}

void CancelSoundSettings(Client& c) {
  c.scene.SetVisible(At(c, kSoundSettings, -1), false);
  for (int row = 0; row < kRows; ++row) {
    if (c.sound.rowChanged[static_cast<std::size_t>(row)]) SwitchRow(c, row, false);
  }
  for (model::PlayerProfile& profile : c.table.profiles) profile.voiceSet = "27";
  c.sound.rowChanged.fill(false);
}

void LoseSoundOutput(Client& c) {
  c.sound.outputOpen = false;
  c.sound.SoundOn = false;
  CreateSoundSettings(c);
  ShowSwitch(c, kAllSoundRow);
}

}  // namespace qimbo::sound
