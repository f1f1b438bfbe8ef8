#include "forms/msgbox.h"

#include "forms/appinfo.h"
#include "forms/decoration.h"
#include "forms/form.h"
#include "forms/stacking.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>

namespace forms {

void MsgBox(const QString& prompt, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? AppTitle() : title, prompt,
                    QMessageBox::Ok, Form::FirstVisible());
    box.setWindowModality(Qt::ApplicationModal); // gives the box its window flags anew
    // A plain OK, centred under the prompt, whatever the style would add.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
    // The toolkit indents the prompt where an icon would stand, even without
    // one: not here, so that the prompt stands over the button's centre.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        if (QLayoutItem* indent = grid->itemAtPosition(0, 0); indent && indent->spacerItem()) {
            grid->removeItem(indent);
            delete indent;
        }
        grid->setHorizontalSpacing(0); // between the prompt and where the indent was
    }
    Decorate(box);
    ExecModal(box);
}

} // namespace forms
