/*
 * Shows advertisement pages in a web view whose library is loaded at the first page that can be
 * shown. Navigate checks the address, makes the view once and hands it the page; the outcome, good
 * or bad, comes back through Report on a later turn of the event loop. The host must be set before
 * Navigate, or the page is reported as failed. Follow places and shows the view, which starts
 * hidden, and an event filter passes F1 to F6 from the view to the table.
 */
#include "desktop/web_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "desktop/folders.h"
#include "desktop/scene_painter.h"
#include "desktop/table_scale.h"
#include "shell/web_address.h"

namespace qimbo::desktop {

namespace {

// The module is loaded once for both panels and stays for the run.
MakeWebViewFunction LoadModule(const QString& path, QString* error) {
  static QLibrary* library = nullptr;
  static MakeWebViewFunction make = nullptr;
  // Only success is remembered here. The library object is made from the path of the first call,
  // so a different path given later has no effect.
  if (make) return make;
  if (!library) library = new QLibrary(path);
  make = reinterpret_cast<MakeWebViewFunction>(library->resolve(kMakeWebView));
  if (!make) *error = library->errorString();
  return make;
}

// Looks at the key presses of the whole program (the web engine makes the widget that takes a page's keys
// itself, inside the view, whenever it likes) and takes the table's function keys out of the view's.
class TableKeysFirst : public QObject {
 public:
  TableKeysFirst(QWidget* view, QWidget* table) : QObject(view), view_(view), table_(table) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() < Qt::Key_F1 || key->key() > Qt::Key_F6) return false;
    auto* widget = qobject_cast<QWidget*>(target);
    // The copy sent below passes through this same filter with the table as its target. The table
    // is not inside the view, so the copy goes on to be delivered.
    if (!widget || !table_ || !view_ || (widget != view_ && !view_->isAncestorOf(widget))) return false;
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(table_, &copy);
    // Swallows the original press, so the page does not get it as well.
    return true;
  }

 private:
  // These become null when a widget is destroyed, which the filter checks before using them.
  QPointer<QWidget> view_, table_;
};

}  // namespace

void SendTableKeysFirst(QWidget* view, QWidget* table) {
  new TableKeysFirst(view, table);
}

QString WebViewModulePath() {
  const QString named = qEnvironmentVariable("QIMBO_WEBVIEW_MODULE");
  if (!named.isEmpty()) return named;
  return QDir(ModuleFolder()).filePath(QStringLiteral("libqimbo_webview.so"));
}

bool WebPanelsOnGraphicsCard() {
  return qEnvironmentVariable("QIMBO_WEB_GPU") == QLatin1String("1");
}

QtWebPanel::QtWebPanel(const CoreEvents& events, QString modulePath)
    : events_(events), modulePath_(std::move(modulePath)) {}

QtWebPanel::~QtWebPanel() = default;

QWidget* QtWebPanel::View() const {
  return view_ ? view_->Widget() : nullptr;
}

void QtWebPanel::SetHandlers(Handler pageComplete, Handler navigationError) {
  pageComplete_ = std::move(pageComplete);
  navigationError_ = std::move(navigationError);
}

void QtWebPanel::Report(bool loaded) {
  QTimer::singleShot(0, [this, loaded] {
    // The handler is chosen when the timer fires, so one set after the request still gets the
    // answer.
    const Handler& h = loaded ? pageComplete_ : navigationError_;
    if (!h) return;
    h();
    events_.Ran();
  });
}

void QtWebPanel::Navigate(const std::string& address) {
  if (!shell::IsWebAddress(address) || !host_ || moduleFailed_) {
    Report(false);
    return;
  }
  if (!view_) {
    QString error;
    const MakeWebViewFunction make = LoadModule(modulePath_, &error);
    if (!make) {
      // Play goes on without advertisements.
      std::fprintf(stderr, "qimbo: the advertisement panels stay empty: %s\n", qPrintable(error));
      // From now on each Navigate fails at the check above without trying the module again.
      moduleFailed_ = true;
      Report(false);
      return;
    }
    view_.reset(make(host_, WebPanelsOnGraphicsCard(), [this](bool loaded) { Report(loaded); }));
    view_->Widget()->hide();
    SendTableKeysFirst(view_->Widget(), host_);
  }
  view_->Load(QString::fromStdString(address));
}

void QtWebPanel::Follow(const scene::Control& control, double scale) {
  if (!view_) return;
  QWidget* w = view_->Widget();
  const QRect place = ScaledPlace(DesignPlace(control, 1.0), scale);
  if (place != w->geometry()) w->setGeometry(place);
  // An empty place hides the view even when its control is marked visible.
  const bool show = control.visible && !place.isEmpty();
  // Visibility is asked relative to the parent, so a hidden table does not make a shown view look
  // hidden and be raised again on each call.
  if (show != w->isVisibleTo(w->parentWidget())) {
    w->setVisible(show);
    if (show) w->raise();
  }
}

}  // namespace qimbo::desktop
