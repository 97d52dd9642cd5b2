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
class QLabel;
class SecretStore;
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
// Each mail server has a Security choice (None, STARTTLS, SSL/TLS); choosing
// one moves a port that still holds the previous choice's standard port to
// the new choice's, and leaves any other port as typed. A certificate the
// user trusted after a test stays bound to that server: changing its host,
// port or security forgets it.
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
    // One line under the mail settings says where the passwords are kept.
    // With the secret store an empty password field keeps the stored
    // password, and the Test buttons read it there.
    void setSecretStore(SecretStore* secrets);

    // The public time servers that SyncHostComboBox offers.
    static QStringList timeServers();

    QLineEdit* cfgUserEdit = nullptr;
    QLineEdit* cfgPasswordEdit = nullptr;
    QLineEdit* cfgHostEdit = nullptr;
    QSpinBox* cfgPortEdit = nullptr;
    QLineEdit* cfgRetAddressEdit = nullptr;
    QLineEdit* cfgSMTPHostEdit = nullptr;
    QSpinBox* cfgSMTPPortEdit = nullptr;
    QComboBox* cfgPOP3SecurityCombo = nullptr;
    QComboBox* cfgSMTPSecurityCombo = nullptr;
    QCheckBox* cfgSMTPAuthCheckBox = nullptr;
    QLineEdit* cfgSMTPUserEdit = nullptr;
    QLineEdit* cfgSMTPPasswordEdit = nullptr;
    QLabel* cfgPasswordPlaceLabel = nullptr;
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
    // The standard port of a security choice (0 None, 1 STARTTLS, 2
    // SSL/TLS): 110, 110, 995 for POP3; 25, 587, 465 for SMTP.
    static int standardPort(ServerTest::Kind kind, int security);

private:
    enum class Icon { IncomingMail, OutgoingMail, Timeout, TimeSync, Remote };

    int addHeading(QGridLayout* grid, int row, Icon icon, const QString& caption, const QString& name);
    QLineEdit* lineEdit(const QString& name);
    QLineEdit* passwordEdit(const QString& name);
    QComboBox* securityCombo(const QString& name);
    // The ports rule: a port at the previous choice's standard moves along.
    void followSecurity(QComboBox* combo, ServerTest::Kind kind, QSpinBox* port);
    void offerTrust(ServerTest::Kind kind, const QString& text);
    QSpinBox* spinEdit(const QString& name, int lowest, int highest);
    QPushButton* testButton(const QString& name, ServerTest::Kind kind);
    void startTest(ServerTest::Kind kind, const Settings& values);
    void showTestResult(bool ok, const QString& text);
    void showResultBox(bool ok, const QString& text);
    void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* control, QWidget* beside = nullptr);
    static QPixmap headingIcon(Icon icon);

    ServerTest m_test;
    SecretStore* m_secrets = nullptr;
    ServerTest::Kind m_testKind = ServerTest::Kind::Pop3;
    QPointer<QMessageBox> m_resultBox;
    // The trusted certificates' fingerprints, as in the settings.
    QString m_pop3Cert;
    QString m_smtpCert;
};
