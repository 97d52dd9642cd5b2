#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Shown once when the program starts on a desktop without a notification
// area: it says that Kalvex! runs without its icon, how to get one, and
// offers the two commands a user needs most, Properties and Exit. A second
// start of the program opens the Properties dialog as well.
class NoTrayWindow : public QWidget {
    Q_OBJECT
public:
    explicit NoTrayWindow(QWidget* parent = nullptr);

    static QString message();

    QLabel* noTrayLabel = nullptr;
    QPushButton* noTrayPropButton = nullptr;
    QPushButton* noTrayExitButton = nullptr;
    QPushButton* noTrayCloseButton = nullptr;

signals:
    void propertiesRequested();
    void exitRequested();
};
