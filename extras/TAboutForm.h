#pragma once

#include <QDialog>
#include <QUrl>

class QFrame;
class QLabel;
class QPushButton;
class SystemInfo;

// The About box: the program's name and version, a link to its web address
// and three lines on the computer, computed afresh for each opening. A
// fixed modal dialog of 361 x 221 with its controls at fixed places,
// centred on the screen. The link opens in the desktop's browser.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 361;
    static constexpr int kHeight = 221;

    TAboutForm(const SystemInfo& system, QUrl webAddress, QWidget* parent = nullptr);

    // The face of the dialog's fonts: "MS Sans Serif" where it is
    // installed, else the desktop's sans-serif font.
    static QString fontFamily();

    QFrame* AbPanel;
    QLabel* AbImage;
    QLabel* AboutLabel;
    QLabel* MailMeLabel;
    QFrame* AbBevel;
    QLabel* OSInfoLabel;
    QLabel* ProcInfoLabel;
    QLabel* MemInfoLabel;
    QPushButton* AboutOKButton;

    void MailMeLabelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label(const QString& name, int left, int top, int pixelSize);
    static QPixmap banner(const QSize& size);

    QUrl m_webAddress;
};
