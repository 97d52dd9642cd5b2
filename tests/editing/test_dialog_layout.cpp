// Every window the user guide shows, in the state it is photographed in, as
// a keyboard user and a user of a large scale meet it: Tab goes through the
// controls in reading order, no label or caption is cut, and every frame
// shows its four lines. The ctest entries ending in .scale125, .scale150 and
// .scale200 run the fit and frame checks again with QT_SCALE_FACTOR set.
#include "editing/CfgEventsSheet.h"
#include "editing/TcfgForm.h"
#include "editing/tools/ScreenshotRegistry.h"
#include "editing/tools/ScreenshotSamples.h"
#include "events/EventType.h"
#include "platform/CrispFrameStyle.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <map>
#include "tests/common/TestApplication.h"
#include "tests/events/QtPrinters.h"

namespace {

QString nameOf(const QWidget* widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(widget->metaObject()->className()));
}

// The controls Tab goes through, in the order it goes, from the window's
// focus chain with the rules Tab itself follows. Disabled controls are
// listed too, where Tab will reach them once they are enabled.
QStringList tabOrder(QWidget* window)
{
    QStringList order;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        const bool reachable = w->window() == window && w->isVisible()
            && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
        if (reachable)
            order.append(nameOf(w));
    }
    return order;
}

QString visibleText(QString text)
{
    // "&&" shows one ampersand, a single "&" marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// How far the text reaches, drawn as the widget draws it, mnemonic included:
// the underlined letter is shaped apart from its neighbours, so the drawn
// text can be wider than the metrics of the whole string say.
int inkWidth(const QWidget* widget, const QString& text)
{
    const QFontMetrics metrics(widget->font());
    const qreal ratio = widget->devicePixelRatioF();
    const QSize logical(metrics.horizontalAdvance(visibleText(text)) * 2 + 40, metrics.height() + 4);
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(widget->font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(0, 0), logical), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    }
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = image.width() - 1; x > right; --x) {
            if (qAlpha(line[x]) != 0) {
                right = x;
                break;
            }
        }
    }
    return int(std::ceil((right + 1) / ratio));
}

// Width a push button needs for its text and icon, without the minimum
// width some styles give every button.
int pushButtonNeeds(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    int width = button->fontMetrics().horizontalAdvance(visibleText(button->text()));
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    width += style->pixelMetric(QStyle::PM_ButtonMargin, &option, button)
        + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    return width;
}

// Each visible label, button, group box title and tab caption whose text
// does not fit where the layout put it, with what it needs and what it got.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    const auto report = [&cut](const QWidget* w, const QString& text, QSize needs, QSize has) {
        cut.append(QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                       .arg(nameOf(w), text)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(has.width())
                       .arg(has.height()));
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            const QSize needs(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
            if (needs.width() > label->width() || needs.height() > label->height())
                report(label, label->text(), needs, label->size());
            continue;
        }
        const QRect room = label->contentsRect();
        const QSize needs(inkWidth(label, label->text()) + qMax(0, label->indent()) + label->margin() * 2,
                          label->fontMetrics().height());
        if (needs.width() > room.width() || needs.height() > room.height())
            report(label, label->text(), needs, room.size());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // What the button needs besides its text, and the text as drawn.
        const int textAdvance = button->fontMetrics().horizontalAdvance(visibleText(button->text()));
        QSize needs = button->sizeHint();
        if (auto* push = qobject_cast<QPushButton*>(button))
            needs.setWidth(pushButtonNeeds(push));
        needs.rwidth() += qMax(0, inkWidth(button, button->text()) - textAdvance);
        // Height: the text's own line must show.
        needs.setHeight(qMin(needs.height(), button->fontMetrics().height()));
        if (needs.width() > button->width() || needs.height() > button->height())
            report(button, button->text(), needs, button->size());
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (!box->isVisible() || box->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | (box->isCheckable() ? QStyle::SC_GroupBoxCheckBox : QStyle::SC_None);
        option.textAlignment = box->alignment();
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        if (!box->rect().contains(title))
            report(box, box->title(), title.size(), box->size());
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisible() || bar->count() == 0)
            continue;
        const QRect last = bar->tabRect(bar->count() - 1);
        if (last.right() > bar->rect().right())
            report(bar, bar->tabText(bar->count() - 1), QSize(last.right() + 1, last.height()), bar->size());
    }
    return cut;
}

