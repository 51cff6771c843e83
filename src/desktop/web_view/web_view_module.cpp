// The web view module: the operator's advertisement pages in a Qt WebEngine view, fenced in. Only http and
// https pages load; a page cannot open windows, reach local files, download anything, talk to the program
// or show a context menu. Pages keep nothing on disk: the profile lives in memory only.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "desktop/web_view.h"
#include "shell/web_address.h"

// Qt's own shared graphics context, the one Qt makes at start-up when the application asks for shared
// contexts; exported by Qt Gui for the modules that need it, the web engine among them.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace qimbo::desktop {
namespace {

bool IsWebUrl(const QUrl& url) {
  return shell::IsWebAddress(url.toString(QUrl::FullyEncoded).toStdString());
}

// Before the engine starts. The program makes no graphics context at its start (a table without
// advertisements never needs one), but the engine reads the format of the shared context Qt would have made
// there: it is made now, as Qt makes it, when the first panel has a page. Pages drawn in software then need
// no context in the view that shows them on the table, and the table window stays a plain window.
void ChooseRendering(bool onGraphicsCard) {
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  if (!qt_gl_global_share_context()) {
    auto* shared = new QOpenGLContext(QCoreApplication::instance());
    shared->setFormat(QSurfaceFormat::defaultFormat());
    shared->create();
    qt_gl_set_global_share_context(shared);
  }
  if (onGraphicsCard) return;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu")) {
    flags.append(flags.isEmpty() ? "" : " ").append("--disable-gpu");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
}

// One profile for both panels, without a storage name: nothing of the pages goes to disk.
QWebEngineProfile* Profile() {
  static QWebEngineProfile* profile = [] {
    auto* p = new QWebEngineProfile(QCoreApplication::instance());
    p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* s = p->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // Downloads are never accepted: an unanswered request is cancelled.
    return p;
  }();
  return profile;
}

class FencedPage : public QWebEnginePage {
 public:
  explicit FencedPage(QObject* parent) : QWebEnginePage(Profile(), parent) {
    // Camera, microphone, location and the like: always no.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
              setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return IsWebUrl(url); }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {
  }
};

class EngineView : public WebView {
 public:
  EngineView(QWidget* parent, std::function<void(bool)> finished)
      : view_(new QWebEngineView(parent)), finished_(std::move(finished)) {
    auto* page = new FencedPage(view_);
    view_->setPage(page);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setAcceptDrops(false);
    view_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(page, &QWebEnginePage::loadingChanged, view_, [this](const QWebEngineLoadingInfo& info) {
      if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
      // A page the server answers with an error status is a failed load too.
      const bool httpError =
          info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400;
      finished_(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !httpError);
    });
  }

  ~EngineView() override { delete view_.data(); }

  QWidget* Widget() override { return view_; }

  void Load(const QString& address) override {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !IsWebUrl(url)) {
      finished_(false);
      return;
    }
    view_->load(url);
  }

 private:
  QPointer<QWebEngineView> view_;  // a child of the table; gone with it when the table window closes first
  std::function<void(bool)> finished_;
};

}  // namespace
}  // namespace qimbo::desktop

extern "C" Q_DECL_EXPORT qimbo::desktop::WebView* qimbo_make_web_view(QWidget* parent, bool onGraphicsCard,
                                                                      std::function<void(bool)> finished) {
  qimbo::desktop::ChooseRendering(onGraphicsCard);
  return new qimbo::desktop::EngineView(parent, std::move(finished));
}
