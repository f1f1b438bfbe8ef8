// Every caption of both forms is drawn whole at the forms' fonts: it fits its
// control (wrapped where the control wraps) and no sibling stands over it.
#include "helpers.h"

#include "forms/captionbutton.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {
// Where the caption's text is drawn, in the control's coordinates, and the
// area it may use.
struct Drawn {
    QRect text;
    QRect room;
};

// Finds where a caption is drawn in one of three ways: a QLabel from its contents rect with its
// alignment and wrap flag, a CaptionButton from its own caption rect and flags, and any other
// control as a QGroupBox whose label rect the style reports. With word wrap on, boundingRect wraps
// inside the room, so a label's text comes out wider than its room only when a single word is.
Drawn drawnCaption(QWidget* control) {
    const QFontMetrics fm(control->font());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        return {fm.boundingRect(room, flags, label->text()), room};
    }
    if (auto* button = qobject_cast<forms::CaptionButton*>(control)) {
        const QRect room = button->captionRect();
        return {fm.boundingRect(room, forms::CaptionButton::kCaptionFlags, button->text()), room};
    }
    // Any control that is neither a label nor a caption button is read as a QGroupBox.
    auto* frame = qobject_cast<QGroupBox*>(control);
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = frame->alignment();
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, frame);
    // The title's box starts at the style's label corner and spans the title's advance and one
    // line height, so a title wider than the frame is not contained in the frame's rect.
    const QRect text(label.topLeft(), QSize(fm.horizontalAdvance(frame->title()), fm.height()));
    return {text, frame->rect()};
}
} // namespace

class TestCaptions : public QObject {
    Q_OBJECT
    ProgramDir dir;

private slots:
    // Frame3 and Picture1 are shown so that isVisibleTo counts them in the sibling checks below.
    // The login dialog is shown as a whole.
    void initTestCase() {
        LockWindowForm& lock = LockWindow();
        lock.Frame3->show(); // everything there is to read
        lock.Picture1->show();
        frmLogin().show();
    }
    void cleanupTestCase() { unloadAllForms(); }

    // Gives one data row per captioned control, each named after its control.
    void drawnWhole_data() {
        QTest::addColumn<QWidget*>("control");
        LockWindowForm& lock = LockWindow();
        frmLoginForm& dialog = frmLogin();
        const QList<std::pair<const char*, QWidget*>> controls = {
            {"Label1", lock.Label1},     {"Label2", lock.Label2},
            {"Label3", lock.Label3},     {"Label4", lock.Label4},
            {"Frame1", lock.Frame1},     {"Frame2", lock.Frame2},
            {"Frame3", lock.Frame3},     {"Command1", lock.Command1},
            {"Command2", lock.Command2}, {"Command3", lock.Command3},
            {"Command4", lock.Command4}, {"lblLabels(1)", dialog.lblLabels[1]},
            {"cmdOK", dialog.cmdOK},     {"cmdCancel", dialog.cmdCancel},
        };
        for (const auto& [name, control] : controls)
            QTest::newRow(name) << control;
    }
    void drawnWhole() {
        QFETCH(QWidget*, control);
        const Drawn drawn = drawnCaption(control);
        QVERIFY2(drawn.room.contains(drawn.text), qPrintable(QString("text %1x%2 in %3x%4")
                                                                 .arg(drawn.text.width())
                                                                 .arg(drawn.text.height())
                                                                 .arg(drawn.room.width())
                                                                 .arg(drawn.room.height())));
        // Siblings made later stand above it; children stand above a frame.
        QWidget* parent = control->parentWidget();
        // Moves the text into the parent's coordinates, where the sibling geometries are given.
        const QRect text = drawn.text.translated(control->pos());
        const QObjectList siblings = parent->children();
        // Only siblings after the control in the children list are checked, because those stand
        // above it. Earlier siblings lie beneath it and cannot hide its text.
        for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings[i]);
            // Skips non-widget children, siblings hidden within the parent, and separate windows,
            // which do not draw inside the parent.
            if (!sibling || !sibling->isVisibleTo(parent) || sibling->isWindow()) continue;
            // A transparent label hides nothing but its own text.
            auto* label = qobject_cast<QLabel*>(sibling);
            // An overlapping transparent label passes as long as its own text misses this caption.
            // An opaque sibling counts over its whole geometry.
            const QRect over = label && !label->autoFillBackground()
                                   ? drawnCaption(label).text.translated(label->pos())
                                   : sibling->geometry();
            QVERIFY2(!over.intersects(text), qPrintable(sibling->metaObject()->className()));
        }
        // A frame's children are placed in the frame's own coordinates, as drawn.text is, so no
        // translation is needed here.
        if (qobject_cast<QGroupBox*>(control))
            for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(control)) QVERIFY(!child->geometry().intersects(drawn.text));
    }

    // At the width the dialog is given, its caption fits on one line at the
    // title bar's own font, not made smaller to fit.
    void dialogCaptionFitsItsTitleBar() {
        frmLoginForm& dialog = frmLogin();
        const QFont font = forms::CaptionFont(dialog);
        // With the font fixed at 9 point bold, the width check below shows the title fits without
        // being shrunk.
        QCOMPARE(font.pointSizeF(), 9.0);
        QVERIFY(font.bold());
        QVERIFY(QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) <=
                forms::CaptionRect(dialog).width());
    }

    void formsUseTheirFont() {
        QCOMPARE(frmLogin().lblLabels[1]->font().family(), QString("IPAPGothic"));
        QCOMPARE(frmLogin().lblLabels[1]->font().pointSizeF(), 9.0);
        // QFontInfo reports the font actually resolved rather than the one requested, so this
        // fails when IPAPGothic is not installed.
        QCOMPARE(QFontInfo(frmLogin().cmdOK->font()).family(), QString("IPAPGothic"));
        QCOMPARE(QFontInfo(LockWindow().Label1->font()).family(), QString("IPAPGothic"));
    }
};

// QTEST_MAIN creates the QApplication that the forms and fonts need before any test runs.
QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
