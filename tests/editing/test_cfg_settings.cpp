// The Properties dialog's Parameters, Sticker and Connection pages: every
// control loaded from its setting and copied back, the enabling rules, the
// sound tests and the file choosers.
#include "CfgFixture.h"

#include "clock/Chimes.h"
#include "editing/CfgConnectSheet.h"
#include "editing/CfgParamSheet.h"
#include "editing/CfgStickerSheet.h"
#include "editing/StickerLook.h"
#include "platform/FakeSecretStore.h"
#include "platform/TimeOfDayClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <functional>
#include <variant>
#include <vector>

namespace {

using TextMember = QString Settings::*;
using FlagMember = bool Settings::*;
using NumberMember = qint32 Settings::*;

class SettingsPagesTest : public CfgFixture {
protected:
    // Stores what the dialog shows into a copy of the settings it was
    // loaded from.
    Settings stored() const
    {
        Settings copy = settings;
        form->storeSettings(copy);
        return copy;
    }
};

// Each text control shows its setting and gives back what it shows, and
// touches no other setting.
TEST_F(SettingsPagesTest, TextControlsLoadAndCopyBackTheirOwnSetting)
{
    const struct {
        const char* control;
        TextMember setting;
    } rows[] = {
        {"cfgS15Edit", &Settings::v15File},
        {"cfgS30Edit", &Settings::v30File},
        {"cfgS1hEdit", &Settings::v1hFile},
        {"cfgSMainEdit", &Settings::SoundFile},
        {"cfgUserEdit", &Settings::User},
        {"cfgPasswordEdit", &Settings::Pas},
        {"cfgHostEdit", &Settings::Server},
        {"cfgRetAddressEdit", &Settings::ReturnAddress},
        {"cfgSMTPHostEdit", &Settings::SMTPServer},
        {"cfgSMTPUserEdit", &Settings::SmtpUser},
        {"cfgSMTPPasswordEdit", &Settings::SmtpPas},
        {"SyncHostComboBox", &Settings::SyncServer},
        {"cfgStickerMemo", &Settings::StickerText},
    };
    for (const auto& row : rows) {
        settings = Settings();
        settings.*row.setting = QStringLiteral("loaded %1").arg(QLatin1String(row.control));
        openDialog();
        QWidget* control = form->findChild<QWidget*>(QLatin1String(row.control));
        ASSERT_NE(control, nullptr) << row.control;
        const QString edited = QStringLiteral("edited\nby hand");
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(edit->text(), settings.*row.setting) << row.control;
            edit->setText(QStringLiteral("edited"));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(combo->currentText(), settings.*row.setting) << row.control;
            combo->setEditText(QStringLiteral("edited"));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            EXPECT_EQ(memo->toPlainText(), settings.*row.setting) << row.control;
            memo->setPlainText(edited);
        }
        Settings expected = settings;
        expected.*row.setting = qobject_cast<QPlainTextEdit*>(control) ? edited : QStringLiteral("edited");
        EXPECT_EQ(stored(), expected) << row.control;
        form.reset();
    }
}

TEST_F(SettingsPagesTest, CheckBoxesAndRadioPairsLoadAndCopyBackTheirOwnFlag)
{
    // A radio pair's setting is true for Sound, false for Talk.
    const struct {
        const char* control;
        const char* other; // the Talk button of a pair
        FlagMember setting;
    } rows[] = {
        {"Alarm15mCheckBox", nullptr, &Settings::Ding15},
        {"Alarm30mCheckBox", nullptr, &Settings::Ding30},
        {"Alarm1hCheckBox", nullptr, &Settings::Ding1h},
        {"cfgAlarmRepeatCheckBox", nullptr, &Settings::Repeat},
        {"cfgSoundCheckBox", nullptr, &Settings::Sound},
        {"cfgShowMessageCheckBox", nullptr, &Settings::Show},
        {"cfgShowStickerCheckBox", nullptr, &Settings::ShowSticker},
        {"BreakRCCheckBox", nullptr, &Settings::BreakRC},
        {"cfgAlarm15SoundRadio", "cfgAlarm15TalkRadio", &Settings::Sound15},
        {"cfgAlarm30SoundRadio", "cfgAlarm30TalkRadio", &Settings::Sound30},
        {"cfgAlarm1hSoundRadio", "cfgAlarm1hTalkRadio", &Settings::Sound1h},
    };
    for (const auto& row : rows) {
        for (const bool value : {false, true}) {
            settings = Settings();
            settings.*row.setting = value;
            openDialog();
            auto* button = control<QAbstractButton>(row.control);
            EXPECT_EQ(button->isChecked(), value) << row.control << " " << value;
            if (row.other) {
                auto* talk = control<QRadioButton>(row.other);
                EXPECT_EQ(talk->isChecked(), !value) << row.other;
                (value ? talk : static_cast<QRadioButton*>(button))->setChecked(true);
            } else {
                button->setChecked(!value);
            }
            Settings expected = settings;
            expected.*row.setting = !value;
            EXPECT_EQ(stored(), expected) << row.control << " " << value;
            form.reset();
        }
    }
}

