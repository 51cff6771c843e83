#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QPointer>
#include <QString>

#include "desktop/core_events.h"
#include "platform/hall_link.h"

namespace qimbo::desktop {

// The table's side of the hall link: the hall window with a title is the Unix stream socket named after that
// title in the runtime folder. The window "exists" while the link is held or can be made at once; the hall's
// messages arrive on the same connection.
class HallLinkClient : public platform::HallLink {
 public:
  // An empty runtime folder finds no hall at all.
  HallLinkClient(QString runtimeDir, const CoreEvents& events);
  ~HallLinkClient() override;

  bool Find(const std::string& title) override;
  bool Post(const std::string& title, std::uint32_t message, std::uint32_t wParam,
            std::uint32_t lParam) override;
  void SetMessageHandler(MessageHandler handler) override;
  void SetClosedHandler(ClosedHandler handler) override;
  std::string SetupFault() const override { return fault_; }

  // Messages written but not yet taken by the hall.
  qint64 PendingWriteBytes() const;
  // A hall that stops reading gets no more than this waiting for it; later messages are dropped.
  static constexpr qint64 kMaxPendingBytes = 64 * 1024;

 private:
  void Drop();
  void OnReadyRead();

  QString runtimeDir_;
  const CoreEvents& events_;
  QPointer<QLocalSocket> socket_;
  std::string title_;
  QByteArray pending_;  // a record not yet complete
  MessageHandler handler_;
  ClosedHandler closed_;
  std::string fault_;
  bool droppingSaid_ = false;  // the drop of messages to a hall that does not read has been reported
};

}  // namespace qimbo::desktop
