#include "shell/run_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "document/command_line_help.h"
#include "shell/desktop_platform.h"
#include "shell/l10n_qt.h"
#include "shell/my_app.h"
#include "shell/my_home_page.h"

namespace qf {
namespace {

void setUpApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quillfold"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillfold"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLFOLD_VERSION));
}

// The options, described in the language the window would start in.
void describe(QCommandLineParser& parser, QSettings& settings) {
    const Locale& locale =
        supportedLocales().at(static_cast<std::size_t>(MyApp::rememberedLocaleIndex(&settings)));
    const S s = S::load(locale);
    parser.setApplicationDescription(QString::fromStdString(s.cli_description()));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QString::fromStdString(s.cli_file()),
                                 QStringLiteral("[FILE]"));
}

bool asksFor(int argc, char** argv, std::initializer_list<const char*> options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        for (const char* option : options)
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

bool asksForHelp(int argc, char** argv) {
    return asksFor(argc, argv, {"--help", "-h", "-?", "--help-all"});
}

bool printsAndExits(int argc, char** argv) {
    return asksForHelp(argc, argv) || asksFor(argc, argv, {"--version", "-v"});
}

}  // namespace

int runWindow(int argc, char** argv, const std::function<void(MyApp&)>& started) {
    if (printsAndExits(argc, argv)) {
        // No window: the options are answered without a display.
        QCoreApplication app(argc, argv);
        setUpApplication();
        QSettings settings;
        if (asksForHelp(argc, argv)) {
            // The help names the program as it was called, in the language chosen last.
            const S s = S::load(supportedLocales().at(
                static_cast<std::size_t>(MyApp::rememberedLocaleIndex(&settings))));
            const std::string text = windowHelpText(s, programName(argc > 0 ? argv[0] : ""));
            std::fwrite(text.data(), 1, text.size(), stdout);
            return 0;
        }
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
    DesktopPlatform platform;
    MyApp myApp(platform, &settings);
    myApp.show();
    const QStringList files = parser.positionalArguments();
    // Several files open as several dropped at once do: the first, with a notice naming the
    // others.
    if (!files.isEmpty()) myApp.homePage()->openDropped(files);
    if (started) started(myApp);
    return app.exec();
}

}  // namespace qf
