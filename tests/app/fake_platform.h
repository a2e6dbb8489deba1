// A platform for widget tests: the dialogs answer from queues filled by the test, the clock
// stands still at a set time, and notices are recorded instead of shown. The encoding question
// and confirmations answer from queues too; the only network address is 127.0.0.1.
#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

#include "shell/platform.h"

namespace qf {

class FakePlatform : public Platform {
  public:
    struct SaveRequest {
        QString title;
        QString proposedName;
        QString start;
        QStringList filters;
    };
    struct Notice {
        QString text;
        int ms = 0;
    };

    // The next open dialog returns path, or is cancelled.
    void setNextFileName(const QString& path) { openAnswers_.push_back(path); }
    void cancelNextOpen() { openAnswers_.push_back(QString()); }
    // The next save dialog returns path, or is cancelled. With filter, the user chose that
    // filter (an index into the dialog's filters): a path without an ending gets its ending,
    // as the desktop's dialog gives it.
    void setNextSaveName(const QString& path, int filter = 0) {
        saveAnswers_.push_back(path);
        saveFilters_.push_back(filter);
    }
    void cancelNextSave() {
        saveAnswers_.push_back(QString());
        saveFilters_.push_back(0);
    }
    // The system's locale name the next questions get (the region of telephone numbers).
    void setSystemLocale(const QString& name) { systemLocale_ = name; }
    void setNow(const QDateTime& now) { now_ = now; }
    // The next export dialog returns path, or is cancelled.
    void setNextExportName(const QString& path) { exportAnswers_.push_back(path); }
    void cancelNextExport() { exportAnswers_.push_back(QString()); }
    // The answer to the next unsaved-changes question; Cancel once the queue is empty.
    void answerNextQuestion(UnsavedAnswer answer) { questionAnswers_.push_back(answer); }
    // The answer to the next confirmation; no once the queue is empty.
    void answerNextConfirmation(bool accept) { confirmationAnswers_.push_back(accept); }
    // The next encoding question returns encoding, or is cancelled.
    void setNextEncoding(const QString& encoding) { encodingAnswers_.push_back(encoding); }
    void cancelNextEncoding() { encodingAnswers_.push_back(QString()); }
    // The answer to the next add-or-replace question of an import; Replace once the queue is
    // empty.
    void answerNextImport(ImportAnswer answer) { importAnswers_.push_back(answer); }
    std::vector<ImportQuestion> importQuestions;  // every add-or-replace question asked

    struct EncodingRequest {
        QString fileName;
        std::vector<EncodingOption> options;
    };
    std::vector<EncodingRequest> encodingRequests;

    std::vector<Confirmation> confirmations;  // every confirmation asked
    // Where the page lets a phone download: this computer only, so that tests serve on no
    // network. A test may change it.
    std::vector<net::LocalAddress> addresses{{QHostAddress(QHostAddress::LocalHost), "lo"}};

    std::vector<QStringList> openRequests;   // the name filters of every open dialog
    std::vector<UnsavedQuestion> questions;  // every unsaved-changes question asked
    std::vector<SaveRequest> saveRequests;
    struct ExportRequest {
        QString title;
        QString proposedName;
        QString start;
        QStringList filters;
    };
    std::vector<ExportRequest> exportRequests;
    std::vector<Notice> notices;  // every notice shown, in order
    int dismissals = 0;           // calls of dismissNotices
    // Notices showing now: those shown since the last dismissal.
    std::vector<Notice> showing;

    std::optional<QString> openFileName(QWidget*, const QStringList& filters) override {
        openRequests.push_back(filters);
        return take(openAnswers_);
    }
    std::optional<QString> saveFileName(QWidget*, const QString& title, const QString& proposedName,
                                        const QString& start, const QStringList& filters) override {
        saveRequests.push_back({title, proposedName, start, filters});
        const int filter = saveFilters_.empty() ? 0 : saveFilters_.front();
        if (!saveFilters_.empty()) saveFilters_.pop_front();
        std::optional<QString> path = take(saveAnswers_);
        if (path && QFileInfo(*path).suffix().isEmpty() && filter < filters.size()) {
            const QString& chosen = filters[filter];
            const qsizetype star = chosen.indexOf(QStringLiteral("*."));
            if (star >= 0) *path += QLatin1Char('.') + chosen.mid(star + 2).section(u')', 0, 0);
        }
        return path;
    }
    std::optional<QString> exportFileName(QWidget*, const QString& title,
                                          const QString& proposedName, const QString& start,
                                          const QStringList& filters) override {
        exportRequests.push_back({title, proposedName, start, filters});
        return take(exportAnswers_);
    }
    UnsavedAnswer askUnsavedChanges(QWidget*, const UnsavedQuestion& question) override {
        questions.push_back(question);
        if (questionAnswers_.empty()) return UnsavedAnswer::Cancel;
        const UnsavedAnswer answer = questionAnswers_.front();
        questionAnswers_.pop_front();
        return answer;
    }
    QDateTime now() override { return now_; }
    QString systemLocaleName() override { return systemLocale_; }
    void dismissNotices() override {
        ++dismissals;
        showing.clear();
    }
    void showNotice(QWidget*, const QString& text, int ms) override {
        notices.push_back({text, ms});
        showing.push_back({text, ms});
    }

    std::optional<QString> askEncoding(QWidget*, const QString& fileName,
                                       const std::vector<EncodingOption>& options) override {
        encodingRequests.push_back({fileName, options});
        return take(encodingAnswers_);
    }

    ImportAnswer askImportMode(QWidget*, const ImportQuestion& question) override {
        importQuestions.push_back(question);
        if (importAnswers_.empty()) return ImportAnswer::Replace;
        const ImportAnswer answer = importAnswers_.front();
        importAnswers_.pop_front();
        return answer;
    }
    bool confirm(QWidget*, const Confirmation& question) override {
        confirmations.push_back(question);
        if (confirmationAnswers_.empty()) return false;
        const bool answer = confirmationAnswers_.front();
        confirmationAnswers_.pop_front();
        return answer;
    }
    std::vector<net::LocalAddress> localAddresses() override { return addresses; }

  private:
    // A null string in the queue stands for Cancel; so does an empty queue.
    static std::optional<QString> take(std::deque<QString>& answers) {
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }

    std::deque<QString> openAnswers_;
    std::deque<QString> saveAnswers_;
    std::deque<int> saveFilters_;
    std::deque<QString> exportAnswers_;
    std::deque<UnsavedAnswer> questionAnswers_;
    std::deque<QString> encodingAnswers_;
    std::deque<ImportAnswer> importAnswers_;
    std::deque<bool> confirmationAnswers_;
    QDateTime now_ = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1));
    QString systemLocale_ = QStringLiteral("zh_TW.UTF-8");
};

}  // namespace qf
