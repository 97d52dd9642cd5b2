#include "app/NoTrayWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

NoTrayWindow::NoTrayWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("kvxNoTrayForm"));
    setWindowTitle(QStringLiteral("Kalvex!"));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    noTrayLabel = new QLabel(message(), this);
    noTrayLabel->setObjectName(QStringLiteral("noTrayLabel"));
    noTrayLabel->setWordWrap(true);
    noTrayLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noTrayLabel->setMinimumWidth(fontMetrics().averageCharWidth() * 56);

    noTrayPropButton = button(this, "noTrayPropButton", QStringLiteral("&Properties..."));
    noTrayExitButton = button(this, "noTrayExitButton", QStringLiteral("E&xit"));
    noTrayCloseButton = button(this, "noTrayCloseButton", QStringLiteral("&Close"));
    noTrayCloseButton->setDefault(true);

    auto* text = new QHBoxLayout;
    text->addWidget(icon);
    text->addWidget(noTrayLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(noTrayPropButton);
    buttons->addStretch(1);
    buttons->addWidget(noTrayExitButton);
    buttons->addWidget(noTrayCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(text);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(noTrayPropButton, &QPushButton::clicked, this, &NoTrayWindow::propertiesRequested);
    connect(noTrayExitButton, &QPushButton::clicked, this, &NoTrayWindow::exitRequested);
    connect(noTrayCloseButton, &QPushButton::clicked, this, &QWidget::close);
}

QString NoTrayWindow::message()
{
    return QStringLiteral(
        "Kalvex! is running, but this desktop has no notification area for its icon.\n\n"
        "On GNOME, install the package gnome-shell-extension-appindicator and turn on the extension "
        "\"AppIndicator and KStatusNotifierItem Support\"; on other desktops, add a system tray to the panel. "
        "The icon appears as soon as there is a notification area.\n\n"
        "Until then, start Kalvex! again to open its Properties.");
}

#include "moc_NoTrayWindow.cpp"
