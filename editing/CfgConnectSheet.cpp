#include "editing/CfgConnectSheet.h"

#include "editing/CfgWidgets.h"
#include "actions/NetServerSettings.h"
#include "platform/SecretStore.h"
#include "settings/MailPasswords.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace {

// The password shows one "*" for each character, whatever the style's own
// mask character is.
class StarPasswordStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr int kIconSize = 32;
// Every port a server can listen on.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

} // namespace

CfgConnectSheet::CfgConnectSheet(const TimeSource& time, QWidget* parent)
    : QWidget(parent)
    , m_test(time)
{
    setObjectName(QStringLiteral("cfgConnectSheet"));
    // Created in the Tab order: each Security choice before its port, each
    // Test button after it.
    cfgUserEdit = lineEdit(QStringLiteral("cfgUserEdit"));
    cfgPasswordEdit = passwordEdit(QStringLiteral("cfgPasswordEdit"));
    cfgHostEdit = lineEdit(QStringLiteral("cfgHostEdit"));
    cfgPOP3SecurityCombo = securityCombo(QStringLiteral("cfgPOP3SecurityCombo"));
    cfgPortEdit = spinEdit(QStringLiteral("cfgPortEdit"), kLowestPort, kHighestPort);
    followSecurity(cfgPOP3SecurityCombo, ServerTest::Kind::Pop3, cfgPortEdit);
    cfgPOP3TestButton = testButton(QStringLiteral("cfgPOP3TestButton"), ServerTest::Kind::Pop3);
    cfgRetAddressEdit = lineEdit(QStringLiteral("cfgRetAddressEdit"));
    cfgSMTPHostEdit = lineEdit(QStringLiteral("cfgSMTPHostEdit"));
    cfgSMTPSecurityCombo = securityCombo(QStringLiteral("cfgSMTPSecurityCombo"));
    cfgSMTPPortEdit = spinEdit(QStringLiteral("cfgSMTPPortEdit"), kLowestPort, kHighestPort);
    followSecurity(cfgSMTPSecurityCombo, ServerTest::Kind::Smtp, cfgSMTPPortEdit);
    cfgSMTPTestButton = testButton(QStringLiteral("cfgSMTPTestButton"), ServerTest::Kind::Smtp);
    cfgSMTPAuthCheckBox = new QCheckBox(QStringLiteral("My server requires authe&ntication"), this);
    cfgSMTPAuthCheckBox->setObjectName(QStringLiteral("cfgSMTPAuthCheckBox"));
    cfgSMTPUserEdit = lineEdit(QStringLiteral("cfgSMTPUserEdit"));
    cfgSMTPPasswordEdit = passwordEdit(QStringLiteral("cfgSMTPPasswordEdit"));
    for (QWidget* login : {static_cast<QWidget*>(cfgSMTPUserEdit), static_cast<QWidget*>(cfgSMTPPasswordEdit)}) {
        login->setEnabled(false);
        connect(cfgSMTPAuthCheckBox, &QCheckBox::toggled, login, &QWidget::setEnabled);
    }
    // A trusted certificate belongs to one host and port.
    connect(cfgHostEdit, &QLineEdit::textEdited, this, [this] { m_pop3Cert.clear(); });
    connect(cfgPortEdit, &QSpinBox::valueChanged, this, [this] { m_pop3Cert.clear(); });
    connect(cfgSMTPHostEdit, &QLineEdit::textEdited, this, [this] { m_smtpCert.clear(); });
    connect(cfgSMTPPortEdit, &QSpinBox::valueChanged, this, [this] { m_smtpCert.clear(); });
    cfgTimeoutEdit = spinEdit(QStringLiteral("cfgTimeoutEdit"), 1, 5);
    SyncHostComboBox = new QComboBox(this);
    SyncHostComboBox->setObjectName(QStringLiteral("SyncHostComboBox"));
    SyncHostComboBox->setEditable(true);
    SyncHostComboBox->setInsertPolicy(QComboBox::NoInsert);
    SyncHostComboBox->addItems(timeServers());
    SyncPortEdit = spinEdit(QStringLiteral("SyncPortEdit"), kLowestPort, kHighestPort);
    SyncTestButton = testButton(QStringLiteral("SyncTestButton"), ServerTest::Kind::Time);
    SyncTOutEdit = spinEdit(QStringLiteral("SyncTOutEdit"), 1, 5);
    BreakRCCheckBox = new QCheckBox(QStringLiteral("Brea&k remote connection"), this);
    BreakRCCheckBox->setObjectName(QStringLiteral("BreakRCCheckBox"));
    connect(&m_test, &ServerTest::finished, this, &CfgConnectSheet::showTestResult);

    // Two columns of headed groups: mail on the left, the rest on the right.
    auto* grid = new QGridLayout(this);
    auto* right = new QGridLayout;
    int row = addHeading(grid, 0, Icon::IncomingMail, QStringLiteral("Incoming mail"), QStringLiteral("cfgIncomingLabel"));
    addRow(grid, row++, QStringLiteral("&User"), cfgUserEdit);
    addRow(grid, row++, QStringLiteral("Pass&word"), cfgPasswordEdit);
    addRow(grid, row++, QStringLiteral("&Host"), cfgHostEdit);
    addRow(grid, row++, QStringLiteral("Securit&y"), cfgPOP3SecurityCombo);
    addRow(grid, row++, QStringLiteral("&Port"), cfgPortEdit, cfgPOP3TestButton);
    row = addHeading(grid, row, Icon::OutgoingMail, QStringLiteral("Outcoming mail"), QStringLiteral("cfgOutgoingLabel"));
    addRow(grid, row++, QStringLiteral("R&eturn address"), cfgRetAddressEdit);
    addRow(grid, row++, QStringLiteral("H&ost"), cfgSMTPHostEdit);
    addRow(grid, row++, QStringLiteral("Se&curity"), cfgSMTPSecurityCombo);
    addRow(grid, row++, QStringLiteral("Po&rt"), cfgSMTPPortEdit, cfgSMTPTestButton);
    grid->addWidget(cfgSMTPAuthCheckBox, row++, 1, 1, 3);
    addRow(grid, row++, QStringLiteral("User n&ame"), cfgSMTPUserEdit);
    addRow(grid, row++, QStringLiteral("Passwor&d"), cfgSMTPPasswordEdit);
    grid->setRowStretch(row, 1);

    row = addHeading(right, 0, Icon::Timeout, QStringLiteral("Mail servers timeout"), QStringLiteral("cfgMailTimeoutLabel"));
    addRow(right, row++, QStringLiteral("Ti&meOut"), cfgTimeoutEdit, new QLabel(QStringLiteral("min."), this));
    row = addHeading(right, row, Icon::TimeSync, QStringLiteral("Time synchronization"), QStringLiteral("cfgTimeSyncLabel"));
    addRow(right, row++, QStringLiteral("Ho&st"), SyncHostComboBox);
    addRow(right, row++, QStringLiteral("Por&t"), SyncPortEdit, SyncTestButton);
    addRow(right, row++, QStringLiteral("T&imeOut"), SyncTOutEdit, new QLabel(QStringLiteral("min."), this));
    row = addHeading(right, row, Icon::Remote, QStringLiteral("Remote connection"), QStringLiteral("cfgRemoteLabel"));
    right->addWidget(BreakRCCheckBox, row++, 1, 1, 3);
    // Where the mail passwords are kept, in the column with room for the
    // longer of its two lines.
    cfgPasswordPlaceLabel = new QLabel(this);
    cfgPasswordPlaceLabel->setObjectName(QStringLiteral("cfgPasswordPlaceLabel"));
    cfgPasswordPlaceLabel->setWordWrap(true);
    right->addWidget(cfgPasswordPlaceLabel, row++, 0, 1, 4);
    setSecretStore(nullptr);
    right->setRowStretch(row, 1);
    grid->addLayout(right, 0, 4, grid->rowCount(), 1);
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(2, 1);
}