// The spin edits hold their numbers within their ranges: a stored number out
// of range shows, and goes back, as the nearest one within it.
TEST_F(SettingsPagesTest, SpinEditsLoadAndCopyBackWithinTheirRanges)
{
    const struct {
        const char* control;
        NumberMember setting;
        qint32 stored;
        qint32 shown;
    } rows[] = {
        {"cfgPortEdit", &Settings::Port, 995, 995},
        {"cfgPortEdit", &Settings::Port, 11110, 11110},
        {"cfgPortEdit", &Settings::Port, 65535, 65535},
        {"cfgPortEdit", &Settings::Port, -1, 1},
        {"cfgPortEdit", &Settings::Port, 0, 1},
        {"cfgSMTPPortEdit", &Settings::SMTPPort, 587, 587},
        {"cfgSMTPPortEdit", &Settings::SMTPPort, 12525, 12525},
        {"cfgSMTPPortEdit", &Settings::SMTPPort, 65536, 65535},
        {"cfgTimeoutEdit", &Settings::Timeout, 4, 4},
        {"cfgTimeoutEdit", &Settings::Timeout, 0, 1},
        {"SyncPortEdit", &Settings::SyncPort, 99999, 65535},
        {"SyncPortEdit", &Settings::SyncPort, 13737, 13737},
        {"SyncPortEdit", &Settings::SyncPort, 37, 37},
        {"SyncTOutEdit", &Settings::SyncTimeout, 5, 5},
        {"SyncTOutEdit", &Settings::SyncTimeout, 9, 5},
    };
    for (const auto& row : rows) {
        settings = Settings();
        settings.*row.setting = row.stored;
        openDialog();
        auto* spin = control<QSpinBox>(row.control);
        EXPECT_EQ(spin->value(), row.shown) << row.control << " " << row.stored;
        Settings expected = settings;
        expected.*row.setting = row.shown;
        EXPECT_EQ(stored(), expected) << row.control << " " << row.stored;
        form.reset();
    }
}

TEST_F(SettingsPagesTest, WhereFiredEventsShowLoadsAndCopiesBackNotifyStyle)
{
    const struct {
        qint32 stored;
        int shown;
        int chosen;
    } rows[] = {
        {0, 0, 1},
        {1, 1, 2},
        {2, 2, 0},
        {7, 0, 2}, // a value of a later version: shown, and kept, as the window
        {-1, 0, 0},
    };
    for (const auto& row : rows) {
        settings = Settings();
        settings.NotifyStyle = row.stored;
        openDialog();
        auto* style = control<QComboBox>("cfgNotifyStyleComboBox");
        EXPECT_EQ(style->itemText(0), QStringLiteral("the Kalvex! window"));
        EXPECT_EQ(style->itemText(1), QStringLiteral("desktop notifications"));
        EXPECT_EQ(style->itemText(2), QStringLiteral("both"));
        EXPECT_EQ(style->currentIndex(), row.shown) << row.stored;
        style->setCurrentIndex(row.chosen);
        Settings expected = settings;
        expected.NotifyStyle = row.chosen;
        EXPECT_EQ(stored(), expected) << row.stored;
        form.reset();
    }
}

