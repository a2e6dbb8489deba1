#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillfold"));
    window.resize(900, 640);
    window.show();
    return app.exec();
}
