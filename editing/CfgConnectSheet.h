#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
struct Settings;

// The Properties dialog's "Connection" page: the POP3 mailbox, the SMTP
// server, the mail servers' time-out, the time server and the dial-up
// choice. Nothing is checked; the spin edits keep their numbers within
// their ranges, so a stored number out of range shows, and is saved, as the
// nearest one within it.
class CfgConnectSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPasswordLength = 50;

    explicit CfgConnectSheet(QWidget* parent = nullptr);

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

private:
    enum class Icon { IncomingMail, OutgoingMail, Timeout, TimeSync, Remote };

    int addHeading(QGridLayout* grid, int row, Icon icon, const QString& caption, const QString& name);
    QLineEdit* lineEdit(const QString& name);
    QSpinBox* spinEdit(const QString& name, int lowest, int highest);
    void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* control, const QString& unit = {});
    static QPixmap headingIcon(Icon icon);
};
