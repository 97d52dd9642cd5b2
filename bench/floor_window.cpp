// The floor for the clock's start-up and memory figures: a bare Qt program
// that shows one frameless window with a label and nothing else. Like the
// measuring build of kalvex it says on standard error when its window is
// first painted.
#include <QApplication>
#include <QLabel>

namespace {

class FloorLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            qInfo("floor: window painted");
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FloorLabel window(QStringLiteral("12:34:56"));
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.show();
    return QApplication::exec();
}
