#include "desktop/replay.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/control_input.h"
#include "desktop/diagnostics.h"
#include "desktop/folders.h"
#include "desktop/main_form.h"
#include "desktop/picture_store.h"
#include "desktop/replay_table.h"
#include "desktop/replay_window.h"
#include "net/game_record.h"
#include "state/client.h"

#ifndef QIMBO_VERSION
#define QIMBO_VERSION "unknown"
#endif

namespace qimbo::desktop {

namespace {

int Refuse(const std::string& line) {
  std::fprintf(stderr, "qimbo: %s\n", line.c_str());
  return 2;
}

struct Arguments {
  QString file, out;
  long long at = -1;  // -1: the last frame (the first one in the window)
  std::string problem;
};

Arguments ReadArguments(int argc, char** argv) {
  Arguments a;
  // The first argument that is wrong is the one named.
  for (int i = 1; i < argc && a.problem.empty(); ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--replay" && hasValue) {
      a.file = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--dump" && hasValue) {
      a.out = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--at" && hasValue) {
      char* end = nullptr;
      const char* text = argv[++i];
      a.at = std::strtoll(text, &end, 10);
      if (end == text || *end != '\0' || a.at < 0)
        a.problem = "--at takes a frame number from 0: " + std::string(text);
    } else {
      a.problem = "unknown or incomplete replay argument: " + arg;
    }
  }
  if (a.problem.empty() && a.file.isEmpty()) a.problem = "--replay needs a game record";
  return a;
}

}  // namespace

void SetUpRecording(Client& client) {
  client.record.enabled = qEnvironmentVariable("QIMBO_RECORD") != QLatin1String("0");
  client.record.programVersion = QIMBO_VERSION;
}

int ReplayFromArguments(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--replay") != 0) return -1;
  const Arguments args = ReadArguments(argc, argv);
  if (!args.problem.empty()) return Refuse(args.problem);

  QFile file(args.file);
  if (!file.open(QIODevice::ReadOnly))
    return Refuse(args.file.toStdString() + ": " + file.errorString().toStdString());
  if (file.size() > static_cast<qint64>(net::kRecordLargestGame) + 9)
    return Refuse(args.file.toStdString() + ": game record too large");
  const QByteArray bytes = file.readAll();
  const net::GameRecord record = net::ReadGameRecord(std::string_view(bytes.constData(), bytes.size()));
  if (!record.problem.empty()) return Refuse(args.file.toStdString() + ": " + record.problem);
  const long long dispatched = static_cast<long long>(record.DispatchedCount());
  if (args.at > dispatched)
    return Refuse(args.file.toStdString() + ": --at " + std::to_string(args.at) + " but the record holds " +
                  std::to_string(dispatched) + " dispatched frames");

  // The table's own files (the hands' settlement record) go to a folder of the replay's own.
  QTemporaryDir data;
  if (!data.isValid())
    return Refuse("no temporary folder for the replay: " + data.errorString().toStdString());
  PictureStore pictures(GameFolder());
  if (args.out.isEmpty()) return RunReplayWindow(record, pictures, data.path(), args.at < 0 ? 0 : args.at);

  // Headless: every pause is over at once and no pointer or key ever comes.
  const CoreInput input;
  ReplayTable table(record, pictures, data.path(), args.out, input);
  const long long upTo = args.at < 0 ? dispatched : args.at;
  while (table.Fed() < upTo && table.FeedNext()) {
  }
  table.Settle();
  table.Form().SyncFromScene();
  return table.Dumps().Dump() ? 0 : 1;
}

}  // namespace qimbo::desktop
