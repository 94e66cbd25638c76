/*
 * Installs Qt's Chinese translator once; naming it lets a second call find it as a child of the
 * application and return.
 */
#include "qtchinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void LoadQtChineseTexts() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtbase_zh_CN");
    if (!app || app->findChild<QTranslator*>(name))
        return;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    // A catalogue that fails to load is deleted, not installed, so Qt's English texts stay.
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
