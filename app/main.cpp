#include <QApplication>

#include "desktop_platform.h"
#include "my_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qf::DesktopPlatform platform;
    qf::MyApp myApp(platform);
    myApp.show();
    return app.exec();
}
