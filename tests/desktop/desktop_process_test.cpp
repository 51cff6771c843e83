// One table client per user, and the volume of its sounds.
#include "desktop/desktop_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cmath>

#include "desktop/sound_module/qt_sound_output.h"

namespace qimbo::desktop {
namespace {

TEST(DesktopProcessTest, OnlyOneClientHoldsTheTableUntilItEnds) {
  QTemporaryDir runtime;
  auto first = std::make_unique<DesktopProcess>(runtime.path());
  ASSERT_TRUE(first->AcquireSingleInstance());
  EXPECT_TRUE(first->AcquireSingleInstance()) << "asking again changes nothing";

  DesktopProcess second(runtime.path());
  EXPECT_FALSE(second.AcquireSingleInstance());
  first.reset();  // the first client ends
  EXPECT_TRUE(second.AcquireSingleInstance());
}

TEST(DesktopProcessTest, WithoutARuntimeFolderTheTableCountsAsTaken) {
  DesktopProcess nowhere{QString()};
  EXPECT_FALSE(nowhere.AcquireSingleInstance());
}

TEST(SoundVolumeTest, HundredthsOfADecibelBecomeLinearGain) {
  struct Case {
    int hundredthsDb;
    double gain;
  };
  const Case cases[] = {{0, 1.0}, {-600, 0.501187}, {-2000, 0.1}, {-10000, 0.00001}, {500, 1.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(GainFromHundredthsDb(c.hundredthsDb), c.gain, 1e-6) << c.hundredthsDb;
}

TEST(SoundVolumeTest, MissingFilesAndUnknownPositionsPlayNothingAndDoNotFail) {
  QtSoundOutput sound;
  sound.Open();  // without an audio device this fails, and the calls below must still be harmless
  sound.PlayEffect("/nonexistent/start.wav", true);
  sound.PlayVoice("/nonexistent/voice.wav", 7, 0);
  sound.PlayVoice("/nonexistent/voice.wav", -1, 0);
  sound.SetEffectVolume(-1000);
  sound.StopAll();
}

}  // namespace
}  // namespace qimbo::desktop
