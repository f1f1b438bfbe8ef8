#include "forms/wipe.h"

#include <cstring>
#include <utility>

namespace forms {

void Wipe(QString& text) {
    if (text.capacity() > 0 && text.isDetached())
        explicit_bzero(text.data(), size_t(text.capacity()) * sizeof(QChar));
    text = QString();
}

void Wipe(QByteArray& bytes) {
    if (bytes.capacity() > 0 && bytes.isDetached())
        explicit_bzero(bytes.data(), size_t(bytes.capacity()));
    bytes = QByteArray();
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
