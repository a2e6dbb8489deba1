#include "my_home_page.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "add_card_command.h"
#include "card_edit_command.h"
#include "card_editor.h"
#include "card_list_model.h"
#include "delete_cards_command.h"
#include "delete_confirmation.h"
#include "document/save_text.h"
#include "duplicates/duplicate_groups.h"
#include "duplicates/number_key.h"
#include "duplicates_dialog.h"
#include "editor_line_edit.h"
#include "export/export_table.h"
#include "generated/intl/messages_all.h"
#include "l10n_qt.h"
#include "list_card_view.h"
#include "log.h"
#include "merge_command.h"
#include "platform.h"
#include "platform/file_io.h"
#include "save_button.h"
#include "search_bar.h"
#include "side_panel.h"
#include "tap_label.h"
#include "text_encoding/vcard_text.h"
#include "theme.h"

#include <cerrno>

namespace qf {
namespace {

constexpr int kTitleBarHeight = 80;
constexpr int kListWidth = 200;
constexpr int kEditorInset = 28;
constexpr int kSaveButtonMargin = 16;
constexpr int kNoticeMs = 2000;
// An import's notice holds more to read.
constexpr int kImportNoticeMs = 4000;

// The empty layout's background: blue at 40 % while files are dragged over the window.
class DropHintArea : public QWidget {
  public:
    DropHintArea(const MyHomePageState& state, QWidget* parent) : QWidget(parent), state_(state) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        if (state_.dragging) QPainter(this).fillRect(rect(), theme::blue(0.4));
    }

  private:
    const MyHomePageState& state_;
};

QWidget* makeLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: rgba(33, 150, 243, 179);"));
    line->setFixedWidth(1);
    return line;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Whether the editor shows the same name, telephone numbers and note for both cards.
bool showsTheSame(Svcard a, Svcard b) {
    if (a.name1() != b.name1() || a.note() != b.note()) return false;
    const std::vector<TelephoneEntry> phonesA = a.typedTelephone();
    const std::vector<TelephoneEntry> phonesB = b.typedTelephone();
    return std::equal(phonesA.begin(), phonesA.end(), phonesB.begin(), phonesB.end(),
                      [](const TelephoneEntry& x, const TelephoneEntry& y) {
                          return x.number == y.number && x.types == y.types;
                      });
}

// The first names of each card shown for an encoding in the encoding question.
constexpr std::size_t kPreviewNames = 3;

// The reason a read or write of path failed, from its errno, in the current language.
std::string fileErrorReason(const S& s, int errorNumber, const QString& path, bool saving) {
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
            // Saving creates the file, so only its folder can be missing.
            if (saving || !QFileInfo(path).dir().exists()) return s.error_folder_missing();
            return s.error_not_found();
        case EACCES:
        case EPERM:
        case EROFS:
            return s.error_no_permission();
        case ENOSPC:
        case EDQUOT:
            return s.error_disk_full();
        case EISDIR:
            return s.error_is_folder();
        default:
            return s.error_io();
    }
}

const QString kPageStyle = QStringLiteral(
    "QWidget#titleBar { background: #2196F3; }"
    "QLabel#titleLabel { color: white; font-size: 20px; font-weight: 500; }"
    "QLabel#languageLabel { color: white; font-size: 16px; padding: 0 20px; }"
    "QLabel#dragHint { color: #2196F3; font-size: 25px; }"
    "QPushButton[push] { color: white; background: #2196F3; border: none; border-radius: 4px;"
    " border-bottom: 4px solid #1565C0; }"
    "QPushButton[push]:hover { background: #42A5F5; }"
    "QPushButton[push]:focus { border: 2px solid #0D47A1; border-bottom: 4px solid #0D47A1; }"
    "QLabel#languageLabel:focus { background: rgba(255, 255, 255, 60); }"
    "QListView#cardList:focus { border: 2px solid #1565C0; }"
    "QPushButton[push]:pressed { background: #1976D2; border-bottom-width: 0px;"
    " margin-top: 4px; }"
    "QPushButton[push=\"large\"] { padding: 10px 32px; font-size: 18px; min-width: 100px; }"
    "QPushButton[push=\"small\"] { padding: 6px 14px; font-size: 15px; }");

}  // namespace

