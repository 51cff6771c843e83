/*
 * Checks what a ModuleSoundOutput passes on before, during and after its module is loaded. A
 * recording output, made by the function given to the constructor, turns each call into a line of
 * text in the fixture's log, which it reaches through one global pointer. The tests make their
 * requests, call Load() themselves at a chosen moment and compare the log with the expected lines.
 * A callback counts the reports that the output is lost.
 */
#include "desktop/module_sound_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qimbo::desktop {
namespace {

// What reached the output the module made, in order, one line a call.
struct Heard {
  std::vector<std::string> calls;
  bool opens = true;
};
// MakeRecording takes no arguments, so the log reaches the recorder through this global. The
// recorder does not check it for null: it must be set before any recorded call.
Heard* heard = nullptr;

class RecordingOutput : public platform::SoundOutput {
 public:
  bool Open() override {
    // Logged before the result is given, so a failed open still leaves its line.
    heard->calls.push_back("open");
    return heard->opens;
  }
  void PlayEffect(const std::string& file, bool loop) override {
    heard->calls.push_back("effect " + file + (loop ? " loop" : ""));
  }
  void StopEffect() override { heard->calls.push_back("stop effect"); }
  void SetEffectVolume(int hundredthsDb) override {
    heard->calls.push_back("volume " + std::to_string(hundredthsDb));
  }
  void PlayVoice(const std::string& file, int position, int hundredthsDb) override {
    heard->calls.push_back("voice " + std::to_string(position) + " " + file + " " +
                           std::to_string(hundredthsDb));
  }
  void StopAll() override { heard->calls.push_back("stop all"); }
};

platform::SoundOutput* MakeRecording() {
  return new RecordingOutput();
}

class ModuleSoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { heard = &log; }
  // Runs before the members are destroyed, so the destructor of the last output must not make a
  // recorded call.
  void TearDown() override { heard = nullptr; }

  // An output whose module is `make`, counting how often the table hears it is lost.
  ModuleSoundOutput& Output(MakeSoundOutputFunction make, const QString& path = QString()) {
    // Replaces the output of the previous case, which ends any reference returned earlier. The log
    // and the lost count carry over, so a loop over cases resets what it needs.
    output = std::make_unique<ModuleSoundOutput>(path, make);
    output->SetLost([this] { ++lost; });
    return *output;
  }

  Heard log;
  int lost = 0;
  // Declared last and so destroyed first, while the count its callback uses still exists.
  std::unique_ptr<ModuleSoundOutput> output;
};

// Before the module is there, each channel keeps only the table's latest wish, and it plays when the module
// comes, after the output has been opened.
TEST_F(ModuleSoundOutputTest, WishesBeforeTheModulePlayOnceItComesTheLatestPerChannel) {
  struct Case {
    const char* name;
    void (*ask)(platform::SoundOutput&);
    std::vector<std::string> played;
  };
  const Case cases[] = {
      {"start music and its volume",
       [](platform::SoundOutput& o) {
         // The volume is asked for second but expected first: the replay has its own order, not
         // that of the requests.
         o.PlayEffect("start.wav", true);
         o.SetEffectVolume(0);
       },
       {"open", "volume 0", "effect start.wav loop"}},
      {"a later effect replaces the earlier one",
       [](platform::SoundOutput& o) {
         o.PlayEffect("start.wav", true);
         o.SetEffectVolume(-500);
         o.PlayEffect("deal.wav", false);
         o.SetEffectVolume(0);
       },
       {"open", "volume 0", "effect deal.wav"}},
      {"a stopped effect plays nothing",
       [](platform::SoundOutput& o) {
         o.PlayEffect("start.wav", true);
         o.StopEffect();
       },
       {"open"}},
      {"voices keep to their positions",
       [](platform::SoundOutput& o) {
         // Position 1 is asked for twice and keeps gang.wav at -100, which comes out before
         // peng.wav at position 3 although it was requested later.
         o.PlayVoice("chi.wav", 1, -300);
         o.PlayVoice("peng.wav", 3, 0);
         o.PlayVoice("gang.wav", 1, -100);
         // Positions 4 and -1 must leave no line at all.
         o.PlayVoice("far.wav", 4, 0);
         o.PlayVoice("near.wav", -1, 0);
       },
       {"open", "voice 1 gang.wav -100", "voice 3 peng.wav 0"}},
      {"stop all silences what came before it, not what came after",
       [](platform::SoundOutput& o) {
         o.PlayVoice("chi.wav", 0, 0);
         o.PlayEffect("start.wav", true);
         o.StopAll();
         o.PlayVoice("hu.wav", 2, 0);
       },
       {"open", "voice 2 hu.wav 0"}},
  };
  for (const Case& c : cases) {
    log.calls.clear();
    ModuleSoundOutput& o = Output(MakeRecording);
    EXPECT_TRUE(o.Open()) << c.name << ": the table counts on the output until the module says otherwise";
    c.ask(o);
    EXPECT_TRUE(log.calls.empty()) << c.name;
    // The log is compared right after this call, so the replay has to be finished when Load()
    // returns.
    o.Load();
    EXPECT_EQ(log.calls, c.played) << c.name;
    EXPECT_EQ(lost, 0) << c.name;
  }
}

TEST_F(ModuleSoundOutputTest, OnceLoadedEveryCallGoesStraightThrough) {
  ModuleSoundOutput& o = Output(MakeRecording);
  o.Load();
  o.Load();  // a second load makes no second output
  EXPECT_TRUE(log.calls.empty()) << "not opened before the table asks";
  EXPECT_TRUE(o.Open());
  o.PlayEffect("start.wav", true);
  o.StopEffect();
  o.PlayVoice("chi.wav", 2, -200);
  o.StopAll();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"open", "effect start.wav loop", "stop effect",
                                                 "voice 2 chi.wav -200", "stop all"}));
}

// A module that cannot be had and a module without a sound device both leave the table silent for good, and
// the table hears it once.
TEST_F(ModuleSoundOutputTest, WithoutAModuleOrADeviceTheTableIsToldOnceAndStaysSilent) {
  struct Case {
    const char* name;
    MakeSoundOutputFunction make;
    QString path;
    bool opens;
  };
  const Case cases[] = {
      {"no module file", nullptr, QStringLiteral("/nonexistent/libqimbo_sound.so"), true},
      {"a module without the entry point", nullptr, QStringLiteral("libc.so.6"), true},
      {"no sound device", MakeRecording, QString(), false},
  };
  for (const Case& c : cases) {
    log.calls.clear();
    // Set before Load(), because the recorder reads it when the waiting open is passed on.
    log.opens = c.opens;
    lost = 0;
    ModuleSoundOutput& o = Output(c.make, c.path);
    EXPECT_TRUE(o.Open()) << c.name;
    o.PlayEffect("start.wav", true);
    o.Load();
    o.Load();
    EXPECT_EQ(lost, 1) << c.name;
    EXPECT_FALSE(o.Open()) << c.name;
    o.PlayEffect("deal.wav", false);
    o.PlayVoice("chi.wav", 0, 0);
    o.SetEffectVolume(0);
    o.StopAll();
    // Without a device the single "open" shows that the waiting effect was dropped and the second
    // Load() did not try again. In the other cases no recorder is ever made.
    EXPECT_EQ(log.calls, c.opens ? std::vector<std::string>{} : std::vector<std::string>{"open"}) << c.name;
  }
}

}  // namespace
}  // namespace qimbo::desktop
