#include "desktop/web_panel.h"

#include <QDir>
#include <QLibrary>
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
  if (make) return make;
  if (!library) library = new QLibrary(path);
  make = reinterpret_cast<MakeWebViewFunction>(library->resolve(kMakeWebView));
  if (!make) *error = library->errorString();
  return make;
}

}  // namespace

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
      moduleFailed_ = true;
      Report(false);
      return;
    }
    view_.reset(make(host_, WebPanelsOnGraphicsCard(), [this](bool loaded) { Report(loaded); }));
    view_->Widget()->hide();
  }
  view_->Load(QString::fromStdString(address));
}

void QtWebPanel::Follow(const scene::Control& control, double scale) {
  if (!view_) return;
  QWidget* w = view_->Widget();
  const QRect place = ScaledPlace(DesignPlace(control, 1.0), scale);
  if (place != w->geometry()) w->setGeometry(place);
  const bool show = control.visible && !place.isEmpty();
  if (show != w->isVisibleTo(w->parentWidget())) {
    w->setVisible(show);
    if (show) w->raise();
  }
}

}  // namespace qimbo::desktop
