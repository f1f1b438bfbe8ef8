#include "forms/wipe.h"

#include <cstring>
#include <utility>

namespace forms {
namespace {
// The whole block the text lies in: what was cut off either end of it is
// still there, before and after it.
template <typename Text> void wipeBlock(Text& text) {
    auto& d = text.data_ptr(); // not detached: the characters where they lie
    if (text.capacity() > 0)
        explicit_bzero(d.data() - d.freeSpaceAtBegin(),
                       size_t(text.capacity()) * sizeof(*d.data()));
}
} // namespace

void Wipe(QString& text) {
    if (text.isDetached()) wipeBlock(text);
    text = QString();
}

void Wipe(QByteArray& bytes) {
    if (bytes.isDetached()) wipeBlock(bytes);
    bytes = QByteArray();
}

void WipeShared(QString& text) {
    wipeBlock(text);
}

void Replace(QByteArray& slot, QByteArray value) {
    Wipe(slot);
    slot = std::move(value);
}

void Replace(QString& slot, QString value) {
    Wipe(slot);
    slot = std::move(value);
}

} // namespace forms
