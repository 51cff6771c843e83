#include <gtest/gtest.h>

#include <QCoreApplication>

// The tests drive child processes and sockets through Qt's event loop, which needs an application object.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
