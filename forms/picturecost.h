#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>

class QIODevice;

namespace forms {

// What decoding a picture would take, worked out from its header before any
// of it is decoded: the memory the decoder allocates at its peak and the
// pixels it goes through (a JPEG is decoded row by row from the top down to
// the bottom of the part that shows).
struct DecodeCost {
    bool known = false; // false: the header could not be read
    qint64 bytes = 0;
    qint64 pixels = 0;
};

// The bounds a picture must keep to be decoded at all. 192 MiB holds an
// 8000 x 6000 photograph decoded whole (48 megapixels at 4 bytes), the
// largest that common cameras and phones take, and more than an 8K screen
// shows; with what the lock itself takes, the programs stay under 300 MiB
// whatever the picture. 256 megapixels gets a 200-megapixel photograph's
// rows down to the middle of the screen, twice over.
constexpr qint64 kDecodeBytesBound = qint64(192) << 20;
constexpr qint64 kDecodePixelsBound = qint64(256) << 20;

// What the first bytes of `file` say it is: "bmp", "jpeg", "gif" or "png",
// the formats the loader decodes, or empty for anything else (a picture's
// name is no promise of what it holds). The file stays where it stood.
QByteArray PictureFormat(QIODevice& file);

// `format` is what PictureFormat found, `size` and `decoded` the size and
// pixel format the reader reports, `part` what would be decoded of it (the
// whole picture but for a JPEG larger than the screen) and `shown` the part
// kept. A GIF and a JPEG are read from `file`, whose header says more than
// the reader tells; `abandoned` ends the reading.
DecodeCost CostOfDecoding(const QByteArray& format, QSize size, QImage::Format decoded,
                          const QRect& part, QSize shown, QIODevice& file,
                          const std::atomic<bool>& abandoned);

} // namespace forms
