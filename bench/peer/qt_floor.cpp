// The least a Qt Widgets program does to put a full-screen frame with
// content on the display: one frameless window the size of the screen,
// painted once with stripes (rows that are not one flat colour, as the probe
// asks of a frame with content). No launcher work at all: its start to that
// frame is what the toolkit itself costs on this machine, the floor under
// tessellon's own figure. With "--gradient" it paints a full-screen
// gradient instead: every pixel drawn by the toolkit's painter, none of them
// one flat fill, as a launcher's frame is.
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Stripes : public QWidget
{
public:
    explicit Stripes(bool gradient) : m_gradient(gradient) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_gradient) {
            QLinearGradient gradient(0, 0, width(), height());
            gradient.setColorAt(0, QColor(20, 40, 90));
            gradient.setColorAt(1, QColor(200, 120, 60));
            painter.fillRect(rect(), gradient);
            return;
        }
        painter.fillRect(rect(), QColor(20, 20, 30));
        for (int x = 0; x < width(); x += 40)
            painter.fillRect(x, 0, 20, height(), QColor(200, 200, 220));
    }

private:
    bool m_gradient;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Stripes window(QCoreApplication::arguments().contains(QStringLiteral("--gradient")));
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return application.exec();
}