// Public servers of the Time Protocol (RFC 868, TCP port 37), from NIST's
// list of Internet Time Service servers, which names the TIME protocol among
// those its servers answer. Any other host can be typed in.
QStringList CfgConnectSheet::timeServers()
{
    return {QStringLiteral("time.nist.gov"), QStringLiteral("time-a-g.nist.gov"), QStringLiteral("time-b-g.nist.gov"),
        QStringLiteral("time-a-wwv.nist.gov"), QStringLiteral("time-b-wwv.nist.gov")};
}

void CfgConnectSheet::setSecretStore(SecretStore* secrets)
{
    m_secrets = secrets;
    cfgPasswordPlaceLabel->setText(secrets && secrets->isAvailable()
            ? QStringLiteral("Passwords are kept in the desktop's secret store.")
            : QStringLiteral("No secret store answers: passwords are kept scrambled in the settings."));
}

void CfgConnectSheet::loadSettings(const Settings& s)
{
    cfgUserEdit->setText(s.User);
    // The edit takes the first 50 characters of a longer stored password.
    cfgPasswordEdit->setText(s.Pas);
    cfgHostEdit->setText(s.Server);
    // The choice first: the stored port wins over the one it moves to.
    cfgPOP3SecurityCombo->setCurrentIndex(qBound(0, s.Pop3Security, 2));
    cfgPortEdit->setValue(s.Port);
    cfgRetAddressEdit->setText(s.ReturnAddress);
    cfgSMTPHostEdit->setText(s.SMTPServer);
    cfgSMTPSecurityCombo->setCurrentIndex(qBound(0, s.SmtpSecurity, 2));
    cfgSMTPPortEdit->setValue(s.SMTPPort);
    cfgSMTPAuthCheckBox->setChecked(s.SmtpAuth);
    cfgSMTPUserEdit->setText(s.SmtpUser);
    cfgSMTPPasswordEdit->setText(s.SmtpPas);
    m_pop3Cert = s.Pop3CertSha256;
    m_smtpCert = s.SmtpCertSha256;
    cfgTimeoutEdit->setValue(s.Timeout);
    SyncHostComboBox->setEditText(s.SyncServer);
    SyncPortEdit->setValue(s.SyncPort);
    SyncTOutEdit->setValue(s.SyncTimeout);
    BreakRCCheckBox->setChecked(s.BreakRC);
}