TEST_F(SettingsPagesTest, PasswordShowsStarsAndTakesAtMostFiftyCharacters)
{
    openDialog();
    auto* password = control<QLineEdit>("cfgPasswordEdit");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), '*');
    form->cfgPageControl->setCurrentIndex(TcfgForm::ConnectionPage);
    password->setFocus();
    QTest::keyClicks(password, QString(51, QLatin1Char('p')));
    EXPECT_EQ(password->text(), QString(50, QLatin1Char('p')));
    EXPECT_EQ(stored().Pas, QString(50, QLatin1Char('p')));
}

// One line under the mail settings says where the passwords are kept.
TEST_F(SettingsPagesTest, TheConnectionPageSaysWhereThePasswordsAreKept)
{
    FakeSecretStore store;
    const struct {
        SecretStore* secrets;
        bool available;
        const char* line;
    } cases[] = {
        {nullptr, false, "No secret store answers: passwords are kept scrambled in the settings."},
        {&store, false, "No secret store answers: passwords are kept scrambled in the settings."},
        {&store, true, "Passwords are kept in the desktop's secret store."},
    };
    for (const auto& c : cases) {
        secrets = c.secrets;
        store.available = c.available;
        openDialog();
        EXPECT_EQ(control<QLabel>("cfgPasswordPlaceLabel")->text(), QString::fromUtf8(c.line));
        form.reset();
    }
}

TEST_F(SettingsPagesTest, TimeServerListOffersFiveHostsAndKeepsATypedOne)
{
    settings.SyncServer = QStringLiteral("127.0.0.1");
    openDialog();
    auto* hosts = control<QComboBox>("SyncHostComboBox");
    EXPECT_EQ(hosts->count(), 5);
    EXPECT_TRUE(hosts->isEditable());
    EXPECT_EQ(hosts->currentText(), QStringLiteral("127.0.0.1"));
    hosts->setCurrentIndex(2);
    EXPECT_EQ(stored().SyncServer, CfgConnectSheet::timeServers().at(2));
}

// Choosing a Security moves a port that holds the previous choice's
// standard port, and only such a port; a stored port shows as stored.
TEST_F(SettingsPagesTest, SecurityChoicesMoveStandardPortsOnly)
{
    const struct {
        const char* combo;
        NumberMember security;
        NumberMember port;
        int stored;
        std::vector<std::pair<int, int>> steps; // choice, port shown after it
    } rows[] = {
        {"cfgPOP3SecurityCombo", &Settings::Pop3Security, &Settings::Port, 110, {{1, 110}, {2, 995}, {0, 110}}},
        {"cfgPOP3SecurityCombo", &Settings::Pop3Security, &Settings::Port, 11110, {{2, 11110}, {0, 11110}}},
        {"cfgSMTPSecurityCombo", &Settings::SmtpSecurity, &Settings::SMTPPort, 25, {{1, 587}, {2, 465}, {0, 25}}},
        {"cfgSMTPSecurityCombo", &Settings::SmtpSecurity, &Settings::SMTPPort, 2525, {{1, 2525}, {2, 2525}}},
    };
    for (const auto& row : rows) {
        settings.*row.port = row.stored;
        openDialog();
        auto* combo = control<QComboBox>(row.combo);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(2), QStringLiteral("SSL/TLS"));
        for (const auto& [choice, port] : row.steps) {
            combo->setCurrentIndex(choice);
            EXPECT_EQ(stored().*row.port, port) << row.combo << " " << row.stored << " choice " << choice;
            EXPECT_EQ(stored().*row.security, choice);
        }
        form.reset();
    }
    // Loaded, a choice leaves the stored port alone, and a later change
    // starts from it.
    settings.SmtpSecurity = 2;
    settings.SMTPPort = 465;
    openDialog();
    EXPECT_EQ(stored().SMTPPort, 465);
    control<QComboBox>("cfgSMTPSecurityCombo")->setCurrentIndex(1);
    EXPECT_EQ(stored().SMTPPort, 587);
}