// The visible controls under root that reach past their parent's edge,
// which cuts them.
QStringList cutControls(QWidget* root)
{
    QStringList cut;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        QWidget* parent = widget->parentWidget();
        if (!widget->isVisible() || widget->isWindow() || widget->objectName().startsWith(QLatin1String("qt_"))
            || parent->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A frame may stand out by its own border, to hide it.
        const auto* frame = qobject_cast<const QFrame*>(widget);
        const int border = frame ? frame->frameWidth() : 0;
        if (!parent->rect().adjusted(-border, -border, border, border).contains(widget->geometry()))
            cut.append(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                           .arg(nameOf(widget))
                           .arg(widget->x())
                           .arg(widget->y())
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(parent->width())
                           .arg(parent->height()));
    }
    return cut;
}

// The framed widgets (panels, grids, text boxes) of a shown window whose
// frame misses a line: a side along whose middle the outermost device pixels
// of the widget hold nothing darker than the window around it. At a fractional scale the line can fall on a pixel the
// widget's clip leaves out.
QStringList framesMissingALine(QWidget* window)
{
    const QImage shot = window->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const int depth = int(std::ceil(scale));
    QStringList missing;
    for (const QFrame* frame : window->findChildren<QFrame*>()) {
        const QFrame::Shape shape = frame->frameShape();
        if (!frame->isVisibleTo(window) || frame->frameWidth() == 0 || shape != QFrame::StyledPanel)
            continue;
        // The widget's device pixels: its edges rounded, as its clip is.
        const QRectF area(QPointF(frame->mapTo(window, QPoint(0, 0))) * scale, QSizeF(frame->size()) * scale);
        const int left = qRound(area.left()), top = qRound(area.top());
        const int right = qRound(area.right()) - 1, bottom = qRound(area.bottom()) - 1;
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        const int light = frame->palette().window().color().lightness();
        const auto drawn = [&](int x, int y, int dx, int dy) {
            for (int i = 0; i < depth; ++i) {
                if (shot.pixelColor(x + i * dx, y + i * dy).lightness() < light - 16)
                    return true;
            }
            return false;
        };
        // A side scrolled out of a page's view is not looked at.
        const QRegion seen = frame->visibleRegion();
        const int w = frame->width(), h = frame->height();
        const struct {
            const char* side;
            QPoint middle;
            bool shows;
        } sides[] = {{"left", {0, h / 2}, drawn(left, midY, 1, 0)}, {"top", {w / 2, 0}, drawn(midX, top, 0, 1)},
            {"right", {w - 1, h / 2}, drawn(right, midY, -1, 0)}, {"bottom", {w / 2, h - 1}, drawn(midX, bottom, 0, -1)}};
        for (const auto& side : sides) {
            if (seen.contains(side.middle) && !side.shows)
                missing.append(nameOf(frame) + QLatin1Char(' ') + QLatin1String(side.side));
        }
    }
    return missing;
}