MyHomePage::MyHomePage(std::function<void()> changeLanguage, Platform& platform, QWidget* parent)
    : QWidget(parent),
      changeLanguage_(std::move(changeLanguage)),
      platform_(platform),
      model_(new CardListModel(state_, this)) {
    setObjectName(QStringLiteral("myHomePage"));
    setStyleSheet(kPageStyle);
    state_.onRebuild = [this] {
        if (!inOperation_) rebuild();
    };
    state_.onScrollToTop = [this] { scrollToTopPending_ = true; };
    // A large file shows its list while its cards are built; every action waits for them.
    state_.buildLater = true;

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("dropArea"));
    body_->setAcceptDrops(true);
    layouts_ = new QStackedWidget(body_);
    emptyLayout_ = buildEmptyLayout();
    loadedLayout_ = buildLoadedLayout();
    layouts_->addWidget(emptyLayout_);
    layouts_->addWidget(loadedLayout_);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(layouts_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(body_, 1);

    saveButton_ = new SaveButton(this);
    connect(saveButton_, &SaveButton::clicked, this, &MyHomePage::_write);
    saveShortcut_ = new QShortcut(QKeySequence::Save, this);
    saveShortcut_->setContext(Qt::WindowShortcut);
    connect(saveShortcut_, &QShortcut::activated, this, [this] {
        if (state_.isLoaded() && !deleteConfirmation_->isOpen()) _write();
    });

    // Export and Find duplicates work on a loaded document outside the delete question.
    const auto whenFree = [this](void (MyHomePage::*action)()) {
        return [this, action] {
            if (state_.isLoaded() && !deleteConfirmation_->isOpen()) (this->*action)();
        };
    };
    exportShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    exportShortcut_->setContext(Qt::WindowShortcut);
    connect(exportShortcut_, &QShortcut::activated, this, whenFree(&MyHomePage::exportContacts));
    duplicatesShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    duplicatesShortcut_->setContext(Qt::WindowShortcut);
    connect(duplicatesShortcut_, &QShortcut::activated, this,
            whenFree(&MyHomePage::findDuplicates));

    deleteConfirmation_ = new DeleteConfirmation(this);
    deleteConfirmation_->onDelete = [this] { deleteChecked(); };

    undoStack_ = new QUndoStack(this);
    connect(undoStack_, &QUndoStack::indexChanged, this, &MyHomePage::updateTitle);
    connect(undoStack_, &QUndoStack::cleanChanged, this, &MyHomePage::updateTitle);

    // The shortcuts act while no dialog covers the page. Undo and redo also reach here from
    // a focused field of the editor, which leaves them to the document.
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { openFromDialog(); });
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_N)}, [this] { createNewFile(); });
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { window()->close(); });
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { undo(); });
    addShortcut(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        [this] { redo(); });
    // A text field keeps Delete for its own text.
    addShortcut({QKeySequence(Qt::Key_Delete)}, [this] {
        if (state_.isLoaded() && model_->checkedCount() > 0) askToDeleteChecked();
    });

    // Drag events go to the deepest widget that accepts drops, such as a text field of the
    // card editor; the page takes those that carry files anywhere over its body.
    qApp->installEventFilter(this);
    rebuild();
}

MyHomePage::~MyHomePage() {
    qApp->removeEventFilter(this);
    // The steps go before the page they point to; clearing them must not redraw the page.
    undoStack_->disconnect(this);
    delete undoStack_;
    undoStack_ = nullptr;
    // The editor goes while the cards it points to are still there.
    beforeAction(true);
    dropEditor();
}

void MyHomePage::addShortcut(const QList<QKeySequence>& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] {
        if (!deleteConfirmation_->isOpen()) action();
    });
}

QPushButton* MyHomePage::makeButton(const char* objectName, bool small) {
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(objectName));
    button->setProperty("push", small ? "small" : "large");
    button->setCursor(Qt::PointingHandCursor);
    // Return presses the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QWidget* MyHomePage::buildTitleBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("titleLabel"));
    languageLabel_ = new TapLabel(bar);
    languageLabel_->setObjectName(QStringLiteral("languageLabel"));
    languageLabel_->setFixedHeight(kTitleBarHeight);
    languageLabel_->setAlignment(Qt::AlignCenter);
    languageLabel_->onTap = [this] { tapLanguage(); };
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(title_);
    layout->addStretch();
    layout->addWidget(languageLabel_);
    return bar;
}

