// quillfold [FILE]: the window, opening FILE (a vCard file or a spreadsheet) as a drop of it
// would. --help and --version print and exit without opening a window, so they also work
// where no display is reachable.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSettings>

#include <cstring>
#include <memory>

#include "desktop_platform.h"
#include "l10n_qt.h"
#include "my_app.h"
#include "my_home_page.h"

namespace {

void setUpApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quillfold"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillfold"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLFOLD_VERSION));
}

// The options, described in the language the window would start in.
void describe(QCommandLineParser& parser, QSettings& settings) {
    const qf::Locale& locale = qf::supportedLocales().at(
        static_cast<std::size_t>(qf::MyApp::rememberedLocaleIndex(&settings)));
    const qf::S s = qf::S::load(locale);
    parser.setApplicationDescription(QString::fromStdString(s.cli_description()));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QString::fromStdString(s.cli_file()),
                                 QStringLiteral("[FILE]"));
}

bool printsAndExits(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        for (const char* option : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (printsAndExits(argc, argv)) {
        // No window: the options are answered without a display.
        QCoreApplication app(argc, argv);
        setUpApplication();
        QSettings settings;
        QCommandLineParser parser;
        describe(parser, settings);
        parser.process(app);  // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    setUpApplication();
    QSettings settings;
    QCommandLineParser parser;
    describe(parser, settings);
    parser.process(app);
    // The installed desktop entry and icon carry this id (packaging/linux/).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillfold.Quillfold"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.quillfold.Quillfold")));
    qf::DesktopPlatform platform;
    qf::MyApp myApp(platform, &settings);
    myApp.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) myApp.homePage()->openFile(files.front());
    return app.exec();
}
