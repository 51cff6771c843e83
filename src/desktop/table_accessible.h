#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "access/table_reading.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

class TableItemAccessible;

// What assistive technology sees of the painted table: one accessible child for each thing the core's table
// reading lists (the notice, the own tiles, the claims on offer, the seats, the main buttons). The reading
// is taken only when a screen reader asks and the scene has changed since, never while painting; and the
// reader hears of a moved pick and of new offers as they happen.
class TableReader {
 public:
  TableReader(const Client& client, QWidget& table);
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // After the scene changed: tells a listening screen reader of a moved pick and of new offers.
  void Follow();

  int Count() const;
  const access::Item* ItemAt(int i) const;
  // The item an accessible child stands for, or null once it has gone from the table.
  const access::Item* ItemOf(const std::pair<std::string, int>& key) const;
  int IndexOf(const std::pair<std::string, int>& key) const;
  QAccessibleInterface* Child(int i) const;
  QWidget& Table() const { return table_; }

 private:
  void Refresh() const;
  QAccessibleInterface* InterfaceOf(const access::Item& item) const;

  const Client& client_;
  QWidget& table_;
  mutable std::vector<access::Item> items_;
  mutable unsigned long long readRevision_ = ~0ull;
  // One interface per control, kept for the table's life, so that a tile keeps its identity as it moves.
  mutable std::map<std::pair<std::string, int>, TableItemAccessible*> children_;
  access::Moment heard_;
};

// The table widget's own interface: its child widgets (the chat input) and then the reader's children.
class TableAccessible : public QAccessibleWidget {
 public:
  TableAccessible(QWidget* table, TableReader& reader);
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;

 private:
  TableReader& reader_;
};

// Makes the table's interface for a TableView; installed once at start-up.
void InstallTableAccessibility();

}  // namespace qimbo::desktop
