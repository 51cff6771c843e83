// The web view module: the operator's advertisement pages in a Qt WebEngine view, fenced in. Only http and
// https pages load; a page cannot open windows, reach local files, download anything, talk to the program
// or show a context menu. Pages keep nothing on disk: the profile lives in memory only.
#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "desktop/web_view.h"
#include "shell/web_address.h"

namespace qimbo::desktop {
namespace {

bool IsWebUrl(const QUrl& url) {
  return shell::IsWebAddress(url.toString(QUrl::FullyEncoded).toStdString());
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

extern "C" Q_DECL_EXPORT qimbo::desktop::WebView* qimbo_make_web_view(QWidget* parent,
                                                                      std::function<void(bool)> finished) {
  return new qimbo::desktop::EngineView(parent, std::move(finished));
}
