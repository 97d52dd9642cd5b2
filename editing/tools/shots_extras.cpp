// The Properties dialog's settings pages, the sticker, the calendar and the
// About box, on sample settings.

#include "editing/TcfgForm.h"
#include "editing/tools/ScreenshotRegistry.h"
#include "editing/tools/ScreenshotSamples.h"
#include "extras/StickerHost.h"
#include "extras/TAboutForm.h"
#include "extras/TStickerForm.h"
#include "extras/TkvxCalForm.h"
#include "platform/SystemInfo.h"

#include <QTabWidget>
#include <QUrl>

namespace {

class NoHost final : public StickerHost {
public:
    void SaveStickerSettings() override { }
    void stickerHidden() override { }
    void stickerLookChanged() override { }
};

// The windows' sample settings, the sticker's host and the system's details.
struct ExtrasSamples : ScreenshotSamples {
    NoHost host;
    FakeSystemInfo system {{QStringLiteral("Linux"), QStringLiteral("6.1.0-18-amd64"), QStringLiteral("x86_64"),
        QStringLiteral("Debian GNU/Linux 12 (bookworm)"), 16ull * 1024 * 1024 * 1024}};
    // Never destroyed: the samples live until the program's static objects
    // go, after the application object, and no window may outlive that.
    TStickerForm* sticker = nullptr;

    ExtrasSamples()
    {
        Settings& s = settings;
        s.Ding15 = true;
        s.Sound15 = false;
        s.Ding1h = true;
        s.Sound1h = true;
        s.Repeat = true;
        s.v1hFile = QStringLiteral("/usr/share/sounds/kalvex/bell.wav");
        s.SoundFile = QStringLiteral("/usr/share/sounds/kalvex/chime.wav");
        s.User = QStringLiteral("ann");
        s.Pas = QStringLiteral("secret");
        s.Server = QStringLiteral("pop.example.org");
        s.ReturnAddress = QStringLiteral("ann@example.org");
        s.SMTPServer = QStringLiteral("smtp.example.org");
        // A provider's usual settings: POP3S, submission with STARTTLS and a log-in.
        s.Pop3Security = 2;
        s.Port = 995;
        s.SmtpSecurity = 1;
        s.SMTPPort = 587;
        s.SmtpAuth = true;
        s.SmtpUser = QStringLiteral("ann@example.org");
        s.SmtpPas = QStringLiteral("secret");
        s.SyncServer = QStringLiteral("time.nist.gov");
        s.ShowSticker = true;
        s.StickerText = QStringLiteral("Call &Ann about the tickets\nDentist on Thursday, 14:30\nBuy milk && bread");
        s.StickerColor = 0x80FFFF; // pale yellow
        s.StickerFName = QStringLiteral("DejaVu Sans");
        s.StickerFSize = 12;
        s.StickerLeft = 0;
        s.StickerTop = 0;
        s.CalVis = true;
        sticker = new TStickerForm(settings, host);
        sticker->hide();
    }

    EditingContext context()
    {
        EditingContext c = ScreenshotSamples::context();
        c.sticker = sticker;
        return c;
    }
};

ExtrasSamples& extrasSamples()
{
    static ExtrasSamples s;
    return s;
}

std::unique_ptr<QWidget> propertiesPage(int page)
{
    auto dialog = std::make_unique<TcfgForm>(extrasSamples().context());
    dialog->cfgPageControl->setCurrentIndex(page);
    return dialog;
}

std::unique_ptr<QWidget> sticker()
{
    ExtrasSamples& s = extrasSamples();
    return std::make_unique<TStickerForm>(s.settings, s.host);
}

std::unique_ptr<QWidget> calendar()
{
    ExtrasSamples& s = extrasSamples();
    return std::make_unique<TkvxCalForm>(s.settings, s.time, [] {});
}

std::unique_ptr<QWidget> about()
{
    ExtrasSamples& s = extrasSamples();
    return std::make_unique<TAboutForm>(
        s.system, QUrl::fromLocalFile(QStringLiteral("/home/ann/.cache/kalvex/help/index.html")));
}

[[maybe_unused]] const bool extrasShotsRegistered
    = ScreenshotRegistry::add(QStringLiteral("properties-parameters.png"),
          [] { return propertiesPage(TcfgForm::ParametersPage); })
    && ScreenshotRegistry::add(QStringLiteral("properties-sticker.png"),
        [] { return propertiesPage(TcfgForm::StickerPage); })
    && ScreenshotRegistry::add(QStringLiteral("properties-connection.png"),
        [] { return propertiesPage(TcfgForm::ConnectionPage); })
    && ScreenshotRegistry::add(QStringLiteral("sticker.png"), &sticker)
    && ScreenshotRegistry::add(QStringLiteral("calendar.png"), &calendar)
    && ScreenshotRegistry::add(QStringLiteral("about.png"), &about);

} // namespace
