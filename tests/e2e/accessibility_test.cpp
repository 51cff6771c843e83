// The table as a screen reader sees it: the real client on an X server with a private D-Bus session and the
// AT-SPI bus, played by keys against the scenario server, and its accessibility tree read by a small AT-SPI
// client (atspi_tree.py, on python3-pyatspi), not by a person.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "access/table_reading.h"
#include "e2e_table.h"

namespace qimbo::testing {
namespace {

constexpr double kHandY = 564, kRaise = 10;

struct Node {
  QString role, name, description;
  QStringList states;
};

class AccessibilityTest : public E2eTable {
 protected:
  void SetUp() override {
    E2eTable::SetUp();
    if (HasFatalFailure()) return;
    // A session bus of the test's own; the AT-SPI bus launcher is started on it by D-Bus activation.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_.Name());
    if (!bus_.Start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
            env)) {
      GTEST_SKIP() << "the AT-SPI bus cannot start: dbus-daemon is not installed";
    }
    if (bus_.WaitForLine([](const QString& l) { return l.startsWith(QLatin1String("unix:")); }, 20000) < 0) {
      GTEST_SKIP() << "the AT-SPI bus cannot start: the session bus gave no address\n"
                   << qPrintable(bus_.Report());
    }
    address_ = bus_.StdoutLines().first().trimmed();
    // The accessibility bus answers its address once its launcher runs.
    QProcess ask;
    QProcessEnvironment askEnv = env;
    askEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    ask.setProcessEnvironment(askEnv);
    ask.start(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
         QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
    if (!ask.waitForFinished(20000) || ask.exitCode() != 0) {
      GTEST_SKIP() << "the AT-SPI bus cannot start (is at-spi2-core installed?): "
                   << ask.readAllStandardError().constData();
    }
  }

  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = E2eTable::Environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("NO_AT_BRIDGE"));
    return env;
  }

  // The client's accessibility tree, read afresh (a new reader keeps nothing from an older look).
  std::vector<Node> Tree() {
    QProcess reader;
    QProcessEnvironment env = Environment();
    reader.setProcessEnvironment(env);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QIMBO_ATSPI_CLIENT), QStringLiteral("qimbo"), QStringLiteral("30")});
    std::vector<Node> nodes;
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
      ADD_FAILURE() << "the AT-SPI client failed: " << reader.readAllStandardError().constData();
      return nodes;
    }
    const QJsonArray all =
        QJsonDocument::fromJson(reader.readAllStandardOutput()).object()["nodes"].toArray();
    for (const QJsonValue& v : all) {
      const QJsonObject o = v.toObject();
      Node n{o["role"].toString(), o["name"].toString(), o["description"].toString(), {}};
      for (const QJsonValue& s : o["states"].toArray()) n.states << s.toString();
      nodes.push_back(std::move(n));
    }
    return nodes;
  }

  // Reads the tree until `holds` accepts it.
  std::vector<Node> WaitForTree(const std::function<bool(const std::vector<Node>&)>& holds,
                                const char* what) {
    std::vector<Node> nodes;
    const bool ok = SpinUntil(
        [&] {
          nodes = Tree();
          return holds(nodes);
        },
        60000, 200);
    if (!ok) {
      QString shown;
      for (const Node& n : nodes)
        shown += n.role + QLatin1Char(' ') + n.name + QStringLiteral(" / ") + n.description +
                 QLatin1Char(' ') + n.states.join(QLatin1Char(',')) + QLatin1Char('\n');
      ADD_FAILURE() << what << "; the tree holds:\n" << qPrintable(shown);
    }
    return nodes;
  }

  static const Node* Named(const std::vector<Node>& nodes, const QString& role, const QString& name) {
    for (const Node& n : nodes) {
      if (n.role == role && n.name == name) return &n;
    }
    return nullptr;
  }

  static const Shown* RaisedOwnTile(const SceneDump& d) {
    for (const auto& [key, c] : d.controls) {
      if (key.first == "MJ_Image" && c.visible && std::abs(c.y - (kHandY - kRaise)) < 0.01) return &c;
    }
    return nullptr;
  }
  // The tile an own-hand face picture shows.
  static int TileOfPicture(int picture) {
    for (int suit : {0x10, 0x20, 0x40, 0x80}) {
      for (int rank = 1; rank <= 9; ++rank) {
        if (FacePicture(4, suit | rank) == picture) return suit | rank;
      }
    }
    return 0;
  }

  ChildProcess bus_{QStringLiteral("dbus-daemon")};
  QString address_;
};

