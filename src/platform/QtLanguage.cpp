#include "platform/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace ktrf::platform {

namespace {
QPointer<QTranslator> g_installed;
}

bool UseQtLanguage(QtLanguage language) {
    if (!g_installed.isNull()) {
        QCoreApplication::removeTranslator(g_installed);
        delete g_installed.data();
    }
    if (language == QtLanguage::English) {
        return true;
    }
    // Owned by the application, so that it goes with it at the end of the run.
    auto* translator = new QTranslator(QCoreApplication::instance());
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
