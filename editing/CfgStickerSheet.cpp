#include "editing/CfgStickerSheet.h"

#include "editing/CfgWidgets.h"
#include "editing/StickerLook.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CfgStickerSheet::CfgStickerSheet(StickerLook* sticker, QWidget* parent)
    : QWidget(parent)
    , m_sticker(sticker)
{
    setObjectName(QStringLiteral("cfgStickerSheet"));
    cfgShowStickerCheckBox = new QCheckBox(QStringLiteral("&Show sticker on startup"), this);
    cfgShowStickerCheckBox->setObjectName(QStringLiteral("cfgShowStickerCheckBox"));
    cfgStickerMemo = new QPlainTextEdit(this);
    cfgStickerMemo->setObjectName(QStringLiteral("cfgStickerMemo"));
    cfgStickerMemo->setFixedSize(kMemoWidth, kMemoHeight);
    cfgStickerMemo->setTabChangesFocus(true);
    cfgStickerFontButton = new QPushButton(QStringLiteral("&Font..."), this);
    cfgStickerFontButton->setObjectName(QStringLiteral("cfgStickerFontButton"));
    cfgStickerColorButton = new QPushButton(QStringLiteral("&Color..."), this);
    cfgStickerColorButton->setObjectName(QStringLiteral("cfgStickerColorButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cfgShowStickerCheckBox);
    layout->addSpacing(8);
    layout->addLayout(CfgWidgets::heading(this, QStringLiteral("Label10"), QStringLiteral("Bevel8"),
        QStringLiteral("Note")));
    auto* row = new QGridLayout;
    row->addWidget(cfgStickerMemo, 0, 0, 3, 1);
    row->addWidget(cfgStickerFontButton, 0, 1);
    row->addWidget(cfgStickerColorButton, 1, 1);
    row->setRowStretch(2, 1);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(cfgStickerFontButton, &QPushButton::clicked, this, &CfgStickerSheet::cfgStickerFontButtonClick);
    connect(cfgStickerColorButton, &QPushButton::clicked, this, &CfgStickerSheet::cfgStickerColorButtonClick);
}

void CfgStickerSheet::loadSettings(const Settings& settings)
{
    cfgShowStickerCheckBox->setChecked(settings.ShowSticker);
    cfgStickerMemo->setPlainText(settings.StickerText);
    restyleNote();
}

// The memo's lines come back joined by line breaks ("\n").
void CfgStickerSheet::storeSettings(Settings& settings) const
{
    settings.StickerText = cfgStickerMemo->toPlainText();
    settings.ShowSticker = cfgShowStickerCheckBox->isChecked();
}

void CfgStickerSheet::restyleNote()
{
    if (!m_sticker)
        return;
    cfgStickerMemo->setFont(m_sticker->stickerFont());
    QPalette colours = cfgStickerMemo->palette();
    colours.setColor(QPalette::Base, m_sticker->stickerColor());
    colours.setColor(QPalette::Text, m_sticker->stickerTextColor());
    cfgStickerMemo->setPalette(colours);
}

void CfgStickerSheet::cfgStickerFontButtonClick()
{
    if (m_sticker && m_sticker->chooseStickerFont(window()))
        restyleNote();
}

void CfgStickerSheet::cfgStickerColorButtonClick()
{
    if (m_sticker && m_sticker->chooseStickerColor(window()))
        restyleNote();
}

#include "moc_CfgStickerSheet.cpp"
