/*
 * Keeps a list of the loaded forms. load() adds a form to it and runs Form_Load. Unload() first
 * asks Form_QueryUnload, which can cancel. Otherwise it runs Form_Unload, hides the form, takes it
 * off the list, calls the release callback, and schedules deletion. allUnloaded is emitted once
 * the list is empty. A window close is routed through Unload(). A form destroyed while still
 * loaded is taken off the list and released there.
 */
#include "forms/form.h"

#include "forms/classicstyle.h"
#include "forms/fonts.h"

#include <QCloseEvent>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace forms {
namespace {
QList<Form*>& loadedForms() {
    static QList<Form*> forms;
    return forms;
}
} // namespace

Form::Form(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    UseClassicLook();
    UseFormFont();
    setFont(FormFont());
}

Form::~Form() {
    if (loaded_) {
        loadedForms().removeAll(this);
        release_();
    }
}

void Form::load(std::function<void()> release) {
    release_ = std::move(release);
    loaded_ = true;
    loadedForms().append(this);
    Form_Load();
}

bool Form::Unload(UnloadMode mode) {
    // Unloading a form that is not loaded, or unloading again while Form_Unload runs, counts as
    // done and asks nothing again.
    if (!loaded_ || unloading_) return true;
    bool cancel = false;
    Form_QueryUnload(cancel, mode);
    if (cancel) return false;
    unloading_ = true;
    Form_Unload();
    hide();
    loaded_ = false;
    loadedForms().removeAll(this);
    release_();
    // The form is deleted only when control returns to the event loop, so callers may still touch
    // it after Unload() returns.
    deleteLater();
    if (loadedForms().isEmpty()) emit FormRuntime::instance().allUnloaded();
    return true;
}

int Form::LoadedCount() {
    return int(loadedForms().size());
}

Form* Form::FirstVisible() {
    for (Form* f : loadedForms())
        if (f->isVisible()) return f;
    return nullptr;
}

void Form::closeEvent(QCloseEvent* event) {
    // The form decides in QueryUnload; Qt must not close or delete it itself.
    event->ignore();
    Unload(UnloadMode::CloseRequest);
}

FormRuntime& FormRuntime::instance() {
    static FormRuntime runtime;
    return runtime;
}

} // namespace forms
