// Helpers shared by the widget tests: a fresh application around a fake platform, files in a
// temporary folder, synthetic drags and drops of files, clicks and keys as the user gives
// them, and what the document's cards are (addresses, texts, ticks).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "list/list_card_view.h"
#include "shell/my_app.h"
#include "shell/my_home_page.h"

namespace qf::testing {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

inline QString corpus(const char* name) {
    return QStringLiteral(QUILLFOLD_CORPUS_DIR "/vcf/") + QLatin1String(name);
}

// The document's cards: their addresses, texts and ticks, in list order.
inline std::vector<Svcard*> addresses(const MyHomePageState& state) {
    std::vector<Svcard*> out;
    for (const auto& card : state.cards) out.push_back(card.get());
    return out;
}
inline std::vector<std::string> texts(const MyHomePageState& state) {
    std::vector<std::string> out;
    for (const auto& card : state.cards) out.push_back(card->rawText());
    return out;
}
inline std::vector<bool> ticks(const MyHomePageState& state) {
    std::vector<bool> out;
    for (const auto& card : state.cards) out.push_back(card->checked);
    return out;
}

// Drags files into target, optionally out again, or drops them, as the desktop would.
class FileDrag {
  public:
    FileDrag(QWidget* target, const QStringList& paths) : target_(target) {
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime_.setUrls(urls);
    }
    bool enter() {
        QDragEnterEvent event(center(), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target_, &event);
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(target_, &event);
    }
    bool drop() {
        QDropEvent event(QPointF(center()), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target_, &event);
        return event.isAccepted();
    }
    // Enters and drops, as a user releasing files over the window does.
    bool enterAndDrop() { return enter() && drop(); }

  private:
    QPoint center() const { return target_->rect().center(); }
    QWidget* target_;
    QMimeData mime_;
};

// A running application with its page, built anew for every test.
struct AppFixture {
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<MyApp> app;
    MyHomePage* page = nullptr;

    FakePlatform& platform() { return *fake; }
    void start() {
        fake = std::make_unique<FakePlatform>();
        app = std::make_unique<MyApp>(*fake);
        app->show();
        page = app->homePage();
    }
    void stop() {
        page = nullptr;
        app.reset();
        fake.reset();
        // Let widgets scheduled for deletion go before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename T = QWidget>
    T* find(const char* objectName) const {
        return page->window()->findChild<T*>(QLatin1String(objectName));
    }

    // A tap on the text block or the tick box of a row of the contact list.
    void clickText(int row) const {
        ListCardView* list = page->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->textBlockRect(row).center());
    }
    void clickTick(int row) const {
        ListCardView* list = page->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->tickRect(row).center());
    }
    // A click on the visible widget of that name.
    void click(const char* objectName) const {
        auto* widget = find<QWidget>(objectName);
        QVERIFY2(widget, objectName);
        QVERIFY2(widget->isVisible(), objectName);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // A key pressed where the focus is (on the window when nothing has it), as the user
    // presses it.
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : page->window();
        QTest::keyClick(target, static_cast<Qt::Key>(keyCode), modifiers);
    }
};

}  // namespace qf::testing
