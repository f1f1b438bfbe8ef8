#include "forms/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace forms {
namespace {
// Qt 6 asks for the file dialog's kinds of entry ("Folder", "Drive"...) under
// a context its translations do not have yet; they have the same texts
// under the file dialog's own.
class MovedTexts : public QTranslator {
public:
    MovedTexts(const QTranslator* qt, QObject* parent) : QTranslator(parent), qt_(qt) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        QString text = qt_->translate("QFileDialog", source, disambiguation, n);
        return text.isEmpty() ? qt_->translate("QFileDialog", source, nullptr, n) : text;
    }

private:
    const QTranslator* qt_;
};
} // namespace

bool UseJapaneseQtTexts() {
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    QCoreApplication::installTranslator(new MovedTexts(t, QCoreApplication::instance()));
    translator = t;
    return true;
}

} // namespace forms
