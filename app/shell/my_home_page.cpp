#include "shell/my_home_page.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/delete_confirmation.h"
#include "dialogs/duplicates_dialog.h"
#include "duplicates/duplicate_groups.h"
#include "duplicates/number_key.h"
#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "export/card_fields.h"
#include "files/drop_filter.h"
#include "files/file_actions.h"
#include "generated/intl/messages_all.h"
#include "list/card_filter_model.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "list/search_bar.h"
#include "shell/l10n_qt.h"
#include "shell/theme.h"
#include "widgets/save_button.h"
#include "widgets/side_panel.h"
#include "widgets/tap_label.h"

namespace qf {
namespace {

constexpr int kTitleBarHeight = 80;
constexpr int kListWidth = 200;
constexpr int kEditorInset = 28;
constexpr int kSaveButtonMargin = 16;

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

// The region telephone numbers are read in: the current language's.
std::string currentRegion() { return regionForLanguage(currentLocaleName().value_or("zh_TW")); }

}  // namespace

MyHomePage::MyHomePage(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform) {
    setObjectName(QStringLiteral("myHomePage"));
    setStyleSheet(theme::pageStyle());

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("dropArea"));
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
    connect(saveButton_, &SaveButton::clicked, this, &MyHomePage::save);
    deleteConfirmation_ = new DeleteConfirmation(this);
    connect(deleteConfirmation_, &DeleteConfirmation::deleteConfirmed, this,
            &MyHomePage::deleteChecked);

    files_ = new FileActions(document_, platform_, this);
    drops_ = new DropFilter(body_, this);
    connect(drops_, &DropFilter::draggingChanged, this, [this](bool dragging) {
        beforeAction();
        document_.setDragging(dragging);
    });
    connect(drops_, &DropFilter::filesDropped, this, &MyHomePage::openDropped);

    // The page draws itself from the document whenever it changes.
    connect(&document_, &CardDocument::changed, this, &MyHomePage::rebuild);
    connect(&document_, &CardDocument::cardAdded, list_, &ListCardView::scrollToTopAnimated);
    connect(&document_, &CardDocument::aboutToReplaceCards, this, &MyHomePage::dropEditor);
    connect(&document_, &CardDocument::stepApplied, this, &MyHomePage::showStep);
    connect(&document_, &CardDocument::currentFileChanged, this, &MyHomePage::updateTitle);
    connect(document_.undoStack(), &QUndoStack::indexChanged, this, &MyHomePage::updateTitle);

    addShortcuts();
    rebuild();
}

MyHomePage::~MyHomePage() {
    delete drops_;
    drops_ = nullptr;
    document_.undoStack()->disconnect(this);
    document_.disconnect(this);
    // The editor goes while the cards it points to are still there, and so do the list and
    // its models, which read the cards.
    beforeAction(true);
    dropEditor();
    delete body_;
    body_ = nullptr;
}

void MyHomePage::addKeys(const QList<QKeySequence>& keys, const std::function<void()>& action,
                         bool needsDocument) {
    auto* keyAction = new QAction(this);
    keyAction->setShortcuts(keys);
    keyAction->setShortcutContext(Qt::WindowShortcut);
    connect(keyAction, &QAction::triggered, this, [this, action, needsDocument] {
        if (dialogIsOpen() || (needsDocument && !document_.isLoaded())) return;
        action();
    });
    addAction(keyAction);
}

bool MyHomePage::dialogIsOpen() const { return deleteConfirmation_->isOpen(); }

void MyHomePage::addShortcuts() {
    // The keys act while no dialog covers the page. Undo and redo also reach here from a
    // focused field of the editor, which leaves them to the document.
    addKeys(
        QKeySequence::keyBindings(QKeySequence::Save), [this] { save(); }, true);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { openFromDialog(); }, false);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_N)}, [this] { createNewFile(); }, false);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { window()->close(); }, false);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] { exportContacts(); }, true);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_D)}, [this] { findDuplicates(); }, true);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { undo(); }, false);
    addKeys(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        [this] { redo(); }, false);
    // A text field keeps Delete for its own text.
    addKeys(
        {QKeySequence(Qt::Key_Delete)},
        [this] {
            if (document_.model()->checkedCount() > 0) askToDeleteChecked();
        },
        true);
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
    connect(languageLabel_, &TapLabel::tapped, this, &MyHomePage::tapLanguage);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(title_);
    layout->addStretch();
    layout->addWidget(languageLabel_);
    return bar;
}

