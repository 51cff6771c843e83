// A full repaint of the table window at 1024 x 768 with the whole wall standing: all 136 tile sprites
// visible, plus the fixed controls of the table (avatars, buttons, labels, the wild-tile panel). Measures the
// table view's paint through the scene painter and the picture store, as the window repaints after a frame.
// On a larger screen (Qt's offscreen screen, QT_QPA_PLATFORM=offscreen:configfile=...) the table is drawn
// as much larger as fits, and at the screen's pixel ratio: tools/measure-scaled-repaint.sh runs it at 1, 2
// and 3 times.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "commands/new_hand.h"
#include "desktop/core_events.h"
#include "desktop/main_form.h"
#include "desktop/picture_store.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"
#include "table/table_reset.h"

namespace qimbo::desktop {
namespace {

constexpr int kSprites = 136;

struct Table {
  Table() : client(fake.services, ""), pictures(QString()), form(client, events, pictures) {
    fake.screen.width = 1024;
    fake.screen.height = 768;
    fake.hall.hallTitle = "Bench Hall";
    shell::Startup(client, "bench$key$127.0.0.1$9$Room 1$0$$0$$$1$Bench Hall$Qimbo$0$0$");
    table::ResetTable(client);
    table::ResetTableLayout(client);
    commands::BuildWall(client);  // every sprite shows a face-down tile in the wall
    form.SyncFromScene();
  }

  int VisibleSprites() {
    int n = 0;
    for (int i = 0; i < kSprites; ++i) n += client.scene.At("MJ_Image", i).visible ? 1 : 0;
    return n;
  }

  qimbo::testing::FakePlatform fake;
  CoreEvents events;
  Client client;
  PictureStore pictures;
  MainForm form;
};

void BM_FullTableRepaint(benchmark::State& state) {
  Table table;
  TableView& view = table.form.Table();
  if (table.VisibleSprites() != kSprites || view.DesignSize() != QSize(1024, 768)) {
    state.SkipWithError("the table is not 1024 x 768 with the whole wall standing");
    return;
  }
  // Every pixel the screen has for the table, as the window's backing store holds them.
  const qreal ratio = view.devicePixelRatioF();
  QImage target((QSizeF(view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(ratio);
  for (auto _ : state) {
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["sprites"] = table.VisibleSprites();
  state.counters["scale"] = view.width() / 1024.0;
  state.counters["ratio"] = ratio;
  state.counters["Mpixels"] = target.width() * static_cast<double>(target.height()) / 1e6;
}
BENCHMARK(BM_FullTableRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qimbo::desktop

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