QWidget* MyHomePage::buildEmptyLayout() {
    auto* page = new DropHintArea(state_, nullptr);
    page->setObjectName(QStringLiteral("emptyLayout"));
    newButton_ = makeButton("newButton");
    openButton_ = makeButton("openButton");
    dragHint_ = new QLabel;
    dragHint_->setObjectName(QStringLiteral("dragHint"));
    dragHint_->setAlignment(Qt::AlignCenter);
    connect(newButton_, &QPushButton::clicked, this, &MyHomePage::createNewFile);
    connect(openButton_, &QPushButton::clicked, this, &MyHomePage::openFromDialog);

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(20);
    layout->addStretch();
    layout->addWidget(newButton_, 0, Qt::AlignHCenter);
    layout->addWidget(openButton_, 0, Qt::AlignHCenter);
    layout->addWidget(dragHint_, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget* MyHomePage::buildLoadedLayout() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadedLayout"));

    auto* panelContent = new QWidget;
    deleteButton_ = makeButton("deleteButton", true);
    cancelButton_ = makeButton("cancelButton", true);
    connect(deleteButton_, &QPushButton::clicked, this, &MyHomePage::askToDeleteChecked);
    connect(cancelButton_, &QPushButton::clicked, this, &MyHomePage::uncheckAll);
    auto* panelLayout = new QVBoxLayout(panelContent);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->setSpacing(16);
    panelLayout->addStretch();
    panelLayout->addWidget(deleteButton_);
    panelLayout->addWidget(cancelButton_);
    panelLayout->addStretch();
    sidePanel_ = new SidePanel(panelContent);

    addButton_ = makeButton("addButton", true);
    connect(addButton_, &QPushButton::clicked, this, &MyHomePage::addCard);
    exportButton_ = makeButton("exportButton", true);
    connect(exportButton_, &QPushButton::clicked, this, &MyHomePage::exportContacts);
    duplicatesButton_ = makeButton("duplicatesButton", true);
    connect(duplicatesButton_, &QPushButton::clicked, this, &MyHomePage::findDuplicates);
    loadedOpenButton_ = makeButton("loadedOpenButton", true);
    connect(loadedOpenButton_, &QPushButton::clicked, this, &MyHomePage::openFromDialog);
    list_ = new ListCardView(model_);
    list_->setFixedWidth(kListWidth);
    list_->onSelected = [this](int index) { selectCard(index); };
    list_->beforeChange = [this] { beforeAction(true); };
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(10, 10, 10, 10);
    addRow->setSpacing(8);
    addRow->addWidget(addButton_);
    addRow->addWidget(exportButton_);
    addRow->addWidget(loadedOpenButton_);
    addRow->addStretch();
    column->addLayout(addRow);
    auto* duplicatesRow = new QHBoxLayout;
    duplicatesRow->setContentsMargins(10, 0, 10, 10);
    duplicatesRow->addWidget(duplicatesButton_);
    duplicatesRow->addStretch();
    column->addLayout(duplicatesRow);
    // The search filters the list beneath it; it comes before the list for the Tab key.
    auto* search = new SearchBar(list_);
    search->setFixedWidth(kListWidth);
    column->addWidget(search);
    searchField_ = search->field();
    column->addWidget(list_, 1);

    // The editor scrolls where the window is too low for it; below its last row there is
    // room for the floating save button, so that no field stays under it.
    editorArea_ = new QWidget;
    editorArea_->setObjectName(QStringLiteral("editorArea"));
    editorLayout_ = new QVBoxLayout(editorArea_);
    editorLayout_->setContentsMargins(kEditorInset, kEditorInset, kEditorInset,
                                      kEditorInset + SaveButton::kDiameter + kSaveButtonMargin);
    editorLayout_->addStretch();
    editorScroll_ = new QScrollArea;
    editorScroll_->setObjectName(QStringLiteral("editorScroll"));
    editorScroll_->setWidget(editorArea_);
    editorScroll_->setWidgetResizable(true);
    editorScroll_->setFrameShape(QFrame::NoFrame);
    editorScroll_->setFocusPolicy(Qt::NoFocus);
    editorScroll_->viewport()->setAutoFillBackground(false);
    editorArea_->setAutoFillBackground(false);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidePanel_);
    layout->addLayout(column);
    layout->addWidget(makeLine(page));
    layout->addWidget(editorScroll_, 1);
    QWidget::setTabOrder(search->field(), list_);
    return page;
}

void MyHomePage::retranslate() {
    const S& s = S::of(this);
    title_->setText(qs(s.title()) + QStringLiteral("(ver_01)"));
    title_->setAccessibleName(title_->text());
    const QString language = qs(s.language());
    languageLabel_->setText(language);
    languageLabel_->setAccessibleName(language);
    const std::pair<QPushButton*, std::string> buttons[] = {
        {newButton_, s.new_file()},    {openButton_, s.open()},
        {deleteButton_, s.delete_()},  {cancelButton_, s.cancel()},
        {addButton_, s.add()},         {exportButton_, s.export_()},
        {loadedOpenButton_, s.open()}, {duplicatesButton_, s.duplicates_title()},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(qs(text));
        button->setAccessibleName(button->text());
    }
    dragHint_->setText(qs(s.dragHint()));
    dragHint_->setAccessibleName(dragHint_->text());
    // The icon-only save button is named by the catalogue's "save" text, which has no
    // accessor of its own because nothing shows it.
    saveButton_->setAccessibleName(qs(s.save()));
    updateTitle();
}