QWidget* MyHomePage::buildEmptyLayout() {
    auto* page = new DropHintArea(document_.state(), nullptr);
    page->setObjectName(QStringLiteral("emptyLayout"));
    newButton_ = theme::makePushButton("newButton");
    openButton_ = theme::makePushButton("openButton");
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
    deleteButton_ = theme::makePushButton("deleteButton", true);
    cancelButton_ = theme::makePushButton("cancelButton", true);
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

    addButton_ = theme::makePushButton("addButton", true);
    connect(addButton_, &QPushButton::clicked, this, &MyHomePage::addCard);
    exportButton_ = theme::makePushButton("exportButton", true);
    connect(exportButton_, &QPushButton::clicked, this, &MyHomePage::exportContacts);
    duplicatesButton_ = theme::makePushButton("duplicatesButton", true);
    connect(duplicatesButton_, &QPushButton::clicked, this, &MyHomePage::findDuplicates);
    loadedOpenButton_ = theme::makePushButton("loadedOpenButton", true);
    connect(loadedOpenButton_, &QPushButton::clicked, this, &MyHomePage::openFromDialog);
    list_ = new ListCardView(document_.model());
    list_->setFixedWidth(kListWidth);
    connect(list_, &ListCardView::cardSelected, this, &MyHomePage::selectCard);
    connect(list_, &ListCardView::aboutToTick, this, [this] { beforeAction(true); });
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
    layout->addWidget(theme::makeDivider(page));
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
    const bool loaded = document_.isLoaded();
    layouts_->setCurrentWidget(loaded ? loadedLayout_ : emptyLayout_);
    emptyLayout_->update();
    saveButton_->setVisible(loaded);
    if (loaded) {
        placeSaveButton();
        saveButton_->raise();
        sidePanel_->setOpen(document_.model()->checkedCount() > 0);
        // The list's current row (where its keys act) follows the selection, without
        // scrolling: a tap selects a row in view, and the actions scroll as they need.
        const CardFilterModel* rows = list_->filterModel();
        const QModelIndex selected = rows->index(rows->rowOfSource(document_.selectedIndex()), 0);
        if (selected.isValid() && list_->currentIndex() != selected) {
            const bool autoScroll = list_->hasAutoScroll();
            list_->setAutoScroll(false);
            list_->setCurrentIndex(selected);
            list_->setAutoScroll(autoScroll);
        }
        list_->redrawRowsInView();
    }
    deleteConfirmation_->raise();
    updateEditor();
}

