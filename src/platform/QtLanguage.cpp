#include "platform/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstring>

namespace ktrf::platform {

namespace {

// Qt's Chinese catalogue. Qt 6 asks for the file type texts of the file dialog ("Folder",
// "Drive", "Unknown") under the icon provider's name, where the catalogue has none; they are
// still there under the file dialog's, where Qt 5 asked for them.
class QtChineseTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && context != nullptr &&
            std::strcmp(context, "QAbstractFileIconProvider") == 0) {
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        }
        return text;
    }
};

QPointer<QTranslator> g_installed;

} // namespace

bool UseQtLanguage(QtLanguage language) {
    // Qt's own formatting (the dates of the file dialogs, the type names of files) follows the
    // default locale. The program's numbers never do: they are written and read with a point,
    // without group separators, whatever the locale.
    QLocale::setDefault(language == QtLanguage::Chinese
                            ? QLocale(QLocale::Chinese, QLocale::China)
                            : QLocale(QLocale::English, QLocale::UnitedStates));
    if (!g_installed.isNull()) {
        QCoreApplication::removeTranslator(g_installed);
        delete g_installed.data();
    }
    if (language == QtLanguage::English) {
        return true;
    }
    // Owned by the application, so that it goes with it at the end of the run.
    auto* translator = new QtChineseTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    g_installed = translator;
    return true;
}

} // namespace ktrf::platform