TEST_F(AccessibilityTest, TheTreeNamesTheOfferedButtonsAndTheTileTheKeysPicked) {
  StartTable(QStringLiteral("keys.txt"));
  EXPECT_TRUE(display_.Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_}));

  // Ming's 1 characters: the pung and the pass are offered, named with their keys, and the notice says so.
  ASSERT_TRUE(WaitForScene([](const SceneDump& d) { return d.Visible("KeyHint", 4); }, "the pass offered"));
  std::vector<Node> tree = WaitForTree(
      [](const std::vector<Node>& t) {
        return Named(t, QStringLiteral("push button"), QStringLiteral("过"));
      },
      "the offered pass in the tree");
  const Node* pung = Named(tree, QStringLiteral("push button"), QStringLiteral("碰"));
  ASSERT_NE(pung, nullptr);
  EXPECT_EQ(pung->description, QStringLiteral("按 P"));
  EXPECT_EQ(Named(tree, QStringLiteral("push button"), QStringLiteral("过"))->description,
            QStringLiteral("按 G"));
  // Only what is offered is there: no win, no kong.
  EXPECT_EQ(Named(tree, QStringLiteral("push button"), QStringLiteral("胡")), nullptr);
  EXPECT_EQ(Named(tree, QStringLiteral("push button"), QStringLiteral("杠")), nullptr);
  EXPECT_NE(Named(tree, QStringLiteral("label"), QStringLiteral("请选择：碰 P，过 G")), nullptr);
  // The four seats are read with their coins, the own one first.
  QStringList seats;
  for (const Node& n : tree) {
    if (n.description.contains(QStringLiteral("金币"))) seats << n.role + QLatin1Char(' ') + n.name;
  }
  ASSERT_EQ(seats.size(), 4) << qPrintable(seats.join(QLatin1Char('\n')));
  EXPECT_TRUE(seats[0].contains(QStringLiteral("你："))) << qPrintable(seats[0]);

  // From here on a listener hears what the client tells. Tab until the listener hears the highlighted button
  // take the focus: then the client knows of the listener.
  ChildProcess listener(QStringLiteral("atspi listener"));
  ASSERT_TRUE(
      listener.Start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QIMBO_ATSPI_CLIENT), QStringLiteral("--listen"), QStringLiteral("300")},
                     Environment()));
  ASSERT_GE(listener.WaitForLine([](const QString& l) { return l == QLatin1String("listening"); }, 30000), 0)
      << qPrintable(listener.Report());
  const auto heard = [&](const QString& event, const QString& role, const QString& name, int from) {
    return listener.WaitForLine(
        [&](const QString& l) {
          const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
          return o["event"].toString() == event && o["role"].toString() == role &&
                 (name.isEmpty() || o["name"].toString() == name);
        },
        2000, from);
  };
  const QString focused = QStringLiteral("object:state-changed:focused");
  int at = -1;
  for (int tries = 0; tries < 15 && at < 0; ++tries) {
    PressKey(QStringLiteral("Tab"));
    at = heard(focused, QStringLiteral("push button"), QString(), 0);
  }
  ASSERT_GE(at, 0) << "no focus change heard for Tab's button\n" << qPrintable(listener.Report());

  // The pass by G; mei's 1 characters bring the next offer, read out as the notice's new name.
  PressKey(QStringLiteral("g"));
  ASSERT_TRUE(WaitForScene([](const SceneDump& d) { return d.Visible("KeyHint", 1); }, "the pung offered"));
  const int offerHeard = heard(QStringLiteral("object:property-change:accessible-name"),
                               QStringLiteral("label"), QStringLiteral("请选择：碰 P，过 G"), at + 1);
  EXPECT_GE(offerHeard, 0) << "the offer was not told\n" << qPrintable(listener.Report());
  at = std::max(at, offerHeard);
  PressKey(QStringLiteral("p"));
  const int east = FacePicture(4, 0x11);
  ASSERT_TRUE(WaitForScene([&](const SceneDump& s) { return s.OwnTileShowing(east, kHandY) != nullptr; },
                           "jane's turn after the pung"));

  // The first Right picks the leftmost tile: the reader hears it take the focus, and the tree has it
  // selected, by its name.
  PressKey(QStringLiteral("Right"));
  std::optional<SceneDump> d = WaitForScene([](const SceneDump& s) { return RaisedOwnTile(s) != nullptr; },
                                            "a tile raised by the arrow");
  ASSERT_TRUE(d);
  const QString name = QString::fromStdString(access::TileWords(TileOfPicture(RaisedOwnTile(*d)->picture)));
  ASSERT_FALSE(name.isEmpty());
  EXPECT_GE(heard(focused, QStringLiteral("list item"), name, at + 1), 0)
      << "the picked tile's focus was not told\n"
      << qPrintable(listener.Report());
  tree = WaitForTree(
      [&](const std::vector<Node>& t) {
        for (const Node& n : t) {
          if (n.role == QLatin1String("list item") && n.states.contains(QStringLiteral("selected")))
            return n.name == name;
        }
        return false;
      },
      "the picked tile selected in the tree");
  int selected = 0;
  for (const Node& n : tree) {
    if (n.role != QLatin1String("list item")) continue;
    selected += n.states.contains(QStringLiteral("selected"));
    EXPECT_TRUE(n.description.contains(QStringLiteral("共"))) << qPrintable(n.description);
  }
  EXPECT_EQ(selected, 1);

  // The hand goes on by keys to the scenario's end.
  bool raised = RaisedOwnTile(*d)->picture == east;
  int previous = RaisedOwnTile(*d)->index;
  for (int step = 0; step < 14 && !raised; ++step) {
    PressKey(QStringLiteral("Right"));
    d = WaitForScene(
        [&](const SceneDump& s) {
          const Shown* t = RaisedOwnTile(s);
          return t != nullptr && t->index != previous;
        },
        "the next tile raised by the arrow");
    ASSERT_TRUE(d);
    previous = RaisedOwnTile(*d)->index;
    raised = RaisedOwnTile(*d)->picture == east;
  }
  ASSERT_TRUE(raised);
  PressKey(QStringLiteral("Return"));
  ExpectScenarioPassed();
}

}  // namespace
}  // namespace qimbo::testing
