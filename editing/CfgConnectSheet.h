#pragma once

#include "actions/ServerTest.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QMessageBox;
class QPushButton;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class TimeSource;
struct Settings;

// The Properties dialog's "Connection" page: the POP3 mailbox, the SMTP
// server, the mail servers' time-out, the time server and the dial-up
// choice. Nothing is checked; the spin edits keep their numbers within
// their ranges, so a stored number out of range shows, and is saved, as the
// nearest one within it.
//
// A "Test" button beside each server tries it with the values on the page
// as they are now, beside everything else, and tells the result in a small
// message box; a press while a test runs does nothing.
class CfgConnectSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPasswordLength = 50;

    // time: the clock that the time server's answer is compared with.
    explicit CfgConnectSheet(const TimeSource& time, QWidget* parent = nullptr);

    void loadSettings(const Settings& settings);
    void storeSettings(Settings& settings) const;

    // The public time servers that SyncHostComboBox offers.
    static QStringList timeServers();

    QLineEdit* cfgUserEdit = nullptr;
    QLineEdit* cfgPasswordEdit = nullptr;
    QLineEdit* cfgHostEdit = nullptr;
    QSpinBox* cfgPortEdit = nullptr;
    QLineEdit* cfgRetAddressEdit = nullptr;
    QLineEdit* cfgSMTPHostEdit = nullptr;
    QSpinBox* cfgSMTPPortEdit = nullptr;
    QSpinBox* cfgTimeoutEdit = nullptr;
    QComboBox* SyncHostComboBox = nullptr;
    QSpinBox* SyncPortEdit = nullptr;
    QSpinBox* SyncTOutEdit = nullptr;
    QCheckBox* BreakRCCheckBox = nullptr;
    QPushButton* cfgPOP3TestButton = nullptr;
    QPushButton* cfgSMTPTestButton = nullptr;
    QPushButton* SyncTestButton = nullptr;
    // The last test's result box, while it shows.
    QMessageBox* testResultBox() const;

private:
    enum class Icon { IncomingMail, OutgoingMail, Timeout, TimeSync, Remote };

    int addHeading(QGridLayout* grid, int row, Icon icon, const QString& caption, const QString& name);
    QLineEdit* lineEdit(const QString& name);
    QSpinBox* spinEdit(const QString& name, int lowest, int highest);
    QPushButton* testButton(const QString& name, ServerTest::Kind kind);
    void showTestResult(bool ok, const QString& text);
    void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* control, QWidget* beside = nullptr);
    static QPixmap headingIcon(Icon icon);

    ServerTest m_test;
    QPointer<QMessageBox> m_resultBox;
};
