/*
 * Makes a QLineEdit fit for a password. It can mask the entry with a chosen character, refuse
 * pasting, drags and the context menu, refuse copying and cutting, and empty the box after
 * overwriting its characters. Each helper parents the style or event filter it creates to the box,
 * so it lives exactly as long as the box.
 */
#include "forms/passwordbox.h"

#include "forms/classicstyle.h"
#include "forms/wipe.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProxyStyle>

namespace forms {
namespace {
class PasswordCharStyle : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar mask) : QProxyStyle(NewClassicStyle()), mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // Only the mask hint is answered here; every other hint comes from the classic style being
        // proxied.
        if (hint == SH_LineEdit_PasswordCharacter) return mask_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    QChar mask_;
};

class KeysOnly : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the event. ShortcutOverride is filtered as well as KeyPress, so the
    // paste key is refused before it can act as a shortcut.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // On X11 the middle button pastes the primary selection.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

class NoCopy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut);
    }
};
} // namespace

void SetPasswordChar(QLineEdit* box, QChar mask) {
    auto* style = new PasswordCharStyle(mask);
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

void TakeKeysOnly(QLineEdit* box) {
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->installEventFilter(new KeysOnly(box));
}

void KeepText(QLineEdit* box) {
    box->setDragEnabled(false);
    box->installEventFilter(new NoCopy(box));
}

void ClearWiped(QLineEdit* box) {
    // A copy that shares the box's own characters: overwritten through it,
    // they are overwritten in the box, which then lets go of them. Only when
    // nothing else holds them too (whoever gave the box its text may).
    QString text = box->text();
    // With no other holder, the count is 2: the box's own string and this copy. If the caller
    // still keeps the string it set, the count is 3 and nothing is overwritten. An empty text may
    // have no data block at all, hence the null check.
    const auto* shared = text.data_ptr().d_ptr();
    if (shared && shared->ref_.loadRelaxed() == 2) WipeShared(text);
    box->setText(QString());
}

} // namespace forms
