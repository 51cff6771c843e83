// Paints the hall's menu icon, a one-of-dots mahjong tile standing on its green back, at each size desktops
// ask for: qimbo-paint-icon FOLDER writes FOLDER/<n>x<n>/qimbo.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage PaintIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  const double radius = s * 0.12;
  // The tile's green back shows below its ivory face, as a tile stands on the table.
  const QRectF back(s * 0.14, s * 0.08, s * 0.72, s * 0.88);
  const QRectF face(s * 0.14, s * 0.04, s * 0.72, s * 0.80);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1E, 0x6B, 0x3A));
  p.drawRoundedRect(back, radius, radius);
  QLinearGradient ivory(face.topLeft(), face.bottomRight());
  ivory.setColorAt(0, QColor(0xFF, 0xFC, 0xF0));
  ivory.setColorAt(1, QColor(0xE8, 0xE0, 0xC8));
  p.setBrush(ivory);
  p.setPen(QPen(QColor(0x9A, 0x8F, 0x70), qMax(1.0, s / 64)));
  p.drawRoundedRect(face, radius, radius);
  // One dot: red centre, blue and green rings.
  const QPointF centre = face.center();
  const double r = face.width() * 0.36;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1F, 0x4E, 0xA8));
  p.drawEllipse(centre, r, r);
  p.setBrush(QColor(0xFF, 0xFC, 0xF0));
  p.drawEllipse(centre, r * 0.78, r * 0.78);
  p.setBrush(QColor(0x2E, 0x8B, 0x57));
  p.drawEllipse(centre, r * 0.62, r * 0.62);
  p.setBrush(QColor(0xC8, 0x1E, 0x1E));
  p.drawEllipse(centre, r * 0.40, r * 0.40);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: qimbo-paint-icon FOLDER\n", stderr);
    return 2;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("%1x%1").arg(size));
    QDir().mkpath(folder);
    if (!PaintIcon(size).save(QDir(folder).filePath(QStringLiteral("qimbo.png")))) {
      std::fprintf(stderr, "qimbo-paint-icon: cannot write into %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
