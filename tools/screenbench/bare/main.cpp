// The bare Qt widgets program the benchmarked program's start-up, memory and
// idle time are read against: an application object and one small window
// with a label and a button, shown until the process is ended.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("screenbench")));
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