void CfgConnectSheet::storeSettings(Settings& s) const
{
    s.User = cfgUserEdit->text();
    s.Pas = cfgPasswordEdit->text();
    s.Server = cfgHostEdit->text();
    s.Port = cfgPortEdit->value();
    s.ReturnAddress = cfgRetAddressEdit->text();
    s.SMTPServer = cfgSMTPHostEdit->text();
    s.SMTPPort = cfgSMTPPortEdit->value();
    s.Pop3Security = cfgPOP3SecurityCombo->currentIndex();
    s.SmtpSecurity = cfgSMTPSecurityCombo->currentIndex();
    s.SmtpAuth = cfgSMTPAuthCheckBox->isChecked();
    s.SmtpUser = cfgSMTPUserEdit->text();
    s.SmtpPas = cfgSMTPPasswordEdit->text();
    s.Pop3CertSha256 = m_pop3Cert;
    s.SmtpCertSha256 = m_smtpCert;
    s.Timeout = cfgTimeoutEdit->value();
    s.SyncServer = SyncHostComboBox->currentText();
    s.SyncPort = SyncPortEdit->value();
    s.SyncTimeout = SyncTOutEdit->value();
    s.BreakRC = BreakRCCheckBox->isChecked();
}

int CfgConnectSheet::addHeading(QGridLayout* grid, int row, Icon icon, const QString& caption, const QString& name)
{
    auto* picture = new QLabel(this);
    picture->setObjectName(name + QStringLiteral("Icon"));
    picture->setPixmap(headingIcon(icon));
    picture->setFixedSize(kIconSize, kIconSize);
    grid->addWidget(picture, row, 0, 2, 1, Qt::AlignTop);
    grid->addLayout(CfgWidgets::heading(this, name, name + QStringLiteral("Bevel"), caption), row, 1, 1, 3);
    return row + 1;
}