TEST_F(SettingsPagesTest, AuthenticationBoxEnablesItsLogInAndIsStored)
{
    openDialog();
    auto* box = control<QCheckBox>("cfgSMTPAuthCheckBox");
    EXPECT_EQ(box->text(), QStringLiteral("My server requires authe&ntication"));
    EXPECT_FALSE(control<QLineEdit>("cfgSMTPUserEdit")->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(control<QLineEdit>("cfgSMTPUserEdit")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("cfgSMTPPasswordEdit")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(stored().SmtpAuth);
}

// A trusted certificate stays with the server it was trusted for: any
// change of that server's host, port or security forgets it, and nothing
// else does.
TEST_F(SettingsPagesTest, TrustedFingerprintsStayWithTheirServer)
{
    const QString pop3(64, u'a');
    const QString smtp(64, u'b');
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"POP3 host", [this] { QTest::keyClicks(control<QLineEdit>("cfgHostEdit"), "x"); }},
        {"POP3 port", [this] { control<QSpinBox>("cfgPortEdit")->setValue(996); }},
        {"POP3 security", [this] { control<QComboBox>("cfgPOP3SecurityCombo")->setCurrentIndex(1); }},
        {"SMTP host", [this] { QTest::keyClicks(control<QLineEdit>("cfgSMTPHostEdit"), "x"); }},
        {"SMTP port", [this] { control<QSpinBox>("cfgSMTPPortEdit")->setValue(466); }},
        {"SMTP security", [this] { control<QComboBox>("cfgSMTPSecurityCombo")->setCurrentIndex(0); }},
    };
    settings.Pop3Security = 2;
    settings.Port = 995;
    settings.SmtpSecurity = 2;
    settings.SMTPPort = 465;
    settings.Pop3CertSha256 = pop3;
    settings.SmtpCertSha256 = smtp;
    for (const auto& [name, change] : changes) {
        openDialog();
        form->cfgPageControl->setCurrentIndex(TcfgForm::ConnectionPage);
        EXPECT_EQ(stored().Pop3CertSha256, pop3) << name;
        EXPECT_EQ(stored().SmtpCertSha256, smtp) << name;
        change();
        const bool smtpChanged = QByteArray(name).startsWith("SMTP");
        EXPECT_EQ(stored().Pop3CertSha256, smtpChanged ? pop3 : QString()) << name;
        EXPECT_EQ(stored().SmtpCertSha256, smtpChanged ? QString() : smtp) << name;
        form.reset();
    }
}

