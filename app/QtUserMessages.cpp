/*
 * Turns failures into message boxes. Registry and start-up errors are logged with qWarning and
 * then block in a modal box. Event file notices go to one box that does not block, kept in
 * m_eventFileBox, and later notices add to it while it stays open.
 */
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

void QtUserMessages::eventFileNotice(const QString& text)
{
    // The event store has said it on standard error already.
    if (m_eventFileBox) {
        m_eventFileBox->setText(m_eventFileBox->text() + QStringLiteral("\n\n") + text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kalvex!"), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("eventFileNotice"));
    box->setTextFormat(Qt::PlainText); // a file name is not markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    // QPointer empties itself when the box is deleted on close, so a notice after the user closes
    // it opens a fresh box.
    m_eventFileBox = box;
}
