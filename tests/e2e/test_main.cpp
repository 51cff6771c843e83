#include <gtest/gtest.h>

#include <QCoreApplication>

#include "x_display.h"

// The tests drive child processes through Qt's event loop, which needs an application object. Run with
// "--grab-screen FILE" on a display, the program photographs that screen instead (the tests call it so).
int main(int argc, char** argv) {
  if (const int grabbed = qimbo::testing::GrabScreenMain(argc, argv); grabbed >= 0) return grabbed;
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