// The Tab order of each window, as the reader meets the controls: top to
// bottom, left to right, the page's controls before the dialog's buttons.
const std::map<QString, QStringList>& expectedOrders()
{
    static const std::map<QString, QStringList> orders {
        {QStringLiteral("properties-events.png"),
            {"qt_tabwidget_tabbar", "cfgEvEdit", "cfgTypeCombo", "cfgInactiveCheckBox", "cfgDelCheckBox",
             "cfgDatePicker", "cfgTimePicker", "cfgRecDBCheckBox", "ScheduleButton", "cfgCSEdit", "cfgCSButton",
             "cfgCSTestButton", "EvGrid", "cfgAddButton", "cfgRemoveButton", "cfgPathEdit", "cfgPathButton",
             "cfgParamEdit", "cfgOkButton", "cfgCancelButton", "cfgHelpButton"}},
        {QStringLiteral("schedule.png"),
            {"RecMonthsEdit", "RecDaysEdit", "RecHoursEdit", "RecMinutesEdit", "UseFinDateCheckBox",
             "FinDatePicker", "OKButton", "CancelButton", "HelpButton"}},
        {QStringLiteral("wizard-01.png"),
            {"wizHelpButton", "wizBackButton", "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-02.png"),
            {"wizNameEdit", "wizInactiveCheckBox", "wizDeleteCheckBox", "wizHelpButton", "wizBackButton",
             "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-03.png"),
            {"wizTypeCombo", "wizHelpButton", "wizBackButton", "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-04.png"),
            {"wizShutTypeCombo", "wizHelpButton", "wizBackButton", "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-05.png"),
            {"wizPathEdit", "wizParamEdit", "wizHelpButton", "wizBackButton", "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-06.png"),
            {"wizMMAddressEdit", "wizMMSubjEdit", "wizMMBodyEdit", "wizHelpButton", "wizBackButton",
             "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-07.png"),
            {"wizURLEdit", "wizHelpButton", "wizBackButton", "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-08.png"),
            {"IntervalCheckBox", "IBTimePicker", "IETimePicker", "wizHelpButton", "wizBackButton",
             "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-09.png"),
            {"wizCSEdit", "wizHelpButton", "wizBackButton", "wizNextButton", "wizCalncelButton"}},
        {QStringLiteral("wizard-10.png"),
            {"wizDatePicker", "wizTimePicker", "wizHelpButton", "wizBackButton", "wizNextButton",
             "wizCalncelButton"}},
        {QStringLiteral("wizard-11.png"),
            {"wizRecCheckBox", "wizRecMonthsEdit", "wizRecDaysEdit", "wizRecHoursEdit", "wizRecMinutesEdit",
             "UseFinDateCheckBox", "FinDatePicker", "wizHelpButton", "wizBackButton", "wizNextButton",
             "wizCalncelButton"}},
        {QStringLiteral("properties-parameters.png"),
            {"qt_tabwidget_tabbar", "Alarm15mCheckBox", "cfgAlarm15SoundRadio", "cfgAlarm15TalkRadio",
             "cfgS15Edit", "cfgS15Button", "Alarm15mTestButton", "Alarm30mCheckBox", "cfgAlarm30SoundRadio",
             "cfgAlarm30TalkRadio", "cfgS30Edit", "cfgS30Button", "Alarm30mTestButton", "Alarm1hCheckBox",
             "cfgAlarm1hSoundRadio", "cfgAlarm1hTalkRadio", "cfgS1hEdit", "cfgS1hButton", "Alarm1hTestButton",
             "cfgAlarmRepeatCheckBox", "cfgSMainEdit", "cfgSMainButton", "cfgTestButton", "cfgSoundCheckBox",
             "cfgShowMessageCheckBox", "cfgNotifyStyleComboBox", "cfgAutostartCheckBox", "cfgOkButton",
             "cfgCancelButton", "cfgHelpButton"}},
        {QStringLiteral("properties-sticker.png"),
            {"qt_tabwidget_tabbar", "cfgShowStickerCheckBox", "cfgStickerMemo", "cfgStickerFontButton",
             "cfgStickerColorButton", "cfgOkButton", "cfgCancelButton", "cfgHelpButton"}},
        {QStringLiteral("properties-connection.png"),
            {"qt_tabwidget_tabbar", "cfgUserEdit", "cfgPasswordEdit", "cfgHostEdit", "cfgPOP3SecurityCombo",
             "cfgPortEdit", "cfgPOP3TestButton", "cfgRetAddressEdit", "cfgSMTPHostEdit", "cfgSMTPSecurityCombo",
             "cfgSMTPPortEdit", "cfgSMTPTestButton", "cfgSMTPAuthCheckBox", "cfgSMTPUserEdit", "cfgSMTPPasswordEdit",
             "cfgTimeoutEdit", "SyncHostComboBox", "SyncPortEdit", "SyncTestButton", "SyncTOutEdit",
             "BreakRCCheckBox", "cfgOkButton", "cfgCancelButton", "cfgHelpButton"}},
        {QStringLiteral("sticker.png"), {}},
        {QStringLiteral("calendar.png"), {"qt_calendar_calendarview"}},
        {QStringLiteral("about.png"), {"AboutOKButton"}},
        {QStringLiteral("notification-snooze.png"), {}}, // a picture of the window and its pop-up
    };
    return orders;
}