void MyHomePage::rebuild() {
    retranslate();
    const bool loaded = state_.isLoaded();
    layouts_->setCurrentWidget(loaded ? loadedLayout_ : emptyLayout_);
    emptyLayout_->update();
    saveButton_->setVisible(loaded);
    if (loaded) {
        placeSaveButton();
        saveButton_->raise();
        sidePanel_->setOpen(model_->checkedCount() > 0);
        model_->setSelectedIndex(state_.selectedIndex);
        // The list's current row (where its keys act) follows the selection, without
        // scrolling: a tap selects a row in view, and the actions scroll as they need.
        const CardFilterModel* rows = list_->filterModel();
        const QModelIndex selected = rows->index(rows->rowOfSource(state_.selectedIndex), 0);
        if (selected.isValid() && list_->currentIndex() != selected) {
            const bool autoScroll = list_->hasAutoScroll();
            list_->setAutoScroll(false);
            list_->setCurrentIndex(selected);
            list_->setAutoScroll(autoScroll);
        }
        list_->foo();
    }
    deleteConfirmation_->raise();
    updateEditor();
}

void MyHomePage::updateEditor() {
    const int index = state_.selectedIndex;
    if (!state_.isLoaded() || index < 0 || static_cast<std::size_t>(index) >= state_.cards.size()) {
        dropEditor();
        return;
    }
    if (static_cast<std::size_t>(index) >= state_.readyCards()) state_.finishCards();
    Svcard* card = state_.cards[static_cast<std::size_t>(index)].get();
    auto onChanged = [this](bool rebuildAll) { cardChanged(rebuildAll); };
    if (!editor_) {
        editor_ = new CardEditor(card, onChanged, editorArea_);
        connect(editor_, &CardEditor::typed, this, &MyHomePage::updateTitle);
        editorLayout_->insertWidget(0, editor_);
        editor_->show();
        setTabOrder();
    } else {
        editor_->setCard(card, onChanged);
    }
    // The copy the next written field is compared with; the editor has read the card (which
    // may add an empty telephone line to it) by now.
    editBaseCard_ = card;
    editBase_ = *card;
    updateTitle();
}

void MyHomePage::setTabOrder() {
    // Tab walks the title bar, the buttons over the list, the list, the editor's fields and
    // then the save button (which floats above the editor and was made before it).
    std::vector<QWidget*> order{languageLabel_,    addButton_,   exportButton_, loadedOpenButton_,
                                duplicatesButton_, searchField_, list_};
    if (editor_)
        for (EditorLineEdit* field : editor_->fields()) order.push_back(field);
    order.push_back(saveButton_);
    order.push_back(deleteButton_);
    order.push_back(cancelButton_);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void MyHomePage::recordCardEdit() {
    state_.finishCards();  // the card is looked for among all of them
    Svcard* card = editBaseCard_;
    if (!card || !editBase_ || card->rawText() == editBase_->rawText()) return;
    Svcard before = std::exchange(*editBase_, *card);
    // A field left with the text it had still writes, which may only tidy the card's text
    // (line ends, the form of its lines): the user changed nothing, so there is no step.
    if (showsTheSame(before, *card)) return;
    // An undo or redo reloads the editor, which writes nothing typed (it was written before
    // the step); should it still write, the step in progress must not be followed by another.
    if (inStep_) return;
    const auto& cards = state_.cards;
    std::size_t place = static_cast<std::size_t>(std::max(state_.selectedIndex, 0));
    if (place >= cards.size() || cards[place].get() != card) {
        const auto found = std::find_if(cards.begin(), cards.end(),
                                        [card](const auto& each) { return each.get() == card; });
        if (found == cards.end()) return;
        place = static_cast<std::size_t>(found - cards.begin());
    }
    undoStack_->push(
        new CardEditCommand(*this, place, std::move(before), *card, state_.selectedIndex));
}

void MyHomePage::dropEditor() {
    if (!editor_) return;
    CardEditor* editor = editor_;
    editor_ = nullptr;
    editBaseCard_ = nullptr;
    editBase_.reset();
    editorLayout_->removeWidget(editor);
    // At once, so that none of its timers or focus changes reaches a card that may be gone.
    delete editor;
}

void MyHomePage::cardChanged(bool rebuildAll) {
    recordCardEdit();
    if (rebuildAll) {
        rebuild();
    } else if (state_.isLoaded()) {
        // The editor writes into the selected card only.
        model_->refreshRow(state_.selectedIndex);
        list_->foo();
    }
}

void MyHomePage::beforeAction(bool leaveEditor) {
    // Every action may read any card: the cards of a large file still being built are waited for.
    state_.finishCards();
    if (!editor_) return;
    editor_->commitFocusedField();
    if (leaveEditor) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && editor_->isAncestorOf(focused)) {
            // The text has just been written; leaving the field must not write it again.
            auto* field = qobject_cast<EditorLineEdit*>(focused);
            if (field) field->setWritesOnFocusOut(false);
            focused->clearFocus();
            if (field) field->setWritesOnFocusOut(true);
        }
    }
}

