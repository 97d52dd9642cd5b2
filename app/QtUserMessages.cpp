#include "app/QtUserMessages.h"

#include <QMessageBox>

void QtUserMessages::registryError()
{
    qWarning("Kalvex!: Error in system registry");
    QMessageBox::critical(nullptr, QStringLiteral("Kalvex!"), QStringLiteral("Error in system registry"),
                          QMessageBox::Ok);
}

void QtUserMessages::startupError(const QString& message)
{
    qWarning("Kalvex!: %s", qUtf8Printable(message));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kalvex!"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startupErrorBox"));
    box.exec();
}
