#include "editing/CfgParamSheet.h"

#include "editing/CfgEventsPage.h"
#include "editing/CfgWidgets.h"
#include "editing/OpenFileChooser.h"
#include "platform/MnemonicText.h"
#include "platform/SoundPlayer.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The talking clock's test speaks ten o'clock and the chime's minute.
constexpr int kTestHour = 10;

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Each chime's controls and the three settings they show, for loading and
// storing alike.
struct ChimeRow {
    CfgParamSheet::Chime CfgParamSheet::*chime;
    bool Settings::*on;
    bool Settings::*sound;
    QString Settings::*file;
};
constexpr ChimeRow kChimeRows[] = {
    {&CfgParamSheet::chime15, &Settings::Ding15, &Settings::Sound15, &Settings::v15File},
    {&CfgParamSheet::chime30, &Settings::Ding30, &Settings::Sound30, &Settings::v30File},
    {&CfgParamSheet::chime1h, &Settings::Ding1h, &Settings::Sound1h, &Settings::v1hFile},
};

} // namespace

CfgParamSheet::CfgParamSheet(SoundPlayer& sound, OpenFileChooser& files, SayTime sayTime, QWidget* parent)
    : QWidget(parent)
    , m_sound(sound)
    , m_files(files)
    , m_sayTime(std::move(sayTime))
{
    setObjectName(QStringLiteral("cfgParamSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(CfgWidgets::heading(this, QStringLiteral("cfgAlarmsLabel"), QStringLiteral("cfgAlarmsBevel"),
        QStringLiteral("Alarms")));
    auto* chimes = new QHBoxLayout;
    chimes->addWidget(buildChime(chime15,
        { "Alarm15mCheckBox", "At 1&5 and 45 minutes", "cfgAlarm15Panel", "cfgAlarm15SoundRadio", "&Sound",
            "cfgAlarm15TalkRadio", "&Talk", "cfgS15Edit", "Sound &file", "cfgS15Button", "Alarm15mTestButton" },
        15));
    chimes->addWidget(buildChime(chime30,
        { "Alarm30mCheckBox", "At &30 minutes", "cfgAlarm30Panel", "cfgAlarm30SoundRadio", "S&ound",
            "cfgAlarm30TalkRadio", "T&alk", "cfgS30Edit", "Sound f&ile", "cfgS30Button", "Alarm30mTestButton" },
        30));
    chimes->addWidget(buildChime(chime1h,
        { "Alarm1hCheckBox", "&Hourly", "cfgAlarm1hPanel", "cfgAlarm1hSoundRadio", "So&und", "cfgAlarm1hTalkRadio",
            "Tal&k", "cfgS1hEdit", "Sound fi&le", "cfgS1hButton", "Alarm1hTestButton" },
        0));
    layout->addLayout(chimes);
    layout->addSpacing(12);
    layout->addLayout(CfgWidgets::heading(this, QStringLiteral("cfgEvSoundLabel"), QStringLiteral("cfgEvSoundBevel"),
        QStringLiteral("Events")));
    layout->addWidget(buildDefaultSound());
    layout->addSpacing(12);
    layout->addLayout(CfgWidgets::heading(this, QStringLiteral("cfgSessionLabel"), QStringLiteral("cfgSessionBevel"),
        QStringLiteral("Session")));
    cfgAutostartCheckBox = checkBox(this, "cfgAutostartCheckBox", "Start &with the desktop session");
    cfgAutostartCheckBox->setChecked(true);
    layout->addWidget(cfgAutostartCheckBox);
    layout->addStretch(1);

    for (Chime* chime : {&chime15, &chime30, &chime1h})
        connectChime(*chime);
    connect(cfgSoundCheckBox, &QCheckBox::toggled, this, &CfgParamSheet::applyEnabling);
    connect(cfgSMainButton, &QToolButton::clicked, this, [this] { browse(cfgSMainEdit); });
    connect(cfgTestButton, &QToolButton::clicked, this, [this] { m_sound.playAsync(cfgSMainEdit->text()); });
}

// A framed panel with the chime's check box on its top edge.
QWidget* CfgParamSheet::buildChime(Chime& chime, const ChimeNames& names, int minute)
{
    chime.minute = minute;
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(frame);
    chime.check = checkBox(frame, names.check, names.checkCaption);
    layout->addWidget(chime.check);

    // The pair sits in a panel of its own so that the three pairs choose
    // independently.
    auto* panel = new QWidget(frame);
    panel->setObjectName(QString::fromLatin1(names.panel));
    auto* radios = new QHBoxLayout(panel);
    radios->setContentsMargins(0, 0, 0, 0);
    chime.sound = new FittedRadioButton(QString::fromUtf8(names.soundCaption), panel);
    chime.sound->setObjectName(QString::fromLatin1(names.sound));
    chime.talk = new FittedRadioButton(QString::fromUtf8(names.talkCaption), panel);
    chime.talk->setObjectName(QString::fromLatin1(names.talk));
    radios->addWidget(chime.sound);
    radios->addWidget(chime.talk);
    radios->addStretch(1);
    layout->addWidget(panel);

    chime.edit = new QLineEdit(frame);
    chime.edit->setObjectName(QString::fromLatin1(names.edit));
    layout->addWidget(CfgWidgets::label(QString::fromUtf8(names.editCaption), chime.edit, frame));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(chime.edit, 1);
    chime.browse = CfgWidgets::speedButton(
        frame, QString::fromLatin1(names.browse), QStringLiteral("Browse"), QStyle::SP_DirOpenIcon);
    chime.test = CfgWidgets::speedButton(
        frame, QString::fromLatin1(names.test), QStringLiteral("Test"), QStyle::SP_MediaPlay);
    fileRow->addWidget(chime.browse);
    fileRow->addWidget(chime.test);
    layout->addLayout(fileRow);
    if (&chime == &chime1h) {
        cfgAlarmRepeatCheckBox = checkBox(frame, "cfgAlarmRepeatCheckBox", "&Repeat");
        layout->addWidget(cfgAlarmRepeatCheckBox);
    }
    layout->addStretch(1);
    return frame;
}

