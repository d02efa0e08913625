// The least a Qt Widgets program does to put a full-screen frame with
// content on the display: one frameless window the size of the screen,
// painted once with stripes (rows that are not one flat colour, as the probe
// asks of a frame with content). No launcher work at all: its start to that
// frame is what the toolkit itself costs on this machine, the floor under
// tessellon's own figure.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Stripes : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(20, 20, 30));
        for (int x = 0; x < width(); x += 40)
            painter.fillRect(x, 0, 20, height(), QColor(200, 200, 220));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Stripes window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return application.exec();
}
