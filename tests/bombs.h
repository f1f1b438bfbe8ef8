#pragma once

// Pictures of a few hundred bytes that declare a huge size: a header and
// next to nothing of pixels, as found to keep a decoder busy for seconds.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

// A GIF whose logical screen is width x height, with one 1x1 image on it.
inline QByteArray GifDeclaring(int width, int height) {
    QByteArray gif("GIF89a");
    const auto word = [&](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char(v >> 8 & 0xFF));
    };
    word(width);
    word(height);
    gif.append("\x80\x00\x00", 3);             // a global colour table of 2
    gif.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
    gif.append('\x2c');                        // the image: at 0,0, 1x1
    for (int v : {0, 0, 1, 1})
        word(v);
    gif.append('\x00');
    gif.append("\x02\x02\x44\x01\x00\x3b", 6); // its pixel, the end
    return gif;
}

// A grey JPEG, progressive or not, whose frame says width x height, with the
// scans of a 16x16 one.
inline QByteArray JpegDeclaring(int width, int height, bool progressive) {
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(10);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(grey)) return QByteArray();
    QByteArray jpeg = buffer.data();
    const int frame = int(jpeg.indexOf(progressive ? "\xff\xc2" : "\xff\xc0"));
    if (frame < 0) return QByteArray();
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}
