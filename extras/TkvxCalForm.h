#pragma once

#include <QWidget>

#include <functional>

class QCalendarWidget;
class TNoTask;
class TimeSource;
struct Settings;

// The calendar window: a month calendar in a small tool window without a
// close box, with today's date selected. Its place and whether it shows at
// start-up are the main window's settings (CalWL, CalWT, CalVis). Closing
// it (Alt+F4) only hides it, and writes its place at once; nothing else of
// it is saved. The user may browse and select in it without effect.
class TkvxCalForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 176;
    static constexpr int kClientHeight = 153;

    // savePosition writes CalWL and CalWT (SaveCalendarPosition).
    TkvxCalForm(Settings& settings, const TimeSource& time, std::function<void()> savePosition,
        QWidget* parent = nullptr);

    // Selects today's date and shows its month.
    void showToday();

    QCalendarWidget* kvxCalendar;
    TNoTask* CalNoTask;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormClose();

    Settings& m_settings;
    const TimeSource& m_time;
    std::function<void()> m_savePosition;
};