void MyHomePage::updateEditor() {
    const int index = document_.selectedIndex();
    const MyHomePageState& state = document_.state();
    if (!state.isLoaded() || index < 0 || static_cast<std::size_t>(index) >= state.cards.size()) {
        dropEditor();
        return;
    }
    if (static_cast<std::size_t>(index) >= state.readyCards()) document_.finishCards();
    Svcard* card = state.cards[static_cast<std::size_t>(index)].get();
    if (!editor_) {
        editor_ = new CardEditor(card, editorArea_);
        connect(editor_, &CardEditor::typed, this, &MyHomePage::updateTitle);
        connect(editor_, &CardEditor::cardWritten, this, &MyHomePage::cardWritten);
        editorLayout_->insertWidget(0, editor_);
        editor_->show();
        setTabOrder();
    } else {
        editor_->setCard(card);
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

void MyHomePage::cardWritten() {
    Svcard* card = editBaseCard_;
    if (card && editBase_ && card->rawText() != editBase_->rawText()) {
        Svcard before = std::exchange(*editBase_, *card);
        // A field left with the text it had still writes, which may only tidy the card's text
        // (line ends, the form of its lines): the user changed nothing, so there is no step.
        if (!showsTheSame(before, *card)) document_.recordEdit(card, std::move(before));
    }
    if (document_.isLoaded()) {
        // The editor writes into the selected card only.
        document_.cardEdited(document_.selectedIndex());
        list_->redrawRowsInView();
    }
}

void MyHomePage::beforeAction(bool leaveEditor) {
    // Every action may read any card: the cards of a large file still being built are waited for.
    document_.finishCards();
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

void MyHomePage::createNewFile() {
    beforeAction(true);
    if (mayDropChanges()) files_->createNew();
}

void MyHomePage::openFromDialog() {
    beforeAction(true);
    if (mayDropChanges()) files_->openFromDialog();
}

void MyHomePage::openDropped(const QStringList& files) {
    if (files.isEmpty()) return;
    beforeAction(true);
    if (mayDropChanges()) files_->openDropped(files);
}

void MyHomePage::openFile(const QString& path) { openDropped({path}); }

bool MyHomePage::save() {
    beforeAction();
    return files_->_write();
}

void MyHomePage::exportContacts() {
    beforeAction();
    files_->exportContacts();
}

void MyHomePage::addCard() {
    beforeAction();
    document_.addCard();
}

void MyHomePage::uncheckAll() {
    beforeAction();
    document_.uncheckAll();
}

void MyHomePage::askToDeleteChecked() {
    beforeAction();
    deleteConfirmation_->open();
}

void MyHomePage::deleteChecked() {
    beforeAction(true);
    document_.deleteChecked();
}

void MyHomePage::selectCard(int index) {
    // A tap on a row takes the focus from the field being edited, as any click outside it
    // does: the field of the card left must not stay focused over the card chosen, where a
    // later action would write the loaded text into a card nobody edited. (A tick has left
    // the editor already.)
    beforeAction(index >= 0);
    document_.selectCard(index);
}

void MyHomePage::tapLanguage() {
    // The fields reload in the new language, where the "empty" rule may show another text.
    beforeAction(true);
    emit languageChangeRequested();
}

void MyHomePage::undo() { step(true); }
void MyHomePage::redo() { step(false); }

void MyHomePage::step(bool back) {
    if (!document_.isLoaded() || dialogIsOpen()) return;
    const QUndoStack* stack = document_.undoStack();
    if (back ? !stack->canUndo() && !(editor_ && editor_->hasUnwrittenChange()) : !stack->canRedo())
        return;
    // Typed text becomes a step first, which an undo then takes back. A focused field gets
    // the focus back once the editor shows the card again.
    QWidget* focused = QApplication::focusWidget();
    const QString focusedName =
        editor_ && focused && editor_->isAncestorOf(focused) ? focused->objectName() : QString();
    beforeAction(true);
    if (back)
        document_.undo();
    else
        document_.redo();
    if (!focusedName.isEmpty() && editor_) {
        QWidget* field = editor_->findChild<QWidget*>(focusedName);
        if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    }
}

void MyHomePage::showStep() {
    const CardFilterModel* rows = list_->filterModel();
    const QModelIndex selected = rows->index(rows->rowOfSource(document_.selectedIndex()), 0);
    if (selected.isValid()) list_->scrollTo(selected);
    // An open duplicates list shows the groups of the document as it is now.
    if (duplicatesDialog_ && duplicatesDialog_->isVisible()) refreshDuplicates();
}

bool MyHomePage::isModified() const {
    return document_.isModified() ||
           (document_.isLoaded() && editor_ && editor_->hasUnwrittenChange());
}

bool MyHomePage::mayDropChanges() {
    beforeAction();
    return files_->mayDropChanges(isModified());
}

void MyHomePage::updateTitle() {
    QWidget* frame = window();
    const QString program = qs(S::of(this).title());
    if (!document_.isLoaded()) {
        frame->setWindowTitle(program);
        frame->setWindowModified(false);
        return;
    }
    // "[*]" marks where the modified mark goes; one in the file's own name stays as it is.
    QString name = files_ ? files_->documentName() : QString();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    frame->setWindowTitle(name + QStringLiteral("[*] \u2014 ") + program);
    frame->setWindowModified(isModified());
}

void MyHomePage::refreshDuplicates() {
    const MyHomePageState& state = document_.state();
    std::vector<DuplicateGroupView> views;
    for (std::vector<std::size_t>& group : findDuplicateGroups(state.cards, currentRegion())) {
        DuplicateGroupView view;
        for (std::size_t index : group) view.fields.push_back(readCardFields(*state.cards[index]));
        view.cards = std::move(group);
        views.push_back(std::move(view));
    }
    duplicatesDialog_->setGroups(std::move(views));
}

void MyHomePage::findDuplicates() {
    beforeAction(true);
    if (!duplicatesDialog_) {
        duplicatesDialog_ = new DuplicatesDialog(this);
        connect(duplicatesDialog_, &DuplicatesDialog::mergeRequested, this,
                &MyHomePage::mergeDuplicates);
    }
    refreshDuplicates();
    duplicatesDialog_->open();
}

bool MyHomePage::mergeDuplicates(const std::vector<std::size_t>& group) {
    beforeAction(true);
    return document_.merge(group, currentRegion());
}

bool MyHomePage::eventFilter(QObject* watched, QEvent* event) {
    // The window's close button, Ctrl+Q and the session's logout all close the window; a
    // changed document is asked about first.
    if (event->type() == QEvent::Close && watched == window() && watched != this &&
        !mayDropChanges()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MyHomePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && S::maybeOf(this)) {
        // Rows of cards without name or number show the "empty" text of the new language.
        document_.model()->refreshAll();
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
