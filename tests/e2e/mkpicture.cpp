// Writes a test picture: mkpicture FILE WIDTH HEIGHT (format from the suffix),
// or with "declared" after them a GIF or progressive JPEG of a few hundred
// bytes that only declares that size.
#include "../bombs.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int width = atoi(argv[2]), height = atoi(argv[3]);
    if (argc == 5) {
        const QByteArray bomb = file.endsWith(".gif") ? GifDeclaring(width, height)
                                                      : JpegDeclaring(width, height, true);
        QFile out(file);
        return !bomb.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bomb) == bomb.size()
                   ? 0
                   : 1;
    }
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, img.width() / 2, img.height() / 2, Qt::darkCyan); // not all one colour
    p.end();
    QImageWriter writer(file);
    writer.setQuality(80);
    return writer.write(img) ? 0 : 1;
}