QWidget* CfgParamSheet::buildDefaultSound()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    cfgSMainEdit = new QLineEdit(box);
    cfgSMainEdit->setObjectName(QStringLiteral("cfgSMainEdit"));
    cfgSMainButton
        = CfgWidgets::speedButton(box, QStringLiteral("cfgSMainButton"), QStringLiteral("Browse"), QStyle::SP_DirOpenIcon);
    cfgTestButton
        = CfgWidgets::speedButton(box, QStringLiteral("cfgTestButton"), QStringLiteral("Test"), QStyle::SP_MediaPlay);
    cfgSoundCheckBox = checkBox(box, "cfgSoundCheckBox", "Sou&nd");
    cfgShowMessageCheckBox = checkBox(box, "cfgShowMessageCheckBox", "Show notifi&cations");
    grid->addWidget(CfgWidgets::label(QStringLiteral("&Default sound file"), cfgSMainEdit, box), 0, 0, 1, 3);
    grid->addWidget(cfgSMainEdit, 1, 0);
    grid->addWidget(cfgSMainButton, 1, 1);
    grid->addWidget(cfgTestButton, 1, 2);
    grid->addWidget(cfgSoundCheckBox, 2, 0, 1, 3);
    grid->addWidget(cfgShowMessageCheckBox, 3, 0, 1, 3);
    cfgNotifyStyleComboBox = new QComboBox(box);
    cfgNotifyStyleComboBox->setObjectName(QStringLiteral("cfgNotifyStyleComboBox"));
    cfgNotifyStyleComboBox->addItems({ QStringLiteral("the Kalvex! window"), QStringLiteral("desktop notifications"),
        QStringLiteral("both") });
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(CfgWidgets::label(QStringLiteral("Show fired &events in:"), cfgNotifyStyleComboBox, box));
    styleRow->addWidget(cfgNotifyStyleComboBox);
    styleRow->addStretch(1);
    grid->addLayout(styleRow, 4, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    return box;
}

void CfgParamSheet::connectChime(Chime& chime)
{
    connect(chime.check, &QCheckBox::toggled, this, &CfgParamSheet::applyEnabling);
    connect(chime.sound, &QRadioButton::toggled, this, &CfgParamSheet::applyEnabling);
    connect(chime.browse, &QToolButton::clicked, this, [this, &chime] { browse(chime.edit); });
    connect(chime.test, &QToolButton::clicked, this, [this, &chime] { testChime(chime); });
}

void CfgParamSheet::loadSettings(const Settings& s)
{
    for (const ChimeRow& row : kChimeRows) {
        const Chime& chime = this->*row.chime;
        chime.check->setChecked(s.*row.on);
        (s.*row.sound ? chime.sound : chime.talk)->setChecked(true);
        chime.edit->setText(s.*row.file);
    }
    cfgAlarmRepeatCheckBox->setChecked(s.Repeat);
    cfgSMainEdit->setText(s.SoundFile);
    cfgSoundCheckBox->setChecked(s.Sound);
    cfgShowMessageCheckBox->setChecked(s.Show);
    // A value the program does not know shows as the window, which is what
    // it does.
    cfgNotifyStyleComboBox->setCurrentIndex(s.NotifyStyle >= 0 && s.NotifyStyle <= 2 ? s.NotifyStyle : 0);
    applyEnabling();
}

void CfgParamSheet::storeSettings(Settings& s) const
{
    for (const ChimeRow& row : kChimeRows) {
        const Chime& chime = this->*row.chime;
        s.*row.on = chime.check->isChecked();
        s.*row.sound = chime.sound->isChecked();
        s.*row.file = chime.edit->text();
    }
    s.Repeat = cfgAlarmRepeatCheckBox->isChecked();
    s.SoundFile = cfgSMainEdit->text();
    s.Sound = cfgSoundCheckBox->isChecked();
    s.Show = cfgShowMessageCheckBox->isChecked();
    s.NotifyStyle = cfgNotifyStyleComboBox->currentIndex();
}

void CfgParamSheet::applyEnabling()
{
    for (Chime* chime : {&chime15, &chime30, &chime1h}) {
        const bool on = chime->check->isChecked();
        const bool file = on && chime->sound->isChecked();
        chime->sound->setEnabled(on);
        chime->talk->setEnabled(on);
        chime->test->setEnabled(on);
        chime->edit->setEnabled(file);
        chime->browse->setEnabled(file);
    }
    cfgAlarmRepeatCheckBox->setEnabled(chime1h.check->isChecked() && chime1h.sound->isChecked());
    const bool sound = cfgSoundCheckBox->isChecked();
    cfgSMainEdit->setEnabled(sound);
    cfgSMainButton->setEnabled(sound);
    cfgTestButton->setEnabled(sound);
}

void CfgParamSheet::browse(QLineEdit* edit)
{
    const QString file = m_files.chooseFile(window(), CfgEventsPage::wavOpenDialog());
    if (!file.isEmpty())
        edit->setText(file);
}

// What the page shows now is tested, not the saved setting. The hourly file
// plays once: "Repeat" strikes the hours only when the hour comes.
void CfgParamSheet::testChime(const Chime& chime)
{
    if (chime.sound->isChecked())
        m_sound.playAsync(chime.edit->text());
    else if (m_sayTime)
        m_sayTime(kTestHour, chime.minute);
}

#include "moc_CfgParamSheet.cpp"