// The enabling of the Parameters page's controls, from each chime's check
// box and radio pair and from "Sound".
TEST_F(SettingsPagesTest, EnablingRules)
{
    struct Chime {
        const char* check;
        const char* sound;
        const char* talk;
        QStringList radiosAndTest;
        QStringList fileControls;
    };
    const Chime chimes[] = {
        {"Alarm15mCheckBox", "cfgAlarm15SoundRadio", "cfgAlarm15TalkRadio",
            {"cfgAlarm15SoundRadio", "cfgAlarm15TalkRadio", "Alarm15mTestButton"}, {"cfgS15Edit", "cfgS15Button"}},
        {"Alarm30mCheckBox", "cfgAlarm30SoundRadio", "cfgAlarm30TalkRadio",
            {"cfgAlarm30SoundRadio", "cfgAlarm30TalkRadio", "Alarm30mTestButton"}, {"cfgS30Edit", "cfgS30Button"}},
        {"Alarm1hCheckBox", "cfgAlarm1hSoundRadio", "cfgAlarm1hTalkRadio",
            {"cfgAlarm1hSoundRadio", "cfgAlarm1hTalkRadio", "Alarm1hTestButton"},
            {"cfgS1hEdit", "cfgS1hButton", "cfgAlarmRepeatCheckBox"}},
    };
    const struct {
        bool on;
        bool sound;
    } states[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    openDialog();
    form->cfgPageControl->setCurrentIndex(TcfgForm::ParametersPage);
    for (const Chime& chime : chimes) {
        for (const auto& state : states) {
            // Clicked as the user would: radios first (they may be disabled),
            // then the check box.
            control<QCheckBox>(chime.check)->setChecked(true);
            QTest::mouseClick(control<QRadioButton>(state.sound ? chime.sound : chime.talk), Qt::LeftButton);
            if (!state.on)
                control<QCheckBox>(chime.check)->click();
            for (const QString& name : chime.radiosAndTest)
                EXPECT_EQ(control<QWidget>(qPrintable(name))->isEnabled(), state.on)
                    << qPrintable(name) << " on=" << state.on << " sound=" << state.sound;
            for (const QString& name : chime.fileControls)
                EXPECT_EQ(control<QWidget>(qPrintable(name))->isEnabled(), state.on && state.sound)
                    << qPrintable(name) << " on=" << state.on << " sound=" << state.sound;
            // Disabling keeps the choice.
            EXPECT_EQ(control<QRadioButton>(chime.sound)->isChecked(), state.sound);
        }
    }
    for (const bool sound : {false, true, false}) {
        control<QCheckBox>("cfgSoundCheckBox")->setChecked(sound);
        for (const char* name : {"cfgSMainEdit", "cfgSMainButton", "cfgTestButton"})
            EXPECT_EQ(control<QWidget>(name)->isEnabled(), sound) << name;
    }
}

TEST_F(SettingsPagesTest, EnablingFollowsTheSettingsAsLoaded)
{
    settings.Ding1h = true;
    settings.Sound1h = false;
    settings.Ding15 = false;
    settings.Sound15 = true;
    settings.v15File = QStringLiteral("/kept.wav");
    settings.Sound = false;
    openDialog();
    EXPECT_TRUE(control<QWidget>("Alarm1hTestButton")->isEnabled());
    EXPECT_FALSE(control<QWidget>("cfgAlarmRepeatCheckBox")->isEnabled());
    EXPECT_FALSE(control<QWidget>("cfgAlarm15SoundRadio")->isEnabled());
    EXPECT_FALSE(control<QWidget>("cfgS15Edit")->isEnabled());
    EXPECT_FALSE(control<QWidget>("cfgSMainEdit")->isEnabled());
    // An unchecked chime keeps its radio choice and file name.
    EXPECT_EQ(stored(), settings);
}

TEST_F(SettingsPagesTest, BrowseFillsTheEditWithTheChosenFileAndCancelKeepsIt)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"cfgS15Button", "cfgS15Edit"},
        {"cfgS30Button", "cfgS30Edit"},
        {"cfgS1hButton", "cfgS1hEdit"},
        {"cfgSMainButton", "cfgSMainEdit"},
    };
    settings.Ding15 = settings.Ding30 = settings.Ding1h = true;
    settings.Sound15 = settings.Sound30 = settings.Sound1h = true;
    settings.v15File = settings.v30File = settings.v1hFile = settings.SoundFile = QStringLiteral("/old.wav");
    openDialog();
    for (const auto& [button, edit] : pairs) {
        files.requests.clear();
        files.setNextFileName(QStringLiteral("/sounds/new %1.wav").arg(QLatin1String(button)));
        control<QToolButton>(button)->click();
        EXPECT_EQ(control<QLineEdit>(edit)->text(), QStringLiteral("/sounds/new %1.wav").arg(QLatin1String(button)));
        control<QToolButton>(button)->click(); // cancelled
        EXPECT_EQ(control<QLineEdit>(edit)->text(), QStringLiteral("/sounds/new %1.wav").arg(QLatin1String(button)));
        ASSERT_EQ(files.requests.size(), 2);
        EXPECT_EQ(files.requests.first().dialogName, QStringLiteral("WAVOpenDialog"));
    }
}

// The Test buttons use what the page shows, through the real talking clock.
class SoundTestTest : public SettingsPagesTest {
protected:
    SoundTestTest()
        : chimes(settings, sound, alarm, time)
    {
    }
    EditingContext context()
    {
        EditingContext c = CfgFixture::context();
        c.sayTime = [this](int hour, int minute) { chimes.SayTime(hour, minute); };
        return c;
    }
    TcfgForm& openWithTalkingClock()
    {
        form = std::make_unique<TcfgForm>(context());
        form->show();
        return *form;
    }

    TimeOfDayClock alarm { time };
    Chimes chimes;
};

