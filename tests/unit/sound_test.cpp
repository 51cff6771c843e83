/*
 * Drives a client through server frames and window clicks and checks what reaches a recording fake
 * of the sound output. The voice cases seat four players, let one win or say a phrase, and compare
 * the file name and channel. The folder cases put real files on disk and check which of two
 * folders a path points to. The settings cases click the sound window's switches and look at the
 * client's flags, the switch pictures and the recorded calls together. The fake's records pile up
 * from start-up on, so a test clears them or notes a count before the step it measures.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/input.h"
#include "sound/ini_file.h"
#include "sound/sound.h"
#include "sound/sound_settings.h"
#include "sound/voice.h"
#include "table_fixture.h"
#include "text/gbk.h"

namespace qimbo::testing {
namespace {

namespace fs = std::filesystem;

// ---- Which file each call plays, for each voice ---------------------------------------------------------

enum class Sex { kMale = 1, kFemale = 0 };

struct VoiceCase {
  // Its number goes into the profile frame as it stands, so the values 1 and 0 matter.
  Sex sex;
  // Counted from the own seat, 0 to 3; the test turns it into a seat bit for the frame.
  int position;
  bool winAnnouncement;  // else a recorded quick phrase ("a" and its number)
};

// Gives names such as MaleAtPosition0SaysAPhrase. GoogleTest needs them unique within the suite
// and made of letters, digits and underscores, so a new field in the case must show up here too.
std::string CaseName(const ::testing::TestParamInfo<VoiceCase>& info) {
  const VoiceCase& c = info.param;
  return std::string(c.sex == Sex::kMale ? "Male" : "Female") + "AtPosition" + std::to_string(c.position) +
         (c.winAnnouncement ? "AnnouncesAWin" : "SaysAPhrase");
}

class VoiceFiles : public TableFixture, public ::testing::WithParamInterface<VoiceCase> {
 protected:
  // Alice at seat 0; every player of the case's sex.
  void SeatPlayers(Sex sex) {
    Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
    const char* names[4] = {"alice", "bob", "carol", "dave"};
    for (int s = 0; s < 4; ++s) {
      // The seat is sent as a bit: 1, 2, 4 and 8 for seats 0 to 3.
      net::CommandFrame f = Frame(3, 1 << s);
      PutText(f, 16, names[s]);
      Dispatch(f);
    }
    // The profiles follow once all four names are in. Seat 0's own profile is addressed with 15,
    // all four seat bits, instead of its single bit 1.
    for (int s = 0; s < 4; ++s) {
      Dispatch(
          Profile(s == 0 ? 15 : 1 << s, names[s], std::string("nick-") + names[s], static_cast<int>(sex)));
    }
  }
};

TEST_P(VoiceFiles, EachSeatSpeaksInItsOwnVoiceOnItsChannel) {
  const VoiceCase& v = GetParam();
  Start();
  SeatPlayers(v.sex);
  // Starting the client already plays the background music, so the records are emptied here; the
  // exact counts below would otherwise include it.
  fake.sound.effects.clear();
  fake.sound.voices.clear();
  // Positions run against the seat numbers: position 1 is seat 3, bit 8, and position 3 is seat 1,
  // bit 2. The remainder brings position 0 back from 4 to seat 0, bit 1.
  const int seatBit = 1 << ((4 - v.position) % 4);  // the own seat is 0
  // The client picks the tone, so the test reads it back instead of fixing it. The check on the
  // four possible values keeps an empty or odd tone from slipping unnoticed into the expected
  // name.
  const std::string tone = c().table.profiles[static_cast<std::size_t>(v.position)].voiceTone;
  ASSERT_TRUE(tone == "10" || tone == "20" || tone == "30" || tone == "40") << tone;

  std::string code;
  if (v.winAnnouncement) {
    net::CommandFrame f = Frame(7, seatBit, {2, 0, 0, 0});
    f[17] = 0x10;  // a plain win of the first kind
    Dispatch(f);
    code = "0901";
  } else {
    // The last two values, the letter and the number, make up the code a3.
    net::CommandFrame f = Frame(19, seatBit, {1, 0, 'a', 3});
    PutText(f, 16, "nick-x说道： 快点吧");
    Dispatch(f);
    code = "a3";
  }
  // Voice set 27, tone, 13 for a man or 02 for a woman, then the code: a man with tone 20
  // announcing the win gives v2720130901.wav.
  const std::string expected =
      "/game/../common/zorb/v27" + tone + (v.sex == Sex::kMale ? "13" : "02") + code + ".wav";
  // The own win is heard on the effects channel, as every win is; a phrase is speech on its seat's voice
  // channel at the voices' volume, the own seat's included (as an effect it would stop the music).
  if (v.winAnnouncement) {
    // ASSERT ends the test here on an empty list, before the first element is read.
    ASSERT_EQ(fake.sound.effects.size(), 1u);
    EXPECT_EQ(fake.sound.effects[0].first, expected);
    // This flag is true for the looping background music; a win is played once.
    EXPECT_FALSE(fake.sound.effects[0].second);
    EXPECT_TRUE(fake.sound.voices.empty());
  } else {
    ASSERT_EQ(fake.sound.voices.size(), 1u);
    EXPECT_EQ(fake.sound.voices[0].first, expected);
    // The channel is the position at the table, not the seat bit: position 1 sends bit 8 but
    // speaks on channel 1.
    EXPECT_EQ(fake.sound.voices[0].second, v.position);
    EXPECT_EQ(fake.sound.voiceVolumes[0], -800);
    EXPECT_TRUE(fake.sound.effects.empty());
  }
}

// Phrases cover both sexes at all four positions; wins cover each position once, two with each
// sex.
INSTANTIATE_TEST_SUITE_P(Seats, VoiceFiles,
                         ::testing::Values(VoiceCase{Sex::kMale, 0, false}, VoiceCase{Sex::kMale, 1, false},
                                           VoiceCase{Sex::kMale, 2, false}, VoiceCase{Sex::kMale, 3, false},
                                           VoiceCase{Sex::kFemale, 0, false},
                                           VoiceCase{Sex::kFemale, 1, false},
                                           VoiceCase{Sex::kFemale, 2, false},
                                           VoiceCase{Sex::kFemale, 3, false}, VoiceCase{Sex::kMale, 0, true},
                                           VoiceCase{Sex::kMale, 2, true}, VoiceCase{Sex::kFemale, 1, true},
                                           VoiceCase{Sex::kFemale, 3, true}),
                         CaseName);

// ---- The game folder's own sound files replace the built ones -------------------------------------------

struct SourceCase {
  // Also becomes part of the temporary folder's name, so it must be fit for a path.
  const char* name;
  bool inGameFolder;
  bool built;
  const char* expected;  // "game" or "built"
};

class SoundSource : public ::testing::TestWithParam<SourceCase> {
 protected:
  void SetUp() override {
    // The process number and the case name keep test runs going on at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("qimbo-sound-" + std::to_string(::getpid()) + "-" + GetParam().name);
    // A run that broke off before its TearDown may have left files behind, and a leftover wav
    // would change the result.
    fs::remove_all(root_);
    // The game and program folders must exist although they stay empty: the paths climb out of
    // them with "/../", which the file system resolves only through a real folder.
    for (const char* folder : {"game", "program", "common/music", "common/zorb"}) {
      fs::create_directories(root_ / "game-side" / folder);
      fs::create_directories(root_ / "built-side" / folder);
    }
  }
  void TearDown() override { fs::remove_all(root_); }
  // The temporary stream closes at the end of the statement, so the file is on disk when the
  // client looks for it. Its content is no playable sound; the test compares paths alone.
  static void Touch(const fs::path& file) { std::ofstream(file) << "RIFF"; }

  fs::path root_;
};

TEST_P(SoundSource, AGameFolderFileOfTheSameNameIsPlayedInsteadOfTheBuiltOne) {
  const SourceCase& k = GetParam();
  const fs::path game = root_ / "game-side" / "game";
  const fs::path program = root_ / "built-side" / "program";
  // The files are laid down before the paths are built, so that the choice between the folders can
  // see them.
  if (k.inGameFolder) Touch(root_ / "game-side/common/music/dapai.wav");
  if (k.built) Touch(root_ / "built-side/common/music/dapai.wav");
  if (k.inGameFolder) Touch(root_ / "game-side/common/zorb/v2710130902.wav");
  if (k.built) Touch(root_ / "built-side/common/zorb/v2710130902.wav");

  FakePlatform fake;
  Client client(fake.services, game.string());
  // Set before BuildSoundPaths, which needs both folders to choose between them.
  client.sound.builtFolder = program.string();
  sound::BuildSoundPaths(client.sound, client.gameFolder);
  // These fields match the file touched above: set 27, tone 10, 13 for sex 1 with kind 3, and then
  // the code 0902 passed to VoiceFile.
  client.table.profiles[1].voiceSet = "27";
  client.table.profiles[1].voiceTone = "10";
  client.table.profiles[1].sex = 1;
  client.table.profiles[1].voiceKind = 3;

  // Compared as a string, since comparing two char pointers would compare addresses.
  const fs::path side = std::string(k.expected) == "built" ? program : game;
  EXPECT_EQ(client.sound.shared[sound::kDiscard], side.string() + "/../common/music/dapai.wav");
  EXPECT_EQ(sound::VoiceFile(client, 1, "0902"), side.string() + "/../common/zorb/v2710130902.wav");
}

// With the file in neither folder the path still names the game folder, so the built folder is
// chosen just when it alone has the file.
INSTANTIATE_TEST_SUITE_P(Folders, SoundSource,
                         ::testing::Values(SourceCase{"OnlyBuilt", false, true, "built"},
                                           SourceCase{"Both", true, true, "game"},
                                           SourceCase{"OnlyInTheGameFolder", true, false, "game"},
                                           SourceCase{"Neither", false, false, "game"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The sound settings window ----------------------------------------------------------------------------

class SoundSettings : public TableFixture {
 protected:
  void SetUp() override { Start(); }

  scene::Control& Window() { return c().scene.At(sound::kSoundSettings, -1, sound::kSoundSettings); }
  scene::Control& Switch(int row) { return c().scene.At("Command2", row, sound::kSoundSettings); }
  void ClickSoundButton() { shell::OnControlClick(c(), "AnNiu", 3); }
  void ClickSwitch(int row) { shell::OnWindowClick(c(), sound::kSoundSettings, "Command2", row); }
  void Confirm() { shell::OnWindowClick(c(), sound::kSoundSettings, "Command1", 0); }
  void Cancel() { shell::OnWindowClick(c(), sound::kSoundSettings, "Command1", 1); }
  // The same platform started anew: what the next run of the client begins with.
  void Restart() {
    // The old client goes first, while the fake platform stays with its files and settings. The
    // effects are emptied in between, so that they hold what the new run plays; the other records
    // carry on.
    client.reset();
    fake.sound.effects.clear();
    Start();
  }

  // Picture numbers: the first three rows show on or off, the language row its own picture.
  static constexpr int kOn = 135, kOff = 134, kMandarin = 136;
};

TEST_F(SoundSettings, TheSoundButtonOpensTheWindowAboveTheTablesCornerAndClosesIt) {
  FakeItemPlugin& items = UsePlugin();
  ClickSoundButton();
  ASSERT_TRUE(Window().visible);
  EXPECT_EQ(Window().text, "音效设置");
  const scene::Control& form = c().scene.At(scene::kMainForm);
  const scene::Control& table = c().scene.At("Pic1");
  // The table's place is relative to the form, so both offsets are added. A window 1000 wide
  // starts 1100 left of the table's right edge and ends 100 short of it.
  EXPECT_DOUBLE_EQ(Window().x, form.x + table.x + table.w - 1.1 * Window().w);
  EXPECT_DOUBLE_EQ(Window().y, form.y + table.y + table.h - 1.35 * Window().h);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Switch(row).picture, kOn) << row;
  EXPECT_EQ(Switch(3).picture, kMandarin);
  // Each switch sits 20 pixels right of its label and 3 pixels below its top, 65 x 30.
  const scene::Control& label = c().scene.At("Image1", 1, sound::kSoundSettings);
  // A pixel is 15 scene units, so 20 pixels are 300 units.
  EXPECT_DOUBLE_EQ(Switch(1).x, label.x + label.w + 20 * 15);
  EXPECT_DOUBLE_EQ(Switch(1).y, label.y + 3 * 15);
  EXPECT_DOUBLE_EQ(Switch(1).w, 65 * 15);
  EXPECT_DOUBLE_EQ(Switch(1).h, 30 * 15);
  const scene::Control& confirm = c().scene.At("Command1", 0, sound::kSoundSettings);
  // Starting 1.4 widths further right leaves a gap of 0.4 of a button between the two.
  EXPECT_DOUBLE_EQ(c().scene.At("Command1", 1, sound::kSoundSettings).x, confirm.x + 1.4 * confirm.w);

  ClickSoundButton();
  EXPECT_FALSE(Window().visible);
  EXPECT_EQ(items.bankStates, (std::vector<int>{2, 2}));
}

TEST_F(SoundSettings, BackgroundSwitchStopsAndRestartsTheLoopAtOnce) {
  ClickSoundButton();
  // Noted first because only the stop caused by the click is to be counted.
  const int stops = fake.sound.stops;
  ClickSwitch(sound::kBackgroundRow);
  EXPECT_EQ(fake.sound.stops, stops + 1);
  EXPECT_EQ(Switch(0).picture, kOff);
  fake.sound.effects.clear();
  ClickSwitch(sound::kBackgroundRow);
  ASSERT_EQ(fake.sound.effects.size(), 1u);
  EXPECT_EQ(fake.sound.effects[0], std::make_pair(std::string("/game/../common/music/majiang.wav"), true));
  EXPECT_EQ(fake.sound.volumes.back(), 0);  // full volume
  EXPECT_EQ(Switch(0).picture, kOn);
}

TEST_F(SoundSettings, AllSoundOffSilencesEverythingAndTellsTheItemComponent) {
  FakeItemPlugin& items = UsePlugin();
  ClickSoundButton();
  ClickSwitch(sound::kAllSoundRow);
  EXPECT_FALSE(c().sound.SoundOn);
  EXPECT_EQ(fake.sound.stopAlls, 1);
  EXPECT_EQ(Switch(2).picture, kOff);
  ASSERT_EQ(items.states.size(), 1u);
  EXPECT_EQ(items.states[0], std::make_pair(1, false));
  fake.sound.effects.clear();
  sound::PlayTableSound(c(), sound::kDiscard);
  EXPECT_TRUE(fake.sound.effects.empty());

  // Back on: the music the player left on plays again.
  ClickSwitch(sound::kAllSoundRow);
  EXPECT_TRUE(c().sound.SoundOn);
  // The effects were cleared while sound was off, so this one start of the music comes from
  // switching back on.
  EXPECT_EQ(fake.sound.CountEffect("majiang.wav"), 1);
  EXPECT_EQ(items.states.back(), std::make_pair(1, true));
}

TEST_F(SoundSettings, CancelSwitchesBackOnlyTheRowsStillMarkedAndResetsTheVoiceSets) {
  FakeItemPlugin& items = UsePlugin();
  // Any set other than 27 would do; it lets the reset by Cancel show.
  for (model::PlayerProfile& p : c().table.profiles) p.voiceSet = "31";
  ClickSoundButton();
  // One click marks a row and a second unmarks it. Spare and all sound are marked and off when
  // Cancel comes, so it turns them on; background is unmarked and on, and flipping it too would
  // turn it off.
  ClickSwitch(sound::kSpareRow);
  ClickSwitch(sound::kAllSoundRow);
  ClickSwitch(sound::kBackgroundRow);
  ClickSwitch(sound::kBackgroundRow);  // clicked twice: unmarked, and on again
  ClickSwitch(sound::kLanguageRow);    // does nothing
  const std::size_t told = items.states.size();
  Cancel();
  EXPECT_FALSE(Window().visible);
  EXPECT_TRUE(c().sound.secondSetting);
  EXPECT_TRUE(c().sound.SoundOn);
  EXPECT_TRUE(c().sound.backgroundOn);
  EXPECT_EQ(items.states.size(), told) << "cancelling is not told to the item component";
  for (const model::PlayerProfile& p : c().table.profiles) EXPECT_EQ(p.voiceSet, "27");
  EXPECT_EQ(c().sound.rowChanged, (std::array<bool, 4>{}));
  EXPECT_TRUE(fake.files.files.empty()) << "cancel stores nothing";
}

// The settings last for the run: confirming keeps them until the client ends and stores nothing, and every
// start begins with all sound on, whatever a file of an earlier version left in the data folder.
TEST_F(SoundSettings, ConfirmedSettingsLastForTheRunOnly) {
  // Zeros for all three settings: a client that read this file would start silent. It is put in
  // place before Restart, as SetUp has already started one client.
  fake.files.files["sound.ini"] = "[Sound]\nBackground=0\nSpare=0\nSoundOn=0\n";
  Restart();
  EXPECT_TRUE(c().sound.backgroundOn);
  EXPECT_TRUE(c().sound.SoundOn);
  EXPECT_EQ(fake.sound.CountEffect("majiang.wav"), 1);
  // The copy includes the old sound.ini, so the later comparison also notices a changed or removed
  // file.
  const auto before = fake.files.files;

  ClickSoundButton();
  ClickSwitch(sound::kBackgroundRow);
  ClickSwitch(sound::kSpareRow);
  Confirm();
  EXPECT_FALSE(Window().visible);
  EXPECT_FALSE(c().sound.backgroundOn);
  EXPECT_FALSE(c().sound.secondSetting);
  EXPECT_EQ(fake.files.files, before) << "nothing is written";

  Restart();
  EXPECT_TRUE(c().sound.backgroundOn);
  EXPECT_TRUE(c().sound.secondSetting);
  EXPECT_TRUE(c().sound.SoundOn);
  EXPECT_EQ(fake.sound.CountEffect("majiang.wav"), 1);
  ClickSoundButton();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Switch(row).picture, kOn) << row;
}

TEST_F(SoundSettings, WithoutASoundOutputSoundStaysOff) {
  // Has to come before Restart, because the client from SetUp has already opened its output.
  fake.sound.opens = false;
  Restart();
  EXPECT_FALSE(c().sound.SoundOn);
  EXPECT_TRUE(fake.sound.effects.empty());
  ClickSoundButton();
  ClickSwitch(sound::kAllSoundRow);
  EXPECT_FALSE(c().sound.SoundOn);
  EXPECT_EQ(Switch(2).picture, kOff);
}

// The output the table counted on at start-up is found missing later (the sound module would not load): the
// switch shows sound off at once, and the player cannot switch it back on.
TEST_F(SoundSettings, AnOutputLostAfterStartUpLeavesSoundOffForGood) {
  // Sound must be on at first, or finding it off later would prove nothing.
  ASSERT_TRUE(c().sound.SoundOn);
  ASSERT_EQ(Switch(2).picture, kOn);
  sound::LoseSoundOutput(c());
  EXPECT_FALSE(c().sound.SoundOn);
  EXPECT_EQ(Switch(2).picture, kOff);
  fake.sound.effects.clear();
  ClickSoundButton();
  ClickSwitch(sound::kAllSoundRow);
  EXPECT_FALSE(c().sound.SoundOn);
  EXPECT_EQ(Switch(2).picture, kOff);
  // Cancel switches marked rows back, so this checks that the refused click leaves it no way to
  // turn sound on.
  Cancel();
  EXPECT_FALSE(c().sound.SoundOn);
  EXPECT_TRUE(fake.sound.effects.empty());
}

}  // namespace
}  // namespace qimbo::testing
