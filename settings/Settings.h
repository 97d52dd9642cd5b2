#pragma once

#include <QString>
#include <QtGlobal>

// Every setting of the program: one member per registry value, named as the
// value and holding its default until LoadSettings reads the stored one.
// Values whose names start with a digit get a "v" in front ("15File" is
// v15File). Colours are 0x00BBGGRR.
struct Settings {
    QString Index = QStringLiteral("ANameIndex");
    bool Sound = true;
    bool Show = true;
    QString SoundFile;
    qint32 EvNum = 0;
    bool Ding15 = false;
    bool Ding30 = false;
    bool Ding1h = false;
    bool Repeat = false;
    QString v15File;
    QString v30File;
    QString v1hFile;
    bool Sound15 = false;
    bool Sound30 = false;
    bool Sound1h = false;
    QString User;
    QString Pas; // kept plain in memory, scrambled in the registry
    QString Server;
    qint32 Port = 110;
    qint32 Timeout = 3; // minutes
    QString SyncServer;
    qint32 SyncPort = 37;
    qint32 SyncTimeout = 3; // minutes
    QString SMTPServer;
    qint32 SMTPPort = 25;
    QString ReturnAddress;
    qint32 ClockLeft = 0;
    qint32 ClockTop = 0;
    bool ClockVisible = false;
    bool ClockOnTop = false;
    bool SecVisible = true;
    bool v24hour = true;
    qint32 ClockColor = 65280; // green
    qint32 ClockFSize = 14;
    QString ClockFName = QStringLiteral("Arial");
    qint32 ClockFColor = 0; // black
    bool ClockFB = false;
    bool ClockFI = false;
    bool ClockFU = false;
    bool ClockFS = false;
    qint32 StickerLeft = 0;
    qint32 StickerTop = 0;
    qint32 StickerColor = 65280; // green
    qint32 StickerFSize = 14;
    QString StickerFName = QStringLiteral("Arial");
    qint32 StickerFColor = 0; // black
    bool StickerFB = false;
    bool StickerFI = false;
    bool StickerFU = false;
    bool StickerFS = false;
    QString StickerText;
    bool ShowSticker = false;
    bool Disable = false;
    bool CalVis = false;
    qint32 CalWL = 0;
    qint32 CalWT = 0;
    bool BreakRC = false;
    // Where fired events show: 0 the notification window, 1 desktop
    // notifications, 2 both.
    qint32 NotifyStyle = 0;

    // Mail security, stored beside the 57 values above and read only when
    // present: a hive without them keeps the clear-text conversations.
    qint32 Pop3Security = 0; // 0 None, 1 STARTTLS, 2 SSL/TLS
    qint32 SmtpSecurity = 0;
    bool SmtpAuth = false;
    QString SmtpUser;
    QString SmtpPas; // kept plain in memory, scrambled in the registry
    QString Pop3CertSha256; // a trusted certificate's SHA-256, lowercase hex
    QString SmtpCertSha256;

    bool operator==(const Settings&) const = default;
};
