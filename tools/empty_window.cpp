// The yardstick of tools/measure-idle.sh: an empty Qt 6 window of the table's size, which says "paint" on
// standard error when it is first painted, as the table client's paint counter does.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class EmptyWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::black);
    std::fprintf(stderr, "paint EmptyWindow\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  EmptyWindow window;
  window.resize(1024, 768);
  window.show();
  return QApplication::exec();
}
