/*
 * Runs a duplicate search on a worker thread and shows the groups it finds in a list with a Merge
 * button. showGroupsOf() stops any earlier search and empties the model. It then starts a QThread
 * that fills a shared result vector, while a timer reads the shared control's done counter for the
 * progress bar. When the thread finishes, searchEnded() moves the result into the model unless the
 * search was stopped, selects the first row and emits groupsShown(). stopSearch() sets the stop
 * flag, waits, then runs searchEnded() itself; closing or destroying the dialog calls it too.
 */
#include "dialogs/duplicates_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/duplicate_groups_model.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

// How often, in milliseconds, showProgress() reads the search's done counter while a search runs.
constexpr int kProgressEveryMs = 100;

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DuplicatesDialog::DuplicatesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("duplicatesDialog"));
    setModal(true);
    resize(560, 480);

    model_ = new DuplicateGroupsModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("duplicateGroups"));
    list_->setModel(model_);
    list_->setAlternatingRowColors(true);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are measured in batches between events: thousands of groups leave the window free.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(200);
    list_->setSpacing(2);

    none_ = new QLabel;
    none_->setObjectName(QStringLiteral("noDuplicates"));
    none_->setAlignment(Qt::AlignCenter);
    searching_ = new QLabel;
    searching_->setObjectName(QStringLiteral("duplicatesSearching"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("duplicatesProgress"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressEveryMs);
    // The timer is started only by showGroupsOf() and stopped by searchEnded(), so progress is
    // read only while a thread exists.
    connect(progressTimer_, &QTimer::timeout, this, &DuplicatesDialog::showProgress);

    merge_ = new QPushButton;
    merge_->setObjectName(QStringLiteral("mergeButton"));
    // Does nothing while searching or with no current row; the row is also checked against the
    // model's groups before they are read.
    connect(merge_, &QPushButton::clicked, this, [this] {
        const QModelIndex current = list_->currentIndex();
        if (isSearching() || !current.isValid()) return;
        const auto& groups = model_->groups();
        const auto row = static_cast<std::size_t>(current.row());
        // The page refills the dialog meanwhile: the group is copied first.
        if (row < groups.size()) emit mergeRequested(std::vector<std::size_t>(groups[row]));
    });
    // A double-click goes through merge_'s click(), which does nothing while the button is
    // disabled, so it keeps the same conditions as pressing Merge.
    connect(list_, &QListView::doubleClicked, merge_, &QPushButton::click);
    close_ = new QPushButton;
    close_->setObjectName(QStringLiteral("closeButton"));
    // Close also cancels a running search.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // finished follows accept, reject and done alike, so every way of closing the dialog stops the
    // search and waits for its thread.
    connect(this, &QDialog::finished, this, &DuplicatesDialog::stopSearch);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(merge_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searching_);
    layout->addWidget(progress_);
    layout->addWidget(none_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DuplicatesDialog::updateControls);
    retranslate();
    updateControls();
}

// A running search is stopped and its thread joined, so no thread outlives the dialog.
DuplicatesDialog::~DuplicatesDialog() { stopSearch(); }

void DuplicatesDialog::showGroupsOf(const MyHomePageState& document, const std::string& region) {
    // The earlier search is joined first, so its result cannot land in the list about to be
    // filled.
    stopSearch();
    document_ = &document;
    model_->setGroups(document_, {});
    // The card count at the start of the search, which showProgress() divides by.
    searchedCards_ = document.cards.size();
    // A fresh control and result for each search; the lambda holds its own shared_ptr copies, so
    // both stay alive for the thread even after found_ is reset.
    control_ = std::make_shared<DuplicateSearchControl>();
    found_ = std::make_shared<std::vector<std::vector<std::size_t>>>();
    // The thread reads the cards only; the page stops it before anything changes them.
    thread_ =
        QThread::create([cards = &document.cards, region, control = control_, found = found_] {
            *found = findDuplicateGroups(*cards, region, control.get());
        });
    // The thread emits finished from its own thread, so this auto connection is queued and
    // searchEnded() runs later on the dialog's thread.
    connect(thread_, &QThread::finished, this, &DuplicatesDialog::searchEnded);
    progress_->setValue(0);
    // Timer and controls switch to the searching state before the thread starts, since
    // isSearching() already holds once thread_ is set.
    progressTimer_->start();
    updateControls();
    thread_->start();
}

void DuplicatesDialog::stopSearch() {
    if (!thread_) return;
    // The search reads the stop flag and ends early; wait() blocks until the thread has returned.
    control_->stop = true;
    thread_->wait();
    // The thread ended stopped: its groups are none, and searchEnded lets it go.
    searchEnded();
}

void DuplicatesDialog::searchEnded() {
    // Returns when a queued finished arrives after stopSearch() has already handled the thread,
    // because thread_ is then null.
    if (!thread_ || !thread_->isFinished()) return;
    QThread* thread = std::exchange(thread_, nullptr);
    // deleteLater rather than delete, since this can run from the thread's own finished signal.
    thread->deleteLater();
    progressTimer_->stop();
    // A stopped search's partial result is dropped; only a completed search reaches the model.
    const bool stopped = control_->stop;
    if (!stopped) {
        model_->setGroups(document_, std::move(*found_));
        // The first group becomes current, so Merge is enabled at once.
        if (model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0));
    }
    found_.reset();
    updateControls();
    // Emitted after updateControls(), so receivers see the controls in their final state.
    if (!stopped) emit groupsShown();
}

