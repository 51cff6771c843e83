/*
 * Runs the hall's window and the one table client process that belongs to it. Start and Watch
 * check and save the fields, then build a launch string and start the client with it; for a game
 * on this machine Start may first open a local server, whose Ready signal carries on to Launch.
 * From then on the client's hall messages, its standard error and its exit drive the phase, the
 * status line and the buttons. StopClient has to come before a new client is started, because a
 * single QProcess serves them all. Replays run as detached processes outside this cycle.
 */
#include "hall/hall_form.h"

#include <sys/prctl.h>

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>
#include <cstdio>

#include "desktop/hall_protocol.h"
#include "hall/recorded_games.h"
#include "platform/hall_link.h"

namespace qimbo::hall {

namespace {

// The title a watching client looks for: it reads no hall title from its launch string.
constexpr const char* kWatcherHallTitle = "Selvane";
// Time a table client is given to end once its hall has gone, and then once it is asked to end.
constexpr int kClientEndMs = 5000;
// Used once after asking and once after killing, so StopClient can hold up the window for about 4
// seconds and closeEvent, which first waits kClientEndMs, for about 9.
constexpr int kClientTermMs = 2000;
// Messages of the table to its hall: a hand's wall is built.
constexpr std::uint32_t kHandStarted = 1127;

// Goes to standard error, while OnMessage prints the table's messages to standard output, so the
// two can be read apart.
void Note(const QString& line) {
  std::fprintf(stderr, "qimbo-hall: %s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

QSpinBox* NumberBox(int low, int high, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(low, high);
  return box;
}

// A session key of the hall's own for each run: the table passes it to the server with the login.
QString NewKey() {
  // 64 random bits in hexadecimal are at most 16 characters and hold no "$", so the key fits the
  // launch string as it is.
  return QString::number(QRandomGenerator::system()->generate64(), 16);
}

}  // namespace

// The link is held by reference and must outlive the form. The key is made once here and stays the
// same for the whole run, which lets Launch recognise an unchanged launch string.
HallForm::HallForm(Setup setup, HallFields fields, HallWindow& link, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), link_(link), key_(NewKey()) {
  setWindowTitle(setup_.title);
  setObjectName(QStringLiteral("HallForm"));

  name_ = new QLineEdit(this);
  name_->setMaxLength(16);
  thisMachine_ = new QRadioButton(QStringLiteral("this machine"), this);
  remote_ = new QRadioButton(QStringLiteral("server"), this);
  host_ = new QLineEdit(this);
  port_ = NumberBox(1, 65535, this);
  handsBox_ = NumberBox(1, 10000, this);
  turn_ = NumberBox(2, 99, this);
  turn_->setSuffix(QStringLiteral(" s"));
  proxy_ = new QGroupBox(QStringLiteral("SOCKS5 proxy"), this);
  proxy_->setCheckable(true);
  proxyHost_ = new QLineEdit(proxy_);
  proxyPort_ = NumberBox(1, 65535, proxy_);
  proxyUser_ = new QLineEdit(proxy_);
  proxyPassword_ = new QLineEdit(proxy_);
  proxyPassword_->setEchoMode(QLineEdit::Password);
  watchUser_ = NumberBox(1, 2147483647, this);
  start_ = new QPushButton(QStringLiteral("Start"), this);
  start_->setObjectName(QStringLiteral("start"));
  start_->setDefault(true);
  watch_ = new QPushButton(QStringLiteral("Watch"), this);
  watch_->setObjectName(QStringLiteral("watch"));
  line_ = new QLabel(this);
  line_->setObjectName(QStringLiteral("line"));
  line_->setTextFormat(Qt::PlainText);  // it may quote the server or the table client
  line_->setWordWrap(true);
  line_->setMinimumHeight(line_->fontMetrics().height() * 2);
  auto* recorded = new QGroupBox(QStringLiteral("Recorded games"), this);
  games_ = new QListWidget(recorded);
  games_->setObjectName(QStringLiteral("games"));
  games_->setMinimumHeight(games_->fontMetrics().height() * 6);
  replay_ = new QPushButton(QStringLiteral("Replay"), recorded);
  replay_->setObjectName(QStringLiteral("replay"));
  auto* recordedColumn = new QVBoxLayout(recorded);
  recordedColumn->addWidget(games_);
  auto* replayRow = new QHBoxLayout;
  replayRow->addStretch(1);
  replayRow->addWidget(replay_);
  recordedColumn->addLayout(replayRow);

  auto* serverRow = new QHBoxLayout;
  serverRow->addWidget(remote_);
  serverRow->addWidget(host_, 1);
  serverRow->addWidget(port_);
  auto* proxyForm = new QFormLayout(proxy_);
  auto* proxyRow = new QHBoxLayout;
  proxyRow->addWidget(proxyHost_, 1);
  proxyRow->addWidget(proxyPort_);
  proxyForm->addRow(QStringLiteral("Proxy"), proxyRow);
  proxyForm->addRow(QStringLiteral("User"), proxyUser_);
  proxyForm->addRow(QStringLiteral("Password"), proxyPassword_);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name"), name_);
  form->addRow(QStringLiteral("Server"), thisMachine_);
  form->addRow(QString(), serverRow);
  form->addRow(QStringLiteral("Hands"), handsBox_);
  form->addRow(QStringLiteral("Turn time"), turn_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addStretch(1);
  buttons->addWidget(new QLabel(QStringLiteral("User number"), this));
  buttons->addWidget(watchUser_);
  buttons->addWidget(watch_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(proxy_);
  column->addLayout(buttons);
  column->addWidget(line_);
  column->addWidget(recorded);

  const auto serverChoice = [this] {
    const bool local = thisMachine_->isChecked();
    host_->setEnabled(!local);
    port_->setEnabled(!local);
    handsBox_->setEnabled(local);
    turn_->setEnabled(local);
  };
  // The two radio buttons share a parent and exclude each other, so listening to one of them
  // catches a change either way.
  connect(thisMachine_, &QRadioButton::toggled, this, serverChoice);
  connect(start_, &QPushButton::clicked, this, &HallForm::Start);
  connect(watch_, &QPushButton::clicked, this, &HallForm::Watch);
  connect(replay_, &QPushButton::clicked, this, &HallForm::Replay);
  connect(games_, &QListWidget::itemActivated, this, &HallForm::Replay);
  connect(games_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  ShowFields(fields);
  // Called by hand because the toggled signal comes only on a change: with saved fields that name
  // a remote server, thisMachine_ stays unchecked and would never fire, leaving the wrong boxes
  // enabled.
  serverChoice();

  connect(&link_, &HallWindow::MessageReceived, this, &HallForm::OnMessage);
  // The second half of Start for a local game: the port is known only once the server reports it.
  connect(&server_, &LocalServer::Ready, this,
          [this](int port) { Launch(QStringLiteral("127.0.0.1"), port); });
  connect(&server_, &LocalServer::Failed, this, [this](const QString& why) {
    // While a table client still runs the phase is left alone; OnClientFinished or the client's
    // restore message resets it.
    if (phase_ != Phase::kIdle && client_.state() == QProcess::NotRunning) phase_ = Phase::kIdle;
    SetLine(QStringLiteral("The table on this machine could not be opened: %1").arg(why));
    UpdateButtons();
  });

  // The client's standard output passes straight through to the hall's own; only its standard
  // error is captured, because OnClientStderr looks there for the reason of a failure.
  client_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  // The table client must not outlive the hall it belongs to.
  client_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  connect(&client_, &QProcess::readyReadStandardError, this, &HallForm::OnClientStderr);
  connect(&client_, &QProcess::finished, this, &HallForm::OnClientFinished);
  // A client that never started gives no finished signal, so the phase and the buttons have to be
  // reset here. A crash does give one and is left to OnClientFinished.
  connect(&client_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    phase_ = Phase::kIdle;
    SetLine(QStringLiteral("The table client %1 could not be started: %2")
                .arg(client_.program(), client_.errorString()));
    UpdateButtons();
  });
  SetLine(QStringLiteral("Fill in your name and the server, then press Start."));
}

// After closeEvent the client is already gone and this does nothing to it. For a form destroyed
// without being closed it ends the client with its signals blocked, so that OnClientFinished does
// not run during destruction.
HallForm::~HallForm() {
  StopClient();
}

QString HallForm::Line() const {
  return line_->text();
}

// Name and addresses lose their outer blanks, so a stray one does not fail the check. The proxy's
// user and password are taken exactly as typed, since a blank may belong to them.
HallFields HallForm::ReadFields() const {
  HallFields f;
  f.name = name_->text().trimmed();
  f.thisMachine = thisMachine_->isChecked();
  f.host = host_->text().trimmed();
  f.port = port_->value();
  f.hands = handsBox_->value();
  f.turnSeconds = turn_->value();
  f.proxy = proxy_->isChecked();
  f.proxyHost = proxyHost_->text().trimmed();
  f.proxyPort = proxyPort_->value();
  f.proxyUser = proxyUser_->text();
  f.proxyPassword = proxyPassword_->text();
  f.watchUser = watchUser_->value();
  return f;
}

// The widgets enforce their own limits on what was saved: a turn time of 500 shows as 99, one of 0
// as 2, and a name is cut at 16 characters. ReadFields then returns the corrected values.
void HallForm::ShowFields(const HallFields& f) {
  name_->setText(f.name);
  thisMachine_->setChecked(f.thisMachine);
  remote_->setChecked(!f.thisMachine);
  host_->setText(f.host);
  port_->setValue(f.port);
  handsBox_->setValue(f.hands);
  turn_->setValue(f.turnSeconds);
  proxy_->setChecked(f.proxy);
  proxyHost_->setText(f.proxyHost);
  proxyPort_->setValue(f.proxyPort);
  proxyUser_->setText(f.proxyUser);
  proxyPassword_->setText(f.proxyPassword);
  watchUser_->setValue(f.watchUser);
}

void HallForm::SetLine(const QString& line) {
  line_->setText(line);
  Note(QStringLiteral("line: ") + line);
}

void HallForm::UpdateButtons() {
  // Only a table in play locks the buttons. During kStarting another Start or Watch is accepted,
  // so a player stuck on a server that does not answer can try a different one.
  const bool free = phase_ != Phase::kAtTable;
  start_->setEnabled(free);
  watch_->setEnabled(free);
  const QListWidgetItem* chosen = games_->currentItem();
  // Replay does not depend on the phase, only on a chosen game whose problem text is empty.
  replay_->setEnabled(chosen != nullptr && chosen->data(Qt::UserRole + 1).toString().isEmpty());
}

void HallForm::ListGames() {
  // The choice is remembered by path, not by row: a newly recorded game on top moves the chosen
  // one from row 0 to row 1. It must be read before clear(), which deletes the items.
  const QString chosen =
      games_->currentItem() ? games_->currentItem()->data(Qt::UserRole).toString() : QString();
  games_->clear();
  if (setup_.gamesFolder.isEmpty()) return;
  const std::vector<RecordedGame> games = ListRecordedGames(setup_.gamesFolder);
  for (std::size_t i = 0; i < games.size(); ++i) {
    // The location is the game's text: shown as it is, never read as markup (a list item never is).
    auto* item = new QListWidgetItem(DescribeRecordedGame(games[i]), games_);
    // Both roles are set before the item can become current, because that runs UpdateButtons,
    // which reads the problem text.
    item->setData(Qt::UserRole, games[i].path);
    item->setData(Qt::UserRole + 1, games[i].problem);
    if (games[i].path == chosen) games_->setCurrentItem(item);
    Note(QStringLiteral("recorded game %1: %2").arg(i + 1).arg(item->text()));
  }
  // Falls back to the first game when nothing was chosen before or the chosen record is no longer
  // listed.
  if (!games_->currentItem() && games_->count() > 0) games_->setCurrentRow(0);
  UpdateButtons();
}

void HallForm::Replay() {
  const QListWidgetItem* chosen = games_->currentItem();
  if (chosen == nullptr) return;
  // Needed although the button is disabled for such a game: activating the list item comes here
  // too, without passing the button.
  if (const QString problem = chosen->data(Qt::UserRole + 1).toString(); !problem.isEmpty()) {
    SetLine(QStringLiteral("That record cannot be replayed: %1").arg(problem));
    return;
  }
  // The path goes to the client as an argument of its own, never through a shell.
  const QString path = chosen->data(Qt::UserRole).toString();
  qint64 pid = 0;
  // Detached, so a replay can run beside a game and outlive the hall. Its exit is not followed;
  // only a failed start is reported.
  if (!QProcess::startDetached(setup_.clientProgram, {QStringLiteral("--replay"), path}, QString(), &pid)) {
    SetLine(
        QStringLiteral("The table client %1 could not be started for the replay.").arg(setup_.clientProgram));
    return;
  }
  Note(QStringLiteral("replay of %1 pid %2").arg(path).arg(pid));
  SetLine(QStringLiteral("Replaying %1.").arg(chosen->text()));
}

// Ends in one of three ways: joining a remote server at once, joining the local server that
// already runs, or opening a new local one and leaving the joining to its Ready signal.
void HallForm::Start() {
  const HallFields f = ReadFields();
  if (const auto problem = CheckHallFields(f, false)) {
    SetLine(*problem);
    return;
  }
  SaveHallFields(f, setup_.fieldsFile);
  if (!f.thisMachine) {
    Launch(f.host, f.port);
    return;
  }
  // A running server is reused only for the length and turn time it was opened with. After a table
  // of 16 hands and 20 seconds, asking for 8 hands opens a new one.
  if (server_.Running() && server_.Port() > 0 && serverHands_ == f.hands && serverTurn_ == f.turnSeconds) {
    Launch(QStringLiteral("127.0.0.1"), server_.Port());
    return;
  }
  // A table client of the old local server has no table to go back to.
  StopClient();
  // Kept for the comparison above at the next Start.
  serverHands_ = f.hands;
  serverTurn_ = f.turnSeconds;
  phase_ = Phase::kStarting;
  SetLine(QStringLiteral("Opening a table on this machine…"));
  server_.Start(setup_.serverProgram, f.hands, f.turnSeconds, setup_.seed);
}

void HallForm::Watch() {
  const HallFields f = ReadFields();
  if (const auto problem = CheckHallFields(f, true)) {
    SetLine(*problem);
    return;
  }
  SaveHallFields(f, setup_.fieldsFile);
  QString host = f.host;
  int port = f.port;
  // Watching never opens a server: without a running local one there is no player to look at.
  if (f.thisMachine) {
    if (!server_.Running() || server_.Port() <= 0) {
      SetLine(QStringLiteral("No table is open on this machine; start a game first."));
      return;
    }
    host = QStringLiteral("127.0.0.1");
    port = server_.Port();
  }
  // Also closes the link of an earlier watcher. If that still listened, Listen below would reach
  // it at the same path and report that another hall is running.
  StopClient();
  // The watching client looks for a hall of its own title; this hall answers under it too while it watches.
  watchLink_ = new HallWindow(this);
  QString error;
  if (!watchLink_->Listen(
          desktop::HallSocketPath(setup_.runtimeFolder, QString::fromLatin1(kWatcherHallTitle)), &error)) {
    // The pointer must go back to null, because Launch takes a set watchLink_ as the sign that the
    // running client is a watcher.
    delete watchLink_;
    watchLink_ = nullptr;
    SetLine(QStringLiteral("Cannot watch: %1").arg(error));
    return;
  }
  // The watcher's client talks to this link instead of link_, and its minimise and restore
  // messages get the same treatment.
  connect(watchLink_, &HallWindow::MessageReceived, this, &HallForm::OnMessage);
  hands_ = 0;
  gamesOverBefore_ = server_.GamesOver();
  phase_ = Phase::kStarting;
  SetLine(QStringLiteral("Watching from the seat of user %1 at %2:%3…").arg(f.watchUser).arg(host).arg(port));
  RunClient(BuildLaunchString(f, key_, host, port, setup_.title, true));
}

// Seats the player, either through the client that waits in the hall or through a new one. The
// phase stays kStarting until the client asks the hall to minimise.
void HallForm::Launch(const QString& host, int port) {
  const HallFields f = ReadFields();
  const QString launch = BuildLaunchString(f, key_, host, port, setup_.title, false);
  hands_ = 0;
  // The server counts over its whole life, so the count at the start is kept; OnMessage compares
  // against it to tell a finished game from a table that was left.
  gamesOverBefore_ = server_.GamesOver();
  phase_ = Phase::kStarting;
  // An equal string means the same name, key, server and proxy, so the waiting client can be used
  // again. A changed name, for instance, gives another string and needs a new process.
  if (client_.state() != QProcess::NotRunning && launch == clientLaunch_ && watchLink_ == nullptr) {
    // The table client waits in the hall for the next game: it is told to connect again.
    SetLine(QStringLiteral("Joining %1:%2 again…").arg(host).arg(port));
    link_.Post({22, 0, 0});
    UpdateButtons();
    return;
  }
  StopClient();
  SetLine(QStringLiteral("Joining %1:%2 as %3…").arg(host).arg(port).arg(f.name));
  RunClient(launch);
}

// Expects that no client is running, since QProcess refuses a second start; both callers run
// StopClient first.
void HallForm::RunClient(const QString& launch) {
  clientLaunch_ = launch;
  // Drops what the previous client left behind, so its last error is not reported as the reason
  // for this one's end.
  clientErr_.clear();
  clientLastError_.clear();
  // The launch string is passed as one argument, with no shell between, so blanks in the titles
  // need no quoting.
  client_.start(setup_.clientProgram, {launch});
  UpdateButtons();
}

// Ends the client, if there is one, and returns when it is gone or the waits have run out. The
// window does not respond meanwhile.
void HallForm::StopClient() {
  if (client_.state() != QProcess::NotRunning) {
    // A client waiting in the hall has nothing to lose; asked to end, it ends at once.
    client_.blockSignals(true);
    client_.terminate();
    if (!client_.waitForFinished(kClientTermMs)) {
      client_.kill();
      client_.waitForFinished(kClientTermMs);
    }
    client_.blockSignals(false);
  }
  if (watchLink_) {
    watchLink_->Close();
    watchLink_->deleteLater();
    watchLink_ = nullptr;
  }
}

void HallForm::OnMessage(const desktop::HallRecord& record) {
  std::printf("%s\n", DescribeHallMessage(record).toUtf8().constData());
  std::fflush(stdout);
  // Counted from 0 again at each Launch or Watch; used for the line shown when the player leaves
  // the table.
  if (record.message == kHandStarted && record.wParam == 0 && record.lParam == 0) {
    ++hands_;
    return;
  }
  if (record.message != platform::kSysCommand || record.lParam != 0) return;
  if (record.wParam == platform::kScMinimize) {
    // A repeated minimise during play does not write the line again.
    if (phase_ != Phase::kAtTable) SetLine(QStringLiteral("At the table; leaving it brings you back here."));
    phase_ = Phase::kAtTable;
    showMinimized();
    UpdateButtons();
    return;
  }
  if (record.wParam != platform::kScRestore) return;
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  showNormal();
  raise();
  activateWindow();
  // The table restores its hall as it starts too; only a table that has been played ends with a result.
  if (phase_ != Phase::kAtTable) return;
  // kIdle here does not mean that the client has ended: it may wait in the hall, and Launch can
  // send it back to the table.
  phase_ = Phase::kIdle;
  ListGames();
  // If 2 games were over when the table was started and 3 are now, the game was played out; if
  // there are still 2, the player left early and the hands are reported instead.
  if (server_.GamesOver() > gamesOverBefore_) {
    SetLine(QStringLiteral("Game over %1.").arg(server_.LastGameOver()));
  } else {
    SetLine(hands_ == 1 ? QStringLiteral("You left the table after 1 hand.")
                        : QStringLiteral("You left the table after %1 hands.").arg(hands_));
  }
  UpdateButtons();
}

void HallForm::OnClientStderr() {
  const QByteArray bytes = client_.readAllStandardError();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
  std::fflush(stderr);
  // A read can end in the middle of a line, so the rest waits here for the next one. "qimbo: no
  // ser" followed by "ver" and a newline gives "no server". Decoding whole lines also keeps a
  // UTF-8 character from being split.
  clientErr_.append(bytes);
  qsizetype newline;
  while ((newline = clientErr_.indexOf('\n')) >= 0) {
    QString line = QString::fromUtf8(clientErr_.left(newline)).trimmed();
    clientErr_.remove(0, newline + 1);
    // The prefix is 7 characters long. Blank lines are skipped below, so they do not wipe out the
    // last real message.
    if (line.startsWith(QStringLiteral("qimbo: "))) line = line.mid(7);
    if (!line.isEmpty()) clientLastError_ = line;
  }
}

void HallForm::OnClientFinished(int code, QProcess::ExitStatus status) {
  // Reads what is still in the pipe first, because the last error line is needed to choose the
  // text below.
  OnClientStderr();
  Note(status == QProcess::CrashExit ? QStringLiteral("the table client died of signal %1").arg(code)
                                     : QStringLiteral("the table client exited with code %1").arg(code));
  phase_ = Phase::kIdle;
  clientLaunch_.clear();
  if (watchLink_) {
    watchLink_->Close();
    watchLink_->deleteLater();
    watchLink_ = nullptr;
  }
  if (status == QProcess::CrashExit) {
    SetLine(QStringLiteral("The table client crashed (signal %1).").arg(code));
  } else if (code != 0 && !clientLastError_.isEmpty()) {
    SetLine(QStringLiteral("The table client ended: %1").arg(clientLastError_));
  } else {
    SetLine(QStringLiteral("The table client ended (code %1).").arg(code));
  }
  ListGames();  // the game just played is on the list now
  // A client that ended during play may have sent no restore message, which would leave the hall
  // minimised.
  showNormal();
  raise();
  UpdateButtons();
}

void HallForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ListGames();
  // Where the buttons lie inside the window, for anyone driving it with a pointer from outside.
  QTimer::singleShot(0, this, [this] {
    // The list's type is spelled out because the pointers have different classes and no common
    // type could be deduced.
    for (const QWidget* b : std::initializer_list<const QWidget*>{start_, watch_, games_, replay_}) {
      // The list and its button sit inside a group box, so their own positions are relative to
      // that box and have to be mapped to the window.
      const QRect r(b->mapTo(this, QPoint(0, 0)), b->size());
      Note(QStringLiteral("%1 button at %2,%3 size %4x%5")
               .arg(b->objectName())
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height()));
    }
  });
}

// The order matters: the links close first so that the client notices and ends by itself, and the
// local server stops last, after the wait for the client that may be using it.
void HallForm::closeEvent(QCloseEvent* event) {
  SaveHallFields(ReadFields(), setup_.fieldsFile);
  // The hall window goes: a table client finds it missing and ends, as it must without its hall.
  link_.Close();
  if (watchLink_) watchLink_->Close();
  if (client_.state() != QProcess::NotRunning) {
    // Otherwise OnClientFinished would run during the wait and show the closing window again.
    client_.blockSignals(true);
    if (!client_.waitForFinished(kClientEndMs)) {
      Note(QStringLiteral("the table client did not end with its hall; ending it"));
      client_.terminate();
      if (!client_.waitForFinished(kClientTermMs)) {
        client_.kill();
        client_.waitForFinished(kClientTermMs);
      }
    }
    Note(QStringLiteral("the table client exited with code %1").arg(client_.exitCode()));
  }
  server_.Stop();
  event->accept();
}

}  // namespace qimbo::hall
