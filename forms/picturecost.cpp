#include "forms/picturecost.h"

#include <QIODevice>

#include <algorithm>

namespace forms {
namespace {

qint64 area(QSize s) {
    return qint64(s.width()) * s.height();
}

qint64 bytesPerPixel(QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return format == QImage::Format_Invalid || depth <= 0 ? 4 : std::max(1, depth / 8);
}

// What of a JPEG's frame header the decoder's memory depends on.
struct JpegFrame {
    bool found = false;
    bool progressive = false;
    bool oneScan = true; // the first scan holds every component
    int width = 0, height = 0;
    int components = 0;
    int h[4] = {}, v[4] = {};
};

int byteAt(QIODevice& file) {
    char c;
    return file.getChar(&c) ? uchar(c) : -1;
}

int wordAt(QIODevice& file) {
    const int high = byteAt(file), low = byteAt(file);
    return high < 0 || low < 0 ? -1 : high << 8 | low;
}

bool isFrameMarker(int m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// The markers up to the first scan, as the decoder reads them.
JpegFrame readJpegFrame(QIODevice& file, const std::atomic<bool>& abandoned) {
    JpegFrame f;
    if (byteAt(file) != 0xFF || byteAt(file) != 0xD8) return f;
    while (!abandoned) {
        int m = byteAt(file);
        while (m >= 0 && m != 0xFF) // stray bytes: the decoder looks for the next marker
            m = byteAt(file);
        while (m == 0xFF)
            m = byteAt(file);
        if (m < 0 || m == 0xD9) return f;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue; // markers without a segment
        const int length = wordAt(file);
        if (length < 2) return f;
        if (isFrameMarker(m) && !f.found) {
            f.found = true;
            f.progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
            byteAt(file); // precision
            f.height = wordAt(file);
            f.width = wordAt(file);
            f.components = byteAt(file);
            if (f.height <= 0 || f.width <= 0 || f.components < 1 || f.components > 4) {
                f.found = false;
                return f;
            }
            for (int c = 0; c < f.components; ++c) {
                byteAt(file); // component id
                const int sampling = byteAt(file);
                byteAt(file); // quantisation table
                f.h[c] = std::clamp(sampling >> 4, 1, 4);
                f.v[c] = std::clamp(sampling & 15, 1, 4);
            }
            const qint64 rest = length - 8 - 3 * f.components;
            if (rest > 0 && file.skip(rest) != rest) return f;
            continue;
        }
        if (m == 0xDA) { // the first scan
            f.oneScan = byteAt(file) >= f.components;
            return f;
        }
        if (file.skip(length - 2) != length - 2) return f;
    }
    return f;
}

// A progressive JPEG, or one whose first scan leaves out a component, keeps
// the coefficients of the whole picture until its last scan: 64 of 2 bytes
// a block, in whole rows and columns of each component's sampling.
qint64 coefficientBytes(const JpegFrame& f) {
    int hmax = 1, vmax = 1;
    for (int c = 0; c < f.components; ++c) {
        hmax = std::max(hmax, f.h[c]);
        vmax = std::max(vmax, f.v[c]);
    }
    qint64 bytes = 0;
    for (int c = 0; c < f.components; ++c) {
        const qint64 w = (qint64(f.width) * f.h[c] + hmax - 1) / hmax;
        const qint64 h = (qint64(f.height) * f.v[c] + vmax - 1) / vmax;
        const qint64 columns = ((w + 7) / 8 + f.h[c] - 1) / f.h[c] * f.h[c];
        const qint64 rows = ((h + 7) / 8 + f.v[c] - 1) / f.v[c] * f.v[c];
        bytes += columns * rows * 64 * 2;
    }
    return bytes;
}

// A GIF is decoded onto its logical screen, whatever size its first image
// (which is what the reader reports) has.
QSize gifScreen(QIODevice& file) {
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("GIF")) return QSize();
    const auto word = [&](int at) { return uchar(head[at]) | uchar(head[at + 1]) << 8; };
    return QSize(word(6), word(8));
}

} // namespace

QByteArray PictureFormat(QIODevice& file) {
    const QByteArray head = file.peek(8);
    if (head.startsWith("BM")) return "bmp";
    if (head.startsWith("\xFF\xD8")) return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return "png";
    return QByteArray();
}

DecodeCost CostOfDecoding(const QByteArray& format, QSize size, QImage::Format decoded,
                          const QRect& part, QSize shown, QIODevice& file,
                          const std::atomic<bool>& abandoned) {
    DecodeCost cost;
    if (size.isEmpty()) return cost;
    // The part that shows, copied out of a picture decoded whole.
    const qint64 kept = part.size() == shown ? 0 : area(shown) * 4;
    if (format == "jpeg") {
        const JpegFrame f = readJpegFrame(file, abandoned);
        if (!f.found) return cost;
        const bool wholeBuffer = f.progressive || !f.oneScan;
        cost.known = true;
        cost.bytes = area(part.size()) * bytesPerPixel(decoded) + qint64(f.width) * 4 +
                     (wholeBuffer ? coefficientBytes(f) : 0);
        cost.pixels =
            qint64(f.width) * (part.bottom() + 1) + (wholeBuffer ? qint64(f.width) * f.height : 0);
        return cost;
    }
    if (format == "gif") {
        const QSize screen = gifScreen(file);
        if (!screen.isValid()) return cost;
        const QSize canvas = screen.expandedTo(size);
        cost.known = true;
        cost.bytes = (area(canvas) + area(size)) * 4 + kept;
        cost.pixels = area(canvas);
        return cost;
    }
    cost.known = true;
    cost.bytes = area(size) * bytesPerPixel(decoded) + kept;
    cost.pixels = area(size);
    return cost;
}

} // namespace forms