void DuplicatesDialog::showProgress() {
    // Without a search or with no cards the bar stays as it is; the zero check also keeps the
    // division below from dividing by zero.
    if (!control_ || searchedCards_ == 0) return;
    const std::size_t done = control_->done.load();
    // The counter is read as running up to twice the card count: with 100 cards and done at 150,
    // the bar shows 150 * 100 / 200 = 75.
    progress_->setValue(static_cast<int>(done * 100 / (2 * searchedCards_)));
}

std::vector<DuplicateGroupView> DuplicatesDialog::groups() const {
    std::vector<DuplicateGroupView> views;
    // Each group's card positions are copied into a view, in the model's row order.
    for (const auto& group : model_->groups()) views.push_back({group});
    return views;
}

void DuplicatesDialog::updateControls() {
    const bool searching = isSearching();
    searching_->setVisible(searching);
    progress_->setVisible(searching);
    // The empty line shows only after a search that found nothing; the list shows while searching,
    // empty, or when it has groups.
    none_->setVisible(!searching && model_->rowCount() == 0);
    list_->setVisible(searching || model_->rowCount() > 0);
    merge_->setEnabled(!searching && list_->currentIndex().isValid());
    // Merge hides together with the list, so a document without duplicates offers only Close.
    merge_->setVisible(!none_->isVisible());
    // While the search runs, the button beside the progress cancels it.
    const S& s = textsOf(this);
    close_->setText(qs(searching ? s.progress_cancel() : s.close()));
    close_->setAccessibleName(close_->text());
}

void DuplicatesDialog::retranslate() {
    const S& s = textsOf(this);
    setWindowTitle(qs(s.duplicates_title()));
    none_->setText(qs(s.duplicates_none()));
    none_->setAccessibleName(none_->text());
    searching_->setText(qs(s.progress_duplicates()));
    progress_->setAccessibleName(searching_->text());
    merge_->setText(qs(s.duplicates_merge()));
    merge_->setAccessibleName(merge_->text());
    list_->setAccessibleName(qs(s.duplicates_title()));
    model_->retranslate();
    updateControls();
}

void DuplicatesDialog::changeEvent(QEvent* event) {
    // Retranslates only when maybeTextsOf() finds texts for this widget; the base handler runs in
    // every case.
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) retranslate();
    QDialog::changeEvent(event);
}

}  // namespace qf
