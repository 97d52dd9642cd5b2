#include "extras/TAboutForm.h"

#include "extras/AboutLines.h"
#include "platform/ScreenCentring.h"
#include "platform/SystemInfo.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kVersionLine = QStringLiteral("Kalvex!  Version " KALVEX_VERSION);
const QString kPublisherLine = QStringLiteral("2026 The Kalvex! developers");

QFont dialogFont(int pixelSize)
{
    QFont font(TAboutForm::fontFamily());
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TAboutForm::TAboutForm(const SystemInfo& system, QUrl webAddress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_webAddress(std::move(webAddress))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kWidth, kHeight);
    setModal(true);
    setFont(dialogFont(10));

    AbPanel = new QFrame(this);
    AbPanel->setObjectName(QStringLiteral("AbPanel"));
    AbPanel->setFrameShape(QFrame::Panel);
    AbPanel->setFrameShadow(QFrame::Sunken);
    AbPanel->setGeometry(-1, -1, 363, 69);
    AbImage = new QLabel(AbPanel);
    AbImage->setObjectName(QStringLiteral("AbImage"));
    AbImage->setGeometry(AbPanel->contentsRect());
    AbImage->setAlignment(Qt::AlignCenter);
    AbImage->setPixmap(banner(AbImage->size()));

    AboutLabel = label(QStringLiteral("AboutLabel"), 8, 80, 11);
    AboutLabel->setText(kVersionLine + QLatin1Char('\n') + kPublisherLine);
    AboutLabel->adjustSize();

    // The address is shown whole when it fits, else shortened in the
    // middle; its tooltip always holds all of it.
    // Beside the publisher's line; a wider desktop font moves it right.
    const int linkLeft
        = std::max(155, 8 + QFontMetrics(AboutLabel->font()).horizontalAdvance(kPublisherLine) + 8);
    MailMeLabel = label(QStringLiteral("MailMeLabel"), linkLeft, 93, 11);
    QPalette blue = MailMeLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    MailMeLabel->setPalette(blue);
    QFont link = MailMeLabel->font();
    link.setUnderline(true);
    MailMeLabel->setFont(link);
    MailMeLabel->setCursor(Qt::PointingHandCursor);
    const QString address = m_webAddress.toString();
    MailMeLabel->setText(QFontMetrics(link).elidedText(address, Qt::ElideMiddle, kWidth - linkLeft - 8));
    MailMeLabel->setToolTip(address);
    MailMeLabel->adjustSize();
    MailMeLabel->installEventFilter(this);

    AbBevel = new QFrame(this);
    AbBevel->setObjectName(QStringLiteral("AbBevel"));
    AbBevel->setFrameShape(QFrame::HLine);
    AbBevel->setFrameShadow(QFrame::Sunken);
    AbBevel->setGeometry(8, 136, 345, 2);

    const SystemFacts facts = system.facts();
    OSInfoLabel = label(QStringLiteral("OSInfoLabel"), 8, 144, 10);
    OSInfoLabel->setText(AboutLines::osLine(facts));
    ProcInfoLabel = label(QStringLiteral("ProcInfoLabel"), 8, 159, 10);
    ProcInfoLabel->setText(AboutLines::processorLine(facts));
    MemInfoLabel = label(QStringLiteral("MemInfoLabel"), 8, 174, 10);
    MemInfoLabel->setText(AboutLines::memoryLine(facts));
    for (QLabel* line : {OSInfoLabel, ProcInfoLabel, MemInfoLabel}) {
        line->setFixedWidth(kWidth - 16);
        line->adjustSize();
    }

    AboutOKButton = new QPushButton(QStringLiteral("OK"), this);
    AboutOKButton->setObjectName(QStringLiteral("AboutOKButton"));
    AboutOKButton->setGeometry(280, 189, 75, 25);
    AboutOKButton->setDefault(true);
    AboutOKButton->setFocus();
    connect(AboutOKButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutForm::fontFamily()
{
    static const QString family = [] {
        const QString wanted = QStringLiteral("MS Sans Serif");
        if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive))
            return wanted;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QLabel* TAboutForm::label(const QString& name, int left, int top, int pixelSize)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFont(dialogFont(pixelSize));
    label->move(left, top);
    return label;
}

void TAboutForm::MailMeLabelClick()
{
    // A desktop without a browser opens nothing; there is nothing to tell.
    if (!QDesktopServices::openUrl(m_webAddress))
        qWarning("Kalvex!: no program opens %s", qUtf8Printable(m_webAddress.toString()));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MailMeLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        MailMeLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreenWhenShown(this);
}

// The banner: the program's name beside a clock face on a band of the
// tray icon's blues.
QPixmap TAboutForm::banner(const QSize& size)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(0, 128, 128));
    p.fillRect(QRect(QPoint(0, 0), size), band);

    const QPointF centre(size.height() / 2.0 + 8, size.height() / 2.0);
    const qreal radius = size.height() / 2.0 - 8;
    p.setPen(QPen(QColor(255, 255, 0), 3));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -radius * 0.7));
    p.drawLine(centre, centre + QPointF(radius * 0.5, 0));

    QFont title = dialogFont(size.height() / 2);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() + radius + 12, 0, size.width(), size.height()), Qt::AlignVCenter | Qt::AlignLeft,
        QStringLiteral("Kalvex!"));
    return pixmap;
}

#include "moc_TAboutForm.cpp"