TEST_F(SoundTestTest, ChimeTestsSpeakTenOClockOrPlayTheFileShownOnce)
{
    using Kind = FakeSoundPlayer::Kind;
    const QString words = QStringLiteral(":/sounds/KVXW");
    const struct {
        const char* name;
        const char* radio;
        const char* edit;
        QString file;
        const char* button;
        QList<FakeSoundPlayer::Call> expected;
    } rows[] = {
        {"quarter, talk", "cfgAlarm15TalkRadio", nullptr, {}, "Alarm15mTestButton",
            {{Kind::Sync, words + "TIS.wav"}, {Kind::Sync, words + "10.wav"}, {Kind::Async, words + "15M.wav"}}},
        {"half hour, talk", "cfgAlarm30TalkRadio", nullptr, {}, "Alarm30mTestButton",
            {{Kind::Sync, words + "TIS.wav"}, {Kind::Sync, words + "10.wav"}, {Kind::Async, words + "30M.wav"}}},
        {"hour, talk: the hour alone", "cfgAlarm1hTalkRadio", nullptr, {}, "Alarm1hTestButton",
            {{Kind::Sync, words + "TIS.wav"}, {Kind::Sync, words + "10.wav"}}},
        {"quarter, sound", "cfgAlarm15SoundRadio", "cfgS15Edit", "/q.wav", "Alarm15mTestButton",
            {{Kind::Async, "/q.wav"}}},
        {"half hour, sound, no file", "cfgAlarm30SoundRadio", "cfgS30Edit", "", "Alarm30mTestButton",
            {{Kind::Async, ""}}},
        {"hour, sound: once whatever Repeat says", "cfgAlarm1hSoundRadio", "cfgS1hEdit", "/h.wav",
            "Alarm1hTestButton", {{Kind::Async, "/h.wav"}}},
        {"default sound", nullptr, "cfgSMainEdit", "/d.wav", "cfgTestButton", {{Kind::Async, "/d.wav"}}},
    };
    settings.Ding15 = settings.Ding30 = settings.Ding1h = true;
    settings.Repeat = true;
    settings.v1hFile = QStringLiteral("/saved.wav"); // the page's text counts, not this
    openWithTalkingClock();
    for (const auto& row : rows) {
        if (row.radio)
            control<QRadioButton>(row.radio)->setChecked(true);
        if (row.edit)
            control<QLineEdit>(row.edit)->setText(row.file);
        sound.clear();
        control<QToolButton>(row.button)->click();
        EXPECT_EQ(sound.calls(), row.expected) << row.name;
    }
}

// Records the sticker's font and colour commands, answering as a user.
class FakeSticker final : public StickerLook {
public:
    QFont stickerFont() const override { return font; }
    QColor stickerTextColor() const override { return text; }
    QColor stickerColor() const override { return back; }
    bool chooseStickerFont(QWidget*) override
    {
        ++fontAsked;
        if (answer)
            font = QFont(QStringLiteral("Serif"), 20);
        return answer;
    }
    bool chooseStickerColor(QWidget*) override
    {
        ++colorAsked;
        if (answer)
            back = Qt::yellow;
        return answer;
    }

    QFont font {QStringLiteral("Sans"), 11};
    QColor text = Qt::blue;
    QColor back = Qt::green;
    bool answer = true;
    int fontAsked = 0;
    int colorAsked = 0;
};

TEST_F(SettingsPagesTest, StickerNoteWearsTheStickersLookAndFollowsItsCommands)
{
    FakeSticker sticker;
    EditingContext c = context();
    c.sticker = &sticker;
    form = std::make_unique<TcfgForm>(c);
    auto* memo = control<QPlainTextEdit>("cfgStickerMemo");
    EXPECT_EQ(memo->size(), QSize(497, 273));
    EXPECT_EQ(memo->font().family(), QStringLiteral("Sans"));
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::green));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::blue));

    control<QPushButton>("cfgStickerFontButton")->click();
    control<QPushButton>("cfgStickerColorButton")->click();
    EXPECT_EQ(sticker.fontAsked, 1);
    EXPECT_EQ(sticker.colorAsked, 1);
    EXPECT_EQ(memo->font().pointSize(), 20);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::yellow));

    sticker.answer = false;
    sticker.font = QFont(QStringLiteral("Mono"), 9); // not taken: nothing was chosen
    control<QPushButton>("cfgStickerFontButton")->click();
    EXPECT_EQ(memo->font().pointSize(), 20);
}

TEST_F(SettingsPagesTest, StickerButtonsDoNothingWithoutASticker)
{
    openDialog();
    control<QPushButton>("cfgStickerFontButton")->click();
    control<QPushButton>("cfgStickerColorButton")->click();
    EXPECT_EQ(stored(), settings);
}

} // namespace