QLineEdit* CfgConnectSheet::lineEdit(const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    return edit;
}

QLineEdit* CfgConnectSheet::passwordEdit(const QString& name)
{
    QLineEdit* edit = lineEdit(name);
    edit->setEchoMode(QLineEdit::Password);
    auto* stars = new StarPasswordStyle;
    stars->setParent(edit);
    edit->setStyle(stars);
    edit->setMaxLength(kPasswordLength);
    return edit;
}

int CfgConnectSheet::standardPort(ServerTest::Kind kind, int security)
{
    static constexpr int pop3[] = {110, 110, 995};
    static constexpr int smtp[] = {25, 587, 465};
    const int i = qBound(0, security, 2);
    return kind == ServerTest::Kind::Smtp ? smtp[i] : pop3[i];
}

QComboBox* CfgConnectSheet::securityCombo(const QString& name)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->addItems({QStringLiteral("None"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    return combo;
}

void CfgConnectSheet::followSecurity(QComboBox* combo, ServerTest::Kind kind, QSpinBox* port)
{
    auto previous = std::make_shared<int>(combo->currentIndex());
    connect(combo, &QComboBox::currentIndexChanged, this, [this, kind, port, previous](int index) {
        if (port->value() == standardPort(kind, *previous))
            port->setValue(standardPort(kind, index));
        *previous = index;
        (kind == ServerTest::Kind::Smtp ? m_smtpCert : m_pop3Cert).clear();
    });
}

QSpinBox* CfgConnectSheet::spinEdit(const QString& name, int lowest, int highest)
{
    auto* spin = new QSpinBox(this);
    spin->setObjectName(name);
    spin->setRange(lowest, highest);
    return spin;
}

void CfgConnectSheet::addRow(QGridLayout* grid, int row, const QString& caption, QWidget* control, QWidget* beside)
{
    grid->addWidget(CfgWidgets::label(caption, control, this), row, 1);
    if (!beside) {
        grid->addWidget(control, row, 2, 1, 2);
        return;
    }
    grid->addWidget(control, row, 2);
    grid->addWidget(beside, row, 3);
}

QPushButton* CfgConnectSheet::testButton(const QString& name, ServerTest::Kind kind)
{
    auto* button = new QPushButton(QStringLiteral("Test"), this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, kind] {
        Settings values;
        storeSettings(values);
        if (kind == ServerTest::Kind::Time)
            return startTest(kind, values);
        // An empty password field stands for the stored password.
        const auto which = kind == ServerTest::Kind::Pop3 ? MailPasswords::Which::Pop3 : MailPasswords::Which::Smtp;
        MailPasswords::fetch(which, values, m_secrets, this, NetServerSettings::timeoutMs(values.Timeout),
            [this, kind, values](const QString& password, const QString& failure) mutable {
                if (!failure.isEmpty())
                    return showResultBox(false, failure);
                (kind == ServerTest::Kind::Pop3 ? values.Pas : values.SmtpPas) = password;
                startTest(kind, values);
            });
    });
    return button;
}

void CfgConnectSheet::startTest(ServerTest::Kind kind, const Settings& values)
{
    if (m_test.start(kind, values))
        m_testKind = kind;
}

void CfgConnectSheet::showTestResult(bool ok, const QString& text)
{
    if (m_resultBox)
        m_resultBox->close();
    if (m_test.failedOnCertificate() && m_testKind != ServerTest::Kind::Time)
        return offerTrust(m_testKind, text);
    showResultBox(ok, text);
}

void CfgConnectSheet::showResultBox(bool ok, const QString& text)
{
    if (m_resultBox)
        m_resultBox->close();
    auto* box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Test"), text,
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("cfgTestResultBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_resultBox = box;
    box->open();
}

// A server's own certificate (a home server's) can be trusted as it is:
// exactly this one, for this host and port, kept as its fingerprint.
void CfgConnectSheet::offerTrust(ServerTest::Kind kind, const QString& text)
{
    const PeerCertificate certificate = m_test.certificate();
    const bool smtp = kind == ServerTest::Kind::Smtp;
    const QString server = QStringLiteral("%1:%2").arg(smtp ? cfgSMTPHostEdit->text() : cfgHostEdit->text())
                               .arg((smtp ? cfgSMTPPortEdit : cfgPortEdit)->value());
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Test"),
        text + QStringLiteral("\n\n") + ServerTest::describe(certificate)
            + QStringLiteral("\n\nTrust exactly this certificate for %1?").arg(server),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("cfgTestResultBox"));
    QPushButton* trust = box->addButton(QStringLiteral("&Trust this certificate"), QMessageBox::AcceptRole);
    trust->setObjectName(QStringLiteral("cfgTrustButton"));
    box->addButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString fingerprint = certificate.sha256;
    connect(box, &QMessageBox::buttonClicked, this, [this, trust, smtp, fingerprint](QAbstractButton* clicked) {
        if (clicked == trust)
            (smtp ? m_smtpCert : m_pop3Cert) = fingerprint;
    });
    m_resultBox = box;
    box->open();
}

QMessageBox* CfgConnectSheet::testResultBox() const
{
    return m_resultBox;
}

// The headings' pictures, drawn here in the tray icon's colours: a letter
// with an arrow in or out, an hourglass, a clock face, and a plug.
QPixmap CfgConnectSheet::headingIcon(Icon icon)
{
    const qreal ratio = 2.0; // sharp on screens scaled up to twice
    QPixmap pixmap(int(kIconSize * ratio), int(kIconSize * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128), teal(0, 128, 128), yellow(255, 255, 0), white(Qt::white);
    p.setPen(QPen(navy, 1.5));
    auto arrow = [&p](QPointF from, QPointF to, const QColor& colour) {
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        const QPointF d = (to - from) / 4;
        const QPointF side(-d.y(), d.x());
        QPolygonF head{to + d, to - side * 1.2, to + side * 1.2};
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
    };
    switch (icon) {
    case Icon::IncomingMail:
    case Icon::OutgoingMail: {
        const QRectF letter(3, 11, 24, 17);
        p.setBrush(white);
        p.drawRect(letter);
        p.drawPolyline(QPolygonF{letter.topLeft(), QPointF(15, 21), letter.topRight()});
        if (icon == Icon::IncomingMail)
            arrow(QPointF(24, 1), QPointF(24, 9), QColor(0, 128, 0));
        else
            arrow(QPointF(24, 9), QPointF(24, 1), QColor(128, 0, 0));
        break;
    }
    case Icon::Timeout: {
        p.setBrush(yellow);
        p.drawPolygon(QPolygonF{{8, 3}, {24, 3}, {16, 16}});
        p.drawPolygon(QPolygonF{{8, 29}, {24, 29}, {16, 16}});
        p.setPen(QPen(navy, 3));
        p.drawLine(QPointF(6, 3), QPointF(26, 3));
        p.drawLine(QPointF(6, 29), QPointF(26, 29));
        break;
    }
    case Icon::TimeSync: {
        p.setBrush(white);
        p.setPen(QPen(teal, 3));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(QPen(navy, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(16, 7));
        p.drawLine(QPointF(16, 16), QPointF(23, 16));
        break;
    }
    case Icon::Remote: {
        p.setBrush(QColor(128, 128, 128));
        p.drawRoundedRect(QRectF(6, 10, 14, 12), 2, 2);
        p.setPen(QPen(navy, 2.5));
        p.drawLine(QPointF(20, 13), QPointF(27, 13));
        p.drawLine(QPointF(20, 19), QPointF(27, 19));
        p.drawLine(QPointF(6, 16), QPointF(2, 16));
        arrow(QPointF(4, 28), QPointF(27, 28), QColor(128, 0, 0));
        break;
    }
    }
    return pixmap;
}

#include "moc_CfgConnectSheet.cpp"