void MyHomePage::change(ListChange listChange, const std::function<void()>& operation) {
    if (listChange == ListChange::ReplaceAll) model_->beginReplaceAll();
    if (listChange == ListChange::InsertAtTop) model_->beginInsertAtTop();
    inOperation_ = true;
    operation();
    inOperation_ = false;
    if (listChange == ListChange::ReplaceAll) model_->endReplaceAll();
    if (listChange == ListChange::InsertAtTop) model_->endInsertAtTop();
    if (listChange == ListChange::UncheckAll) model_->endUncheckAll();
    rebuild();
    if (scrollToTopPending_) {
        scrollToTopPending_ = false;
        list_->scrollToTopAnimated();
    }
}

void MyHomePage::createNewFile() {
    beforeAction(true);
    if (!mayDropChanges()) return;
    change(ListChange::ReplaceAll, [this] { state_.createNewFile(); });
    documentReplaced(QString());
}

void MyHomePage::addCard() {
    beforeAction();
    const int selectedBefore = state_.selectedIndex;
    change(ListChange::InsertAtTop, [this] { state_.addCard(); });
    undoStack_->push(new AddCardCommand(*this, selectedBefore));
}

void MyHomePage::uncheckAll() {
    beforeAction();
    change(ListChange::UncheckAll, [this] { state_.uncheckAll(); });
}

void MyHomePage::askToDeleteChecked() {
    beforeAction();
    deleteConfirmation_->open();
}

void MyHomePage::deleteChecked() {
    beforeAction(true);
    // The model knows how many cards are ticked: the walk ends at the last of them.
    const std::vector<std::size_t> places =
        state_.checkedPlaces(static_cast<std::size_t>(model_->checkedCount()));
    // The cards taken out stay in the step, with their texts, ticks and places.
    const int selectedBefore = state_.selectedIndex;
    std::vector<MyHomePageState::PlacedCard> taken;
    change(ListChange::None, [&] {
        taken = takeCards(places);
        state_.selectedIndex = -1;
    });
    if (!taken.empty())
        undoStack_->push(new DeleteCardsCommand(*this, std::move(taken), selectedBefore));
}

namespace {

// Runs of neighbouring places (ascending) up to this many are announced run by run; each run
// shifts the rows after it once, so more runs are announced as a change of every row.
constexpr std::size_t kMaxAnnouncedRuns = 8;

// The runs of neighbours in ascending places, as [first, last] pairs of indices into places.
template <class Place>
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<Place>& places,
                                                        std::size_t (*placeOf)(const Place&)) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!runs.empty() && placeOf(places[i]) == placeOf(places[runs.back().second]) + 1) {
            runs.back().second = i;
        } else {
            runs.emplace_back(i, i);
        }
    }
    return runs;
}

std::size_t placeOfPlace(const std::size_t& place) { return place; }
std::size_t placeOfCard(const MyHomePageState::PlacedCard& placed) { return placed.place; }

}  // namespace

std::vector<MyHomePageState::PlacedCard> MyHomePage::takeCards(
    const std::vector<std::size_t>& requested) {
    std::vector<std::size_t> places;
    places.reserve(requested.size());
    for (std::size_t place : requested) {
        const bool ascending = places.empty() || place > places.back();
        if (place < state_.cards.size() && ascending) places.push_back(place);
    }
    const auto runs = runsOf(places, &placeOfPlace);
    if (runs.size() > kMaxAnnouncedRuns) {
        model_->beginReplaceAll();
        std::vector<MyHomePageState::PlacedCard> taken = state_.takeCards(places);
        model_->endReplaceAll();
        return taken;
    }
    // From the last run to the first, so that every run's places still name its cards.
    std::vector<std::vector<MyHomePageState::PlacedCard>> parts;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const auto from = places.begin() + static_cast<std::ptrdiff_t>(run->first);
        const auto to = places.begin() + static_cast<std::ptrdiff_t>(run->second) + 1;
        model_->beginRemoveCards(static_cast<int>(*from), static_cast<int>(*(to - 1)));
        parts.push_back(state_.takeCards(std::vector<std::size_t>(from, to)));
        model_->endRemoveCards();
    }
    std::vector<MyHomePageState::PlacedCard> taken;
    taken.reserve(places.size());
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        for (MyHomePageState::PlacedCard& placed : *part) taken.push_back(std::move(placed));
    }
    return taken;
}

void MyHomePage::putCards(std::vector<MyHomePageState::PlacedCard> taken) {
    if (taken.empty()) return;
    const auto runs = runsOf(taken, &placeOfCard);
    // Each run goes in at its place in the list as it is by then: a place past the end
    // (which takeCards never gives) is put back in one go, as putCards places it.
    bool fits = runs.size() <= kMaxAnnouncedRuns;
    std::size_t size = state_.cards.size();
    for (const auto& [first, last] : runs) {
        fits = fits && taken[first].place <= size;
        size += last - first + 1;
    }
    if (!fits) {
        model_->beginReplaceAll();
        state_.putCards(std::move(taken));
        model_->endReplaceAll();
        return;
    }
    for (const auto& [first, last] : runs) {
        const auto from =
            std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(first));
        const auto to =
            std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        model_->beginInsertCards(static_cast<int>(taken[first].place),
                                 static_cast<int>(taken[last].place));
        state_.putCards(std::vector<MyHomePageState::PlacedCard>(from, to));
        model_->endInsertCards();
    }
}