class DialogLayout : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
        // The look the screenshots are taken in.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        CrispFrameStyle::installOverFusion();
    }

    std::unique_ptr<QWidget> shown()
    {
        for (const ScreenshotRegistry::Shot& shot : ScreenshotRegistry::shots()) {
            if (shot.file == GetParam()) {
                std::unique_ptr<QWidget> window = shot.build();
                window->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
                return window;
            }
        }
        ADD_FAILURE() << "no window " << GetParam().toStdString();
        return nullptr;
    }
};

TEST_P(DialogLayout, TabFollowsTheReadingOrder)
{
    const auto expected = expectedOrders().find(GetParam());
    ASSERT_NE(expected, expectedOrders().end()) << "no Tab order listed";
    std::unique_ptr<QWidget> window = shown();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tabOrder(window.get()), expected->second) << tabOrder(window.get()).join(QLatin1Char(' ')).toStdString();
}

// Every label, caption and control shows whole.
TEST_P(DialogLayout, LabelsAndCaptionsFit)
{
    std::unique_ptr<QWidget> window = shown();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(cutControls(window.get()), QStringList());
    EXPECT_EQ(cutTexts(window.get()), QStringList()) << "scale " << qgetenv("QT_SCALE_FACTOR").toStdString();
}

TEST_P(DialogLayout, FramesShowEveryLine)
{
    std::unique_ptr<QWidget> window = shown();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(framesMissingALine(window.get()), QStringList()) << "scale " << qgetenv("QT_SCALE_FACTOR").toStdString();
}

// The Events page's lower panel holds the chosen type's own controls: Tab
// takes them after the grid's buttons and before OK, in reading order, and
// the page holds them whole.
TEST(EventParameterPanels, EachTypesControlsFitAndTabInReadingOrder)
{
    ensureTestApplication<QApplication>();
    const std::vector<std::pair<EventType, QStringList>> cases {
        {EventType::Notification, {}},
        {EventType::LaunchOpen, {"cfgPathEdit", "cfgPathButton", "cfgParamEdit"}},
        {EventType::Shutdown, {"cfgShutTypeCombo"}},
        {EventType::CheckMailbox, {}},
        {EventType::StartupMessage, {"IntervalCheckBox", "IBTimePicker", "IETimePicker"}},
        {EventType::TimeSynchronization, {}},
        {EventType::MailMessage, {"MMAddressEdit", "MMSubjEdit", "MMBodyDBMemo"}},
        {EventType::OpenUrl, {"cfgURLEdit"}},
    };
    ScreenshotSamples samples;
    samples.table.append();
    samples.table.setString(EvField::EvName, QStringLiteral("Dentist"));
    samples.table.post();
    samples.eventCount = 1;
    TcfgForm dialog(samples.context());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("cfgTypeCombo"));
    ASSERT_NE(type, nullptr);
    for (const auto& [eventType, expected] : cases) {
        type->setCurrentIndex(int(eventType));
        QApplication::processEvents();
        const QStringList order = tabOrder(&dialog);
        const qsizetype from = order.indexOf(QStringLiteral("cfgRemoveButton"));
        const qsizetype to = order.indexOf(QStringLiteral("cfgOkButton"));
        ASSERT_TRUE(from >= 0 && to > from) << order.join(QLatin1Char(' ')).toStdString();
        const QStringList panel = order.mid(from + 1, to - from - 1);
        EXPECT_EQ(panel, expected) << "type " << int(eventType) << ": " << panel.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(cutControls(dialog.cfgEventsSheet), QStringList()) << "type " << int(eventType);
    }
}

std::vector<QString> windowNames()
{
    std::vector<QString> names;
    for (const ScreenshotRegistry::Shot& shot : ScreenshotRegistry::shots())
        names.push_back(shot.file);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Windows, DialogLayout, ::testing::ValuesIn(windowNames()),
    [](const ::testing::TestParamInfo<QString>& info) {
        QString name = info.param;
        name.chop(4); // ".png"
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        return name.toStdString();
    });

} // namespace
