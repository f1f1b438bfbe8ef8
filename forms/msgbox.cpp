#include "forms/msgbox.h"

#include "forms/appinfo.h"
#include "forms/decoration.h"
#include "forms/form.h"
#include "forms/stacking.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>

namespace forms {

void MsgBox(const QString& prompt, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? AppTitle() : title, prompt,
                    QMessageBox::Ok, Form::FirstVisible());
    box.setWindowModality(Qt::ApplicationModal); // gives the box its window flags anew
    // A plain OK, centred under the prompt, whatever the style would add.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
    Decorate(box);
    ExecModal(box);
}

} // namespace forms