void MyHomePage::undo() { step(true); }
void MyHomePage::redo() { step(false); }

void MyHomePage::step(bool back) {
    if (!state_.isLoaded() || deleteConfirmation_->isOpen()) return;
    if (back ? !undoStack_->canUndo() && !(editor_ && editor_->hasUnwrittenChange())
             : !undoStack_->canRedo())
        return;
    // Typed text becomes a step first, which an undo then takes back. A focused field gets
    // the focus back once the editor shows the card again.
    QWidget* focused = QApplication::focusWidget();
    const QString focusedName =
        editor_ && focused && editor_->isAncestorOf(focused) ? focused->objectName() : QString();
    beforeAction(true);
    if (back)
        undoStack_->undo();
    else
        undoStack_->redo();
    if (!focusedName.isEmpty() && editor_) {
        QWidget* field = editor_->findChild<QWidget*>(focusedName);
        if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    }
}

void MyHomePage::applyStep(const std::function<void()>& operation, StepChange what, int row) {
    inStep_ = true;
    // Cards given new addresses must not reach an editor that still points to the old ones.
    if (what == StepChange::Everything) dropEditor();
    if (what == StepChange::OneCard) {
        change(ListChange::None, operation);
        model_->refreshRow(row);
    } else if (what == StepChange::List) {
        // takeCards and putCards tell the views of the rows they change.
        change(ListChange::None, operation);
    } else {
        change(ListChange::ReplaceAll, operation);
    }
    inStep_ = false;
    const CardFilterModel* rows = list_->filterModel();
    const QModelIndex selected = rows->index(rows->rowOfSource(state_.selectedIndex), 0);
    if (selected.isValid()) list_->scrollTo(selected);
    // An open duplicates list shows the groups of the document as it is now.
    if (duplicatesDialog_ && duplicatesDialog_->isVisible()) refreshDuplicates();
}

bool MyHomePage::isModified() const {
    if (!state_.isLoaded()) return false;
    return !undoStack_->isClean() || (editor_ && editor_->hasUnwrittenChange());
}

QString MyHomePage::documentName() const {
    if (documentPath_.isEmpty()) return qs(S::of(this).untitled());
    return QFileInfo(documentPath_).fileName();
}

void MyHomePage::updateTitle() {
    QWidget* frame = window();
    const QString program = qs(S::of(this).title());
    if (!state_.isLoaded()) {
        frame->setWindowTitle(program);
        frame->setWindowModified(false);
        return;
    }
    // "[*]" marks where the modified mark goes; one in the file's own name stays as it is.
    QString name = documentName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    frame->setWindowTitle(name + QStringLiteral("[*] \u2014 ") + program);
    frame->setWindowModified(isModified());
}

