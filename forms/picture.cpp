#include "forms/picture.h"

#include "forms/picturecost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace forms {
namespace {
// A decode still running after this is abandoned: the picture counts as one
// that cannot be read. The slowest picture within the bounds tried, a
// 48-megapixel photograph saved as PNG (114 MB), decodes in 1.2-1.4 s on a
// 2-core machine; the owner's clicks wait for the picture, so nobody waits
// longer than this to be asked for the password.
constexpr int kDecodeMs = 2000;
// An abandoned decode gives up at its next read: when the program ends, one
// still running after this is stuck in a read that does not return.
constexpr int kEndMs = 1000;

// The part of a picture of `size` that shows when centred in `viewport`, with
// a pixel to spare on each side for rounding.
QRect visiblePart(QSize size, QSize viewport) {
    const QPoint topLeft((size.width() - viewport.width()) / 2 - 1,
                         (size.height() - viewport.height()) / 2 - 1);
    return QRect(topLeft, viewport + QSize(2, 2)).intersected(QRect(QPoint(0, 0), size));
}

bool largerThan(QSize size, QSize viewport) {
    return viewport.isValid() && size.isValid() &&
           (size.width() > viewport.width() || size.height() > viewport.height());
}

// The file as the decoder reads it, opened once: its header and its
// pixels are read from the same file, whatever takes its name meanwhile.
// Once the decode is abandoned every read fails, and the decoder gives up
// where it stands.
class AbandonableFile : public QIODevice {
public:
    explicit AbandonableFile(const std::atomic<bool>& abandoned) : abandoned_(abandoned) {}
    ~AbandonableFile() override {
        file_.close();
        if (fd_ >= 0) ::close(fd_);
    }
    // A regular file only: a directory, a FIFO or a device such as /dev/zero
    // is no picture. Opened without waiting, so that a FIFO never holds the
    // open until a writer comes; on a regular file the flag changes nothing.
    bool openRegular(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(),
                     O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st;
        return fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
               file_.open(fd_, ReadOnly | Unbuffered, QFileDevice::DontCloseHandle) &&
               QIODevice::open(ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }

protected:
    qint64 readData(char* data, qint64 max) override {
        return abandoned_ ? -1 : file_.read(data, max);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int fd_ = -1;
    QFile file_;
    const std::atomic<bool>& abandoned_;
};

bool decode(const QString& path, Picture* picture, QSize viewport,
            const std::atomic<bool>& abandoned) {
    if (path.isEmpty()) {
        *picture = Picture();
        return true;
    }
    AbandonableFile file(abandoned);
    if (!file.openRegular(path)) return false;
    // The decoder and the bounds go by what the file holds, whatever its
    // name; a format of any other kind is not decoded at all.
    const QByteArray format = PictureFormat(file);
    if (format.isEmpty()) return false;
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    // Larger than the screen, it is decoded only where it shows when the
    // format can do that (JPEG), and otherwise decoded whole and cut to it.
    const bool larger = largerThan(size, viewport);
    const QRect shown = larger ? visiblePart(size, viewport) : QRect(QPoint(), size);
    const bool clips = larger && reader.supportsOption(QImageIOHandler::ClipRect);
    const QRect part = clips ? shown : QRect(QPoint(), size);
    // The header is read again from the start; the reader then carries on
    // from where it stood.
    const QImage::Format decoded = reader.imageFormat();
    const qint64 at = file.pos();
    if (!file.seek(0)) return false;
    const DecodeCost cost =
        CostOfDecoding(format, size, decoded, part, shown.size(), file, abandoned);
    if (!cost.known || cost.bytes > kDecodeBytesBound || cost.pixels > kDecodePixelsBound ||
        !file.seek(at))
        return false;
    if (clips) reader.setClipRect(part);
    QImage image = reader.read();
    if (image.isNull() || abandoned) return false;
    if (clips) {
        *picture = Picture(size, std::move(image), part.topLeft());
    } else if (largerThan(image.size(), viewport)) {
        const QRect keep = visiblePart(image.size(), viewport);
        *picture = Picture(image.size(), image.copy(keep), keep.topLeft());
    } else {
        *picture = Picture(std::move(image));
    }
    picture->setSource(path);
    return true;
}

// What a file was when it was read: a prefetched picture counts only for the same.
struct FileStamp {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp& o) const {
        return path == o.path && size == o.size && modified == o.modified;
    }
};

FileStamp stampOf(const QString& path) {
    const QFileInfo info(path);
    return {path, info.size(), info.lastModified()};
}

// A decode on a thread of its own. The thread writes the result, then `done`;
// the user-interface thread reads the result only after seeing `done`.
struct Job {
    std::atomic<bool> abandoned{false};
    std::atomic<bool> done{false};
    QDeadlineTimer deadline{kDecodeMs, Qt::PreciseTimer};
    QSize viewport;
    FileStamp stamp;
    bool ok = false;
    Picture picture;
};

// Everything below, but the threads' own work, is the user-interface thread's.
struct Worker {
    std::shared_ptr<Job> job;
    std::thread thread;
};
std::vector<Worker>& workers() {
    static std::vector<Worker> all;
    return all;
}
// Where the threads say they are done, and who waits for which.
QObject*& doneNotices() {
    static QObject* notices = nullptr;
    return notices;
}
std::vector<std::pair<const Job*, QEventLoop*>>& waits() {
    static std::vector<std::pair<const Job*, QEventLoop*>> all;
    return all;
}

void joinFinished() {
    auto& all = workers();
    for (auto w = all.begin(); w != all.end();) {
        if (!w->job->done) {
            ++w;
            continue;
        }
        w->thread.join();
        w = all.erase(w);
    }
}

std::shared_ptr<Job> start(std::function<QString()> path, QSize viewport) {
    joinFinished();
    if (!doneNotices()) {
        doneNotices() = new QObject;
        qAddPostRoutine([] { EndPictureDecodes(); });
        // The toolkit's own check of what its decoders allocate, to the same
        // bound (by default it refuses a 48-megapixel picture).
        QImageReader::setAllocationLimit(int(kDecodeBytesBound >> 20));
    }
    QObject* notices = doneNotices();
    std::shared_ptr<Job> job;
    try {
        // Its place first: a running thread that is not kept ends the program.
        workers().reserve(workers().size() + 1);
        job = std::make_shared<Job>();
        job->viewport = viewport;
        std::thread thread([job, notices, path = std::move(path)] {
            try {
                const QString file = path();
                job->stamp = stampOf(file);
                job->ok =
                    !file.isEmpty() && decode(file, &job->picture, job->viewport, job->abandoned);
            } catch (...) { // no memory for it: a picture that cannot be read
                job->ok = false;
            }
            job->done = true;
            QMetaObject::invokeMethod(
                notices,
                [job] {
                    for (const auto& [waited, loop] : waits())
                        if (waited == job.get()) loop->quit();
                },
                Qt::QueuedConnection);
        });
        workers().push_back({job, std::move(thread)});
    } catch (...) { // no memory or no thread to be had
        return nullptr;
    }
    return job;
}

// Waits on the event loop, which keeps the screen guarded meanwhile. What
// the user types or clicks waits for the picture, as it would if the picture
// were decoded here. False when the decode ran past its time, or the program
// is ending.
bool waitFor(const std::shared_ptr<Job>& job) {
    if (!job->done && !job->deadline.hasExpired()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(int(job->deadline.remainingTime()));
        waits().push_back({job.get(), &loop});
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        waits().pop_back();
    }
    if (job->done) return true;
    job->abandoned = true;
    return false;
}

std::shared_ptr<Job>& prefetched() {
    static std::shared_ptr<Job> job;
    return job;
}

bool& skipNext() {
    static bool skip = false;
    return skip;
}
} // namespace

bool EndPictureDecodes() {
    auto& all = workers();
    for (Worker& w : all)
        w.job->abandoned = true;
    const QDeadlineTimer deadline(kEndMs);
    const auto running = [&all] {
        return std::any_of(all.begin(), all.end(), [](const Worker& w) { return !w.job->done; });
    };
    while (running() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    joinFinished();
    if (!all.empty()) {
        // Stuck: they end with the process. The notices stay, for one that
        // comes back to say it is done.
        for (Worker& w : all)
            w.thread.detach();
        all.clear();
        return false;
    }
    delete std::exchange(doneNotices(), nullptr);
    return true;
}

void PrefetchPicture(std::function<QString()> path, QSize viewport) {
    prefetched() = start(std::move(path), viewport);
}

void SkipNextPicture() {
    skipNext() = true;
}

bool LoadPicture(const QString& path, Picture* picture, QSize viewport) {
    if (std::exchange(skipNext(), false) && !path.isEmpty()) return false;
    if (const std::shared_ptr<Job> head = std::exchange(prefetched(), nullptr)) {
        if (!waitFor(head)) return false;
        if (!path.isEmpty() && head->viewport == viewport && head->stamp == stampOf(path)) {
            if (head->ok) *picture = std::move(head->picture);
            return head->ok;
        }
    }
    if (path.isEmpty()) {
        *picture = Picture();
        return true;
    }
    const std::shared_ptr<Job> job = start([path] { return path; }, viewport);
    if (!job || !waitFor(job)) return false;
    if (job->ok) *picture = std::move(job->picture);
    return job->ok;
}

} // namespace forms
