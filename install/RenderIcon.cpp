// Renders an SVG picture into a square PNG file during the build:
//   sokuro_render_icon IN.svg OUT.png SIZE
// Fails when the picture cannot be read, renders to nothing at all, or the
// PNG cannot be written.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

namespace {

bool HasVisiblePixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  bool sizeOk = false;
  const int size = args.size() == 4 ? args[3].toInt(&sizeOk) : 0;
  if (!sizeOk || size <= 0) {
    std::fprintf(stderr, "usage: sokuro_render_icon IN.svg OUT.png SIZE\n");
    return 2;
  }
  QSvgRenderer renderer(args[1]);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "sokuro_render_icon: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  if (!HasVisiblePixel(image)) {
    std::fprintf(stderr, "sokuro_render_icon: %s renders to nothing\n", qPrintable(args[1]));
    return 1;
  }
  if (!image.convertToFormat(QImage::Format_ARGB32).save(args[2], "PNG")) {
    std::fprintf(stderr, "sokuro_render_icon: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}
