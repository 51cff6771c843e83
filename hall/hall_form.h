#pragma once

#include <QProcess>
#include <QString>
#include <QWidget>
#include <optional>

#include "desktop/hall_protocol.h"
#include "hall/hall_fields.h"
#include "hall/hall_window.h"
#include "hall/local_server.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qimbo::hall {

// The hall as the player sees it: a small window with the player's name, the server to join (or a table on
// this machine), a local game's length and turn time, an optional SOCKS5 proxy, and buttons that start a
// table client to play or to watch. The table client minimises this window while it plays and restores it
// when the player is back in the hall; a line on the window says how the last table ended. Below, the games
// the table client recorded, newest first: one opens in the client's replay.
class HallForm : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    QString title;                // the hall window's title, which the table client looks for
    QString runtimeFolder;        // where the hall's links live
    QString fieldsFile;           // where the fields are remembered
    QString clientProgram;        // qimbo
    QString serverProgram;        // qimbo-server, for games on this machine
    std::optional<quint64> seed;  // the local server's walls and dice
    QString gamesFolder;          // the table client's game records, listed for replay
  };

  // `link` is the hall window's link, already listening under `setup.title`.
  HallForm(Setup setup, HallFields fields, HallWindow& link, QWidget* parent = nullptr);
  ~HallForm() override;

  void Start();   // the start button
  void Watch();   // the watch button
  void Replay();  // the replay button: the recorded game chosen in the list
  QString Line() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class Phase { kIdle, kStarting, kAtTable };

  HallFields ReadFields() const;
  void ShowFields(const HallFields& fields);
  void SetLine(const QString& line);
  void Launch(const QString& host, int port);
  void RunClient(const QString& launch);
  void StopClient();
  void OnMessage(const desktop::HallRecord& record);
  void OnClientFinished(int code, QProcess::ExitStatus status);
  void OnClientStderr();
  void UpdateButtons();
  void ListGames();

  Setup setup_;
  HallWindow& link_;
  HallWindow* watchLink_ = nullptr;  // the watcher's hall, "Selvane", while a watcher runs
  LocalServer server_;
  QProcess client_;
  QString clientLaunch_;
  QString key_;              // the session key the hall hands to its table clients
  QByteArray clientErr_;     // part of a line of the client's standard error
  QString clientLastError_;  // its last whole line
  Phase phase_ = Phase::kIdle;
  int hands_ = 0;            // hands dealt at the table since it was started
  int gamesOverBefore_ = 0;  // games the local server had ended when the table was started
  int serverHands_ = 0, serverTurn_ = 0;

  QLineEdit* name_;
  QRadioButton* thisMachine_;
  QRadioButton* remote_;
  QLineEdit* host_;
  QSpinBox* port_;
  QSpinBox* handsBox_;
  QSpinBox* turn_;
  QGroupBox* proxy_;
  QLineEdit* proxyHost_;
  QSpinBox* proxyPort_;
  QLineEdit* proxyUser_;
  QLineEdit* proxyPassword_;
  QSpinBox* watchUser_;
  QPushButton* start_;
  QPushButton* watch_;
  QLabel* line_;
  QListWidget* games_;
  QPushButton* replay_;
};

}  // namespace qimbo::hall