bool MyHomePage::mayDropChanges() {
    beforeAction();
    if (!isModified()) return true;
    const S& s = S::of(this);
    const UnsavedQuestion question{
        qs(s.unsaved_changes_title()),
        qs(s.unsaved_changes_hint()).replace(QStringLiteral("{file}"), documentName()),
        qs(s.save()), qs(s.discard()), qs(s.cancel())};
    switch (platform_.askUnsavedChanges(window(), question)) {
        case UnsavedAnswer::Save:
            return _write();
        case UnsavedAnswer::Discard:
            return true;
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

void MyHomePage::documentReplaced(const QString& path) {
    undoStack_->clear();
    documentPath_ = path;
    updateTitle();
}

void MyHomePage::selectCard(int index) {
    // A tap on a row takes the focus from the field being edited, as any click outside it
    // does: the field of the card left must not stay focused over the card chosen, where a
    // later action would write the loaded text into a card nobody edited. (A tick has left
    // the editor already.)
    beforeAction(index >= 0);
    change(ListChange::None, [this, index] { state_.selectCard(index); });
}

void MyHomePage::tapLanguage() {
    // The fields reload in the new language, where the "empty" rule may show another text.
    beforeAction(true);
    if (changeLanguage_) changeLanguage_();
}

void MyHomePage::openVcfText(std::string text, const QString& path) {
    change(ListChange::ReplaceAll, [&] { state_.openText(std::move(text), path.toStdString()); });
    documentReplaced(path);
}

void MyHomePage::openSpreadsheet(const std::string& bytes, const QString& path) {
    // The import writes its own failures to the debug console; a failure leaves the document
    // as it was, and the notice says why.
    const QString name = QFileInfo(path).fileName();
    std::string cardText;
    const ImportResult result =
        MyHomePageState::importCards(std::string_view(bytes), name.toStdString(), cardText);
    if (result && result.cards > 0) {
        change(ListChange::ReplaceAll, [&] { state_.openCardText(std::move(cardText)); });
        documentReplaced(path);
    }
    showImportNotice(result, name);
}

void MyHomePage::showImportNotice(const ImportResult& result, const QString& name) {
    const S& s = S::of(this);
    const std::string file = name.toStdString();
    platform_.dismissNotices();
    if (result) {
        const std::string text =
            result.skippedEmptyRows > 0
                ? s.import_done_skipped(file, result.cards, result.skippedEmptyRows)
                : s.import_done(file, result.cards);
        platform_.showNotice(this, qs(text), kImportNoticeMs);
        return;
    }
    std::string reason;
    switch (result.problem) {
        case ImportProblem::oldXls:
            reason = s.import_old_xls();
            break;
        case ImportProblem::encrypted:
            reason = s.import_encrypted();
            break;
        case ImportProblem::notWorkbook:
            reason = s.import_not_workbook();
            break;
        case ImportProblem::noSheet:
            reason = s.import_no_sheet();
            break;
        case ImportProblem::noRows:
            reason = s.import_no_rows();
            break;
        case ImportProblem::noKnownTitles:
            reason = s.import_no_titles();
            break;
        case ImportProblem::unknownEncoding:
            reason = s.error_encoding_unknown();
            break;
        case ImportProblem::tooLarge:
            reason = s.import_too_large();
            break;
        case ImportProblem::damaged:
        case ImportProblem::none:
            reason = s.import_damaged();
            break;
    }
    showError(qs(s.import_failed(file, reason)));
}

void MyHomePage::showError(const QString& text) {
    platform_.dismissNotices();
    platform_.showNotice(this, text, 0);
}

void MyHomePage::openFromDialog() {
    beforeAction(true);
    if (!mayDropChanges()) return;
    const S& s = S::of(this);
    const std::optional<QString> chosen =
        platform_.openFileName(this, {qs(s.open_filter_contacts()), qs(s.open_filter_all())});
    if (!chosen) return;
    // The dialog's whole path decides whether the file is a spreadsheet.
    openPath(*chosen, looksLikeSpreadsheet(chosen->toStdString()));
}

void MyHomePage::openDropped(const QStringList& files) {
    if (files.isEmpty()) return;
    beforeAction(true);
    if (!mayDropChanges()) return;
    const QString& first = files.front();
    // A drop decides by the file's name alone, not by the folders above it.
    openPath(first, looksLikeSpreadsheet(QFileInfo(first).fileName().toStdString()));
}

void MyHomePage::openPath(const QString& path, bool spreadsheet) {
    const std::string localPath = QFile::encodeName(path).toStdString();
    const QString fileName = QFileInfo(path).fileName();
    const S& s = S::of(this);
    FileResult bytes = readFileBytes(localPath);
    if (!bytes.ok) {
        log::write(bytes.error);
        showError(qs(s.open_failed(fileName.toStdString(),
                                   fileErrorReason(s, bytes.errorNumber, path, false))));
        return;
    }
    if (spreadsheet) {
        openSpreadsheet(bytes.data, path);
        return;
    }
    DecodedText text = decodeVcardText(std::move(bytes.data));
    if (text.problem == DecodeProblem::undecided && !text.candidates.empty()) {
        // Ask, showing the first names read in each likely encoding; Cancel opens nothing.
        std::vector<EncodingOption> options;
        for (const std::string& encoding : text.candidates) {
            QStringList names;
            for (const std::string& name : previewNames(text.text, encoding, kPreviewNames)) {
                names << qs(name);
            }
            options.push_back({qs(encoding), names});
        }
        const std::optional<QString> chosen = platform_.askEncoding(this, fileName, options);
        if (!chosen) return;
        text = decodeVcardText(std::move(text.text), chosen->toStdString());
    }
    if (!text.ok) {
        log::write(text.message + ": " + localPath);
        const std::string reason = text.problem == DecodeProblem::wrongContent
                                       ? s.error_not_vcard()
                                       : s.error_encoding_unknown();
        showError(qs(s.open_failed(fileName.toStdString(), reason)));
        return;
    }
    openVcfText(std::move(text.text), path);
}

void MyHomePage::openFile(const QString& path) { openDropped({path}); }

bool MyHomePage::_write() {
    beforeAction();
    const QDateTime now = platform_.now();
    const LocalDateTime when{now.date().year(), now.date().month(),  now.date().day(),
                             now.time().hour(), now.time().minute(), now.time().second()};
    const std::optional<QString> path = platform_.saveFileName(
        window(), qs(S::of(this).out_file_hint()), qs(proposedFileName(when)), qs(state_.filePath));
    if (!path) return false;
    // The save dialog locks the window, so the cards are the ones the dialog was opened for;
    // the text goes to the file in pieces instead of being held whole beside the cards.
    const FileResult written =
        writeFileAtomicallyFrom(QFile::encodeName(*path).toStdString(),
                                [this](const std::function<bool(std::string_view)>& write) {
                                    return writeOutputText(state_.cards, write);
                                });
    if (!written.ok) {
        log::write(written.error);
        const S& s = S::of(this);
        showError(qs(s.save_failed(QFileInfo(*path).fileName().toStdString(),
                                   fileErrorReason(s, written.errorNumber, *path, true))));
        return false;
    }
    undoStack_->setClean();
    documentPath_ = *path;
    updateTitle();
    platform_.dismissNotices();
    platform_.showNotice(this, qs(S::of(this).save_Success()), kNoticeMs);
    return true;
}

void MyHomePage::exportContacts() {
    beforeAction();
    const S& s = S::of(this);
    const QDateTime now = platform_.now();
    const LocalDateTime when{now.date().year(), now.date().month(),  now.date().day(),
                             now.time().hour(), now.time().minute(), now.time().second()};
    // The proposed name is the save button's with the first filter's ending.
    QString proposed = qs(proposedFileName(when));
    proposed.chop(3);
    proposed += QStringLiteral("xlsx");
    const QStringList filters = {qs(s.export_xlsx()) + QStringLiteral(" (*.xlsx)"),
                                 qs(s.export_csv()) + QStringLiteral(" (*.csv)"),
                                 qs(s.export_vcf()) + QStringLiteral(" (*.vcf)")};
    const std::optional<QString> path = platform_.exportFileName(
        window(), qs(s.export_title()), proposed, qs(state_.filePath), filters);
    if (!path) return;
    const Status exported = exportCards(state_.cards, QFile::encodeName(*path).toStdString(),
                                        exportFormatOf(path->toStdString()));
    platform_.dismissNotices();
    if (!exported) {
        log::write(exported.message);
        platform_.showNotice(this,
                             qs(s.export_failed()) + QLatin1Char(' ') +
                                 QFileInfo(*path).fileName() + QStringLiteral(" (") +
                                 qs(exported.message) + QLatin1Char(')'),
                             kNoticeMs * 3);
        return;
    }
    platform_.showNotice(this, qs(s.export_success()), kNoticeMs);
}

void MyHomePage::refreshDuplicates() {
    const std::string region = regionForLanguage(currentLocaleName().value_or("zh_TW"));
    std::vector<DuplicateGroupView> views;
    for (std::vector<std::size_t>& group : findDuplicateGroups(state_.cards, region)) {
        DuplicateGroupView view;
        for (std::size_t index : group) view.fields.push_back(readCardFields(*state_.cards[index]));
        view.cards = std::move(group);
        views.push_back(std::move(view));
    }
    duplicatesDialog_->setGroups(std::move(views));
}

void MyHomePage::findDuplicates() {
    beforeAction(true);
    if (!duplicatesDialog_) {
        duplicatesDialog_ = new DuplicatesDialog(this);
        duplicatesDialog_->onMerge = [this](const std::vector<std::size_t>& group) {
            mergeDuplicates(group);
        };
    }
    refreshDuplicates();
    duplicatesDialog_->open();
}

bool MyHomePage::mergeDuplicates(const std::vector<std::size_t>& group) {
    beforeAction(true);
    const std::string region = regionForLanguage(currentLocaleName().value_or("zh_TW"));
    if (!CardMerge::fits(group, state_.cards.size())) return false;
    // The group fits, so the merge changes the document: one step.
    undoStack_->push(new MergeCommand(*this, CardMerge(group, region)));
    return true;
}

bool MyHomePage::handleDrag(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            beforeAction();
            state_.dragging = true;
            rebuild();
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            if (!state_.dragging) return false;
            beforeAction();
            state_.dragging = false;
            rebuild();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            drop->acceptProposedAction();
            beforeAction();
            state_.dragging = false;
            rebuild();
            QStringList files;
            for (const QUrl& url : drop->mimeData()->urls()) files << url.toLocalFile();
            openDropped(files);
            return true;
        }
        default:
            return false;
    }
}

bool MyHomePage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Close:
            // The window's close button, Ctrl+Q and the session's logout all close the
            // window; a changed document is asked about first.
            if (watched == window() && watched != this && !mayDropChanges()) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == body_ || body_->isAncestorOf(widget)))
                return handleDrag(event);
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void MyHomePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && S::maybeOf(this)) {
        // Rows of cards without name or number show the "empty" text of the new language.
        model_->refreshAll();
        rebuild();
    }
    QWidget::changeEvent(event);
}

void MyHomePage::placeSaveButton() {
    saveButton_->move(width() - saveButton_->width() - kSaveButtonMargin,
                      height() - saveButton_->height() - kSaveButtonMargin);
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
    placeSaveButton();
    QWidget::resizeEvent(event);
}

}  // namespace qf
