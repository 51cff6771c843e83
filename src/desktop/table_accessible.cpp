/*
 * Gives assistive technology a tree of items for a table that is painted and so has no widgets to
 * describe it. The installed factory makes a TableAccessible for the table widget, which numbers
 * the real child widgets first and the reader's items after them. TableReader caches the core's
 * reading by scene revision and hands out one lasting interface per control. Such an interface
 * holds a key and not an item, and looks the item up again on each question, so it survives a new
 * reading. In the other direction, Follow compares two moments of the game and sends events for
 * what changed.
 */
#include "desktop/table_accessible.h"

#include <QAccessible>
#include <QWidget>
#include <QtGlobal>

#include "desktop/table_view.h"
#include "state/client.h"

namespace qimbo::desktop {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A notice, and a value outside the listed cases, reads as static text.
QAccessible::Role RoleOf(access::Role role) {
  switch (role) {
    case access::Role::Tile:
      return QAccessible::ListItem;
    case access::Role::Button:
      return QAccessible::PushButton;
    case access::Role::Seat:
      return QAccessible::Grouping;
    case access::Role::Notice:
      break;
  }
  return QAccessible::StaticText;
}

// Tells a listening screen reader; nothing is built when none listens.
void Tell(QAccessibleInterface* iface, QAccessible::Event what) {
  // Follow passes null when the control it looked for is not in the reading.
  if (iface == nullptr) return;
  QAccessibleEvent event(iface, what);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

// One thing on the painted table, named by the control it stands for.
class TableItemAccessible : public QAccessibleInterface {
 public:
  // The key is kept instead of an Item pointer because Refresh replaces the items, which would
  // leave the pointer dangling.
  TableItemAccessible(const TableReader& reader, std::pair<std::string, int> key)
      : reader_(reader), key_(std::move(key)) {}

  // Turns false once the control has left the reading, and true again if it comes back, since the
  // interface itself stays in the reader's map.
  bool isValid() const override { return reader_.ItemOf(key_) != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return reader_.Table().window() ? reader_.Table().window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(&reader_.Table());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const access::Item* item = reader_.ItemOf(key_);
    if (item == nullptr) return {};
    switch (t) {
      case QAccessible::Name:
        return Q(item->name);
      case QAccessible::Description:
        return Q(item->description);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const access::Item* item = reader_.ItemOf(key_);
    // An empty rectangle contains no point, so childAt passes over an item without width.
    if (item == nullptr || item->w <= 0) return {};
    const QRect local(qRound(item->x), qRound(item->y), qRound(item->w), qRound(item->h));
    return QRect(reader_.Table().mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::Role role() const override {
    const access::Item* item = reader_.ItemOf(key_);
    return item ? RoleOf(item->role) : QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const access::Item* item = reader_.ItemOf(key_);
    // An interface can outlive its item, so one that has gone answers as invisible.
    if (item == nullptr) {
      s.invisible = true;
      return s;
    }
    s.disabled = !item->enabled;
    if (item->role == access::Role::Tile || item->role == access::Role::Button) {
      s.focusable = true;
      s.selectable = item->role == access::Role::Tile;
    }
    if (item->selected) {
      s.selected = true;
      // Keyboard focus stays on the table widget, so the selected item stands in for it while the
      // table has the focus.
      s.focused = reader_.Table().hasFocus();
    }
    return s;
  }

 private:
  const TableReader& reader_;
  std::pair<std::string, int> key_;
};

TableReader::TableReader(const Client& client, QWidget& table) : client_(client), table_(table) {}

TableReader::~TableReader() {
  // Each interface was registered with Qt, so it is deleted through its id, which also takes it
  // out of Qt's cache. They must go with the reader, because they hold a reference to it.
  for (auto& [key, iface] : children_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

// Reads the table again only when the scene's revision differs from the last one read; the
// all-ones start value makes the first call read. Assigning the items invalidates Item pointers
// handed out earlier, so use such a pointer at once and do not keep it across a scene change.
void TableReader::Refresh() const {
  const unsigned long long revision = client_.scene.Revision();
  if (revision == readRevision_) return;
  readRevision_ = revision;
  items_ = access::ReadTable(client_);
}

int TableReader::Count() const {
  Refresh();
  return static_cast<int>(items_.size());
}

const access::Item* TableReader::ItemAt(int i) const {
  Refresh();
  // Out-of-range indexes give null, including the -1 of a failed IndexOf, which ItemOf passes
  // straight in.
  return i >= 0 && i < static_cast<int>(items_.size()) ? &items_[static_cast<std::size_t>(i)] : nullptr;
}

int TableReader::IndexOf(const std::pair<std::string, int>& key) const {
  Refresh();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].control == key.first && items_[i].index == key.second) return static_cast<int>(i);
  }
  return -1;
}

const access::Item* TableReader::ItemOf(const std::pair<std::string, int>& key) const {
  return ItemAt(IndexOf(key));
}

// Finds or makes the interface for a control. A control that leaves the table and returns under
// the same name and index gets its old interface back, which also lets indexOfChild compare
// pointers.
QAccessibleInterface* TableReader::InterfaceOf(const access::Item& item) const {
  std::pair<std::string, int> key{item.control, item.index};
  auto found = children_.find(key);
  if (found != children_.end()) return found->second;
  auto* iface = new TableItemAccessible(*this, key);
  QAccessible::registerAccessibleInterface(iface);
  children_.emplace(std::move(key), iface);
  return iface;
}

QAccessibleInterface* TableReader::Child(int i) const {
  const access::Item* item = ItemAt(i);
  return item ? InterfaceOf(*item) : nullptr;
}

// While no screen reader is active this returns before heard_ is touched, so the first call after
// one starts compares with the last moment noted, however old.
void TableReader::Follow() {
  if (!QAccessible::isActive()) return;
  const access::Moment now = access::Watch(client_);
  if (now == heard_) return;
  const access::Moment was = heard_;
  // Noted before any event is sent, so a call made in answer to an event would find nothing new.
  heard_ = now;
  Refresh();
  const auto find = [&](const char* control, int index) -> QAccessibleInterface* {
    const int i = IndexOf({control, index});
    return i >= 0 ? Child(i) : nullptr;
  };
  // New offers, or the start button waiting: the notice changes its words and asks to be read out.
  if ((now.offered != was.offered && now.offered != 0) || (now.startWaits && !was.startWaits)) {
    // Here -1 is the notice's own index in its key, not the not-found answer of IndexOf.
    QAccessibleInterface* notice = find("Pic1", -1);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Checked here because the notice's text is read directly, ahead of the null check in Tell.
    if (notice != nullptr) {
      QAccessibleAnnouncementEvent announcement(notice, notice->text(QAccessible::Name));
      announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
      QAccessible::updateAccessibility(&announcement);
    }
#endif
    Tell(notice, QAccessible::NameChanged);
    Tell(notice, QAccessible::Alert);
  }
  // The pick moved: the picked tile or button takes the reader's focus.
  if (now.selectedButton != was.selectedButton && now.selectedButton >= 0) {
    // If the selected button goes from -1 to 2, the child with the key AnNiu, 2 gets both events.
    // A button is tried before a tile, so one call never moves the focus to both.
    QAccessibleInterface* button = find("AnNiu", now.selectedButton);
    Tell(button, QAccessible::Focus);
    Tell(button, QAccessible::Selection);
  } else if (now.selectedTile != was.selectedTile && now.selectedTile >= 0 && now.selectedButton < 0) {
    QAccessibleInterface* tile = find("MJ_Image", now.selectedTile);
    Tell(tile, QAccessible::Focus);
    Tell(tile, QAccessible::Selection);
  }
}

TableAccessible::TableAccessible(QWidget* table, TableReader& reader)
    : QAccessibleWidget(table, QAccessible::Client), reader_(reader) {}

int TableAccessible::childCount() const {
  return QAccessibleWidget::childCount() + reader_.Count();
}

QAccessibleInterface* TableAccessible::child(int index) const {
  const int widgets = QAccessibleWidget::childCount();
  // With one child widget, index 0 is that widget and index 1 is the reader's child 0. The other
  // methods here must keep to the same numbering.
  if (index < widgets) return QAccessibleWidget::child(index);
  return reader_.Child(index - widgets);
}

int TableAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Items of the painted table are unknown to the base class, so they are told apart by type and
  // searched for here; one no longer in the reading gives -1.
  if (const auto* item = dynamic_cast<const TableItemAccessible*>(child)) {
    for (int i = 0; i < reader_.Count(); ++i) {
      if (reader_.Child(i) == item) return QAccessibleWidget::childCount() + i;
    }
    return -1;
  }
  return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* TableAccessible::childAt(int x, int y) const {
  // In front first: the reading lists the tiles and buttons before the seats behind them.
  for (int i = 0; i < childCount(); ++i) {
    // The point and the rectangles are both in screen coordinates. Child widgets have the lowest
    // indexes, so they win over painted items under the same point.
    QAccessibleInterface* c = child(i);
    if (c != nullptr && c->rect().contains(x, y)) return c;
  }
  return nullptr;
}

QString TableAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return QString::fromUtf8(access::kTableName);
  return QAccessibleWidget::text(t);
}

void InstallTableAccessibility() {
  // The factory is asked about every object that takes the focus, the web pages' own items too; only a
  // widget can be the table, and a cast is tried on widgets alone (the web engine's items do not bear one).
  QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
    // A null answer leaves the object to Qt's other factories.
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    if (auto* view = dynamic_cast<TableView*>(static_cast<QWidget*>(object))) {
      return new TableAccessible(view, view->Reader());
    }
    return nullptr;
  });
}

}  // namespace qimbo::desktop
