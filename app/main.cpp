#include <QApplication>
#include <QIcon>

#include "desktop_platform.h"
#include "my_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The installed desktop entry and icon carry this id (packaging/linux/).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillfold.Quillfold"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.quillfold.Quillfold")));
    qf::DesktopPlatform platform;
    qf::MyApp myApp(platform);
    myApp.show();
    return app.exec();
}
