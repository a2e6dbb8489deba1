#include "shell/my_home_page.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QStackedWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

#include "carddav/address_book_actions.h"
#include "dialogs/delete_confirmation.h"
#include "dialogs/duplicates_dialog.h"
#include "dialogs/merge_preview_dialog.h"
#include "duplicates/number_region.h"
#include "editor/card_editor.h"
#include "editor/editor_area.h"
#include "editor/editor_line_edit.h"
#include "files/disk_change_bar.h"
#include "files/disk_watch.h"
#include "files/drop_filter.h"
#include "files/file_actions.h"
#include "l10n/intl/messages_all.h"
#include "list/card_filter_model.h"
#include "list/card_list_model.h"
#include "list/card_order_model.h"
#include "list/list_card_view.h"
#include "list/search_bar.h"
#include "list/shown_ticks.h"
#include "send/send_cards.h"
#include "send/send_to_phone_dialog.h"
#include "shell/empty_layout.h"
#include "shell/l10n_qt.h"
#include "shell/loaded_layout.h"
#include "shell/platform.h"
#include "shell/theme.h"
#include "shell/title_bar.h"
#include "shell/window_keys.h"
#include "shell/window_menu.h"
#include "widgets/notice_bar.h"
#include "widgets/save_button.h"
#include "widgets/side_panel.h"
#include "widgets/tap_label.h"

namespace qf {
namespace {

constexpr int kSaveButtonMargin = 16;
// The names the delete confirmation shows before "…".
constexpr std::size_t kNamesAsked = 3;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MyHomePage::MyHomePage(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform) {
    setObjectName(QStringLiteral("myHomePage"));
    setStyleSheet(theme::pageStyle());

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("dropArea"));
    layouts_ = new QStackedWidget(body_);
    emptyLayout_ = new EmptyLayout(document_.state());
    connect(emptyLayout_, &EmptyLayout::newRequested, this, &MyHomePage::createNewFile);
    connect(emptyLayout_, &EmptyLayout::openRequested, this, &MyHomePage::openFromDialog);
    connect(emptyLayout_, &EmptyLayout::addressBookRequested, this, &MyHomePage::openAddressBook);
    loadedLayout_ = new LoadedLayout(document_.model(), SaveButton::kDiameter + kSaveButtonMargin);
    list_ = loadedLayout_->list();
    editorArea_ = loadedLayout_->editorArea();
    connect(loadedLayout_, &LoadedLayout::addRequested, this, &MyHomePage::addCard);
    connect(loadedLayout_, &LoadedLayout::exportRequested, this, &MyHomePage::exportContacts);
    connect(loadedLayout_, &LoadedLayout::sendToPhoneRequested, this, &MyHomePage::sendToPhone);
    connect(loadedLayout_, &LoadedLayout::openRequested, this, &MyHomePage::openFromDialog);
    connect(loadedLayout_, &LoadedLayout::duplicatesRequested, this, &MyHomePage::findDuplicates);
    connect(loadedLayout_, &LoadedLayout::addressBookRequested, this, &MyHomePage::openAddressBook);
    connect(loadedLayout_, &LoadedLayout::uploadRequested, this, &MyHomePage::uploadToAddressBook);
    connect(loadedLayout_, &LoadedLayout::deleteRequested, this, &MyHomePage::askToDeleteChecked);
    connect(loadedLayout_, &LoadedLayout::cancelRequested, this, &MyHomePage::uncheckAll);
    connect(list_, &ListCardView::cardSelected, this, &MyHomePage::selectCard);
    connect(list_->rowsModel(), &CardOrderModel::countsChanged, this, &MyHomePage::updateTicks);
    connect(list_, &ListCardView::aboutToTick, this, [this] { beforeAction(true); });
    connect(editorArea_, &EditorArea::editorMade, this, &MyHomePage::setTabOrder);
    editorArea_->setPhotoChooser([this]() -> std::optional<QString> {
        return platform_.openFileName(this,
                                      {qs(textsOf(this).field_photo_files()) +
                                       QStringLiteral(" (*.jpg *.jpeg *.png *.gif *.bmp *.webp)")});
    });
    connect(editorArea_, &EditorArea::typed, this, &MyHomePage::updateTitle);
    connect(editorArea_, &EditorArea::cardWritten, this, &MyHomePage::cardWritten);
    layouts_->addWidget(emptyLayout_);
    layouts_->addWidget(loadedLayout_);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(layouts_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    titleBar_ = new TitleBar;
    connect(titleBar_, &TitleBar::languageTapped, this, &MyHomePage::tapLanguage);
    layout->addWidget(titleBar_);
    diskChangeBar_ = new DiskChangeBar;
    layout->addWidget(diskChangeBar_);
    layout->addWidget(body_, 1);
    // Notices take room of their own under the body rather than covering its controls.
    layout->addWidget(new NoticeBar(this));
    body_->installEventFilter(this);

    saveButton_ = new SaveButton(this);
    connect(saveButton_, &SaveButton::clicked, this, &MyHomePage::save);
    deleteConfirmation_ = new DeleteConfirmation(this);
    connect(deleteConfirmation_, &DeleteConfirmation::deleteConfirmed, this,
            &MyHomePage::deleteChecked);

    files_ = new FileActions(document_, platform_, this);
    addressBooks_ = new AddressBookActions(document_, platform_, this);
    addressBooks_->region = [this] { return systemRegion(); };
    addressBooks_->isIdle = [this] {
        return !dialogIsOpen() && !QApplication::activeModalWidget() &&
               !(editor() &&
                 (editor()->hasUnwrittenChange() || !editor()->focusedFieldName().isEmpty()));
    };
    connect(addressBooks_, &AddressBookActions::sessionChanged, this, &MyHomePage::rebuild);
    files_->nameElsewhere = [this] { return addressBooks_->documentName(); };
    files_->saveElsewhere = [this]() -> std::optional<bool> {
        if (!addressBooks_->session()) return std::nullopt;
        return addressBooks_->saveAndWait();
    };
    connect(files_->diskWatch(), &DiskWatch::changed, this,
            [this] { diskChangeBar_->showFor(QFileInfo(files_->diskWatch()->path()).fileName()); });
    connect(files_->diskWatch(), &DiskWatch::watchStarted, diskChangeBar_, &QWidget::hide);
    connect(diskChangeBar_, &DiskChangeBar::reloadRequested, this, &MyHomePage::reloadFromDisk);
    // A document from an address book has no file to watch.
    connect(addressBooks_, &AddressBookActions::sessionChanged, this, [this] {
        if (addressBooks_->session()) files_->diskWatch()->watch(QString());
    });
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
    // The address book's requests end while the document they point to is still there.
    delete addressBooks_;
    addressBooks_ = nullptr;
    // The editor goes while the cards it points to are still there, and so do the list and
    // its models, which read the cards.
    beforeAction(true);
    dropEditor();
    delete body_;
    body_ = nullptr;
    editorArea_ = nullptr;
}

QAction* MyHomePage::addKeys(const QList<QKeySequence>& keys, bool needsDocument,
                             const std::function<void()>& action) {
    auto* keyAction = new QAction(this);
    keyAction->setShortcuts(keys);
    keyAction->setShortcutContext(Qt::WindowShortcut);
    connect(keyAction, &QAction::triggered, this, [this, action, needsDocument] {
        if (dialogIsOpen() || (needsDocument && !document_.isLoaded())) return;
        action();
    });
    addAction(keyAction);
    return keyAction;
}

CardEditor* MyHomePage::editor() const { return editorArea_ ? editorArea_->editor() : nullptr; }

SendToPhoneDialog* MyHomePage::sendDialog() const { return sendDialog_; }

bool MyHomePage::dialogIsOpen() const {
    return deleteConfirmation_->isOpen() || addressBooks_->isBusy() ||
           (sendDialog_ && sendDialog_->isVisible());
}

void MyHomePage::addShortcuts() {
    // The keys act while no dialog covers the page. Undo and redo also reach here from a
    // focused field of the editor, which leaves them to the document. The menu lists them all.
    menu_ = new WindowMenu(titleBar_->menuButton(), this);
    const auto key = [](QKeyCombination combination) { return QList{QKeySequence(combination)}; };
    menu_->add(addKeys(key(Qt::CTRL | Qt::Key_N), false, [this] { createNewFile(); }), &S::menu_new,
               {QStringLiteral("newButton")});
    menu_->add(addKeys(key(Qt::CTRL | Qt::Key_O), false, [this] { openFromDialog(); }),
               &S::menu_open, {QStringLiteral("openButton"), QStringLiteral("loadedOpenButton")});
    menu_->add(addKeys({kOpenAddressBookKey}, false, [this] { openAddressBook(); }),
               &S::carddav_open);
    addKeys({kRefreshKey}, true, [this] { refreshAddressBook(); });
    menu_->add(addKeys(QKeySequence::keyBindings(QKeySequence::Save), true, [this] { save(); }),
               &S::menu_save, {QStringLiteral("saveButton")}, true);
    menu_->add(addKeys(key(Qt::CTRL | Qt::Key_E), true, [this] { exportContacts(); }),
               &S::menu_export, {QStringLiteral("exportButton")}, true);
    menu_->addSeparator();
    menu_->add(addKeys({}, true, [this] { addCard(); }), &S::menu_add,
               {QStringLiteral("addButton")}, true);
    // The search field's own shortcut focuses it; the menu's entry does what it does.
    const QKeySequence find(QKeySequence::Find);
    menu_->add(addKeys({}, true,
                       [this] {
                           if (auto* search = findChild<SearchBar*>()) search->focusField();
                       }),
               &S::menu_search, {}, true, &find);
    menu_->add(addKeys(key(Qt::CTRL | Qt::Key_D), true, [this] { findDuplicates(); }),
               &S::menu_duplicates, {QStringLiteral("duplicatesButton")}, true);
    menu_->add(addKeys({kSendToPhoneKey}, true, [this] { sendToPhone(); }), &S::send_to_phone,
               {QStringLiteral("sendToPhoneButton")}, true);
    // A text field keeps Delete for its own text.
    menu_->add(
        addKeys(key(Qt::Key_Delete), true,
                [this] {
                    if (static_cast<std::size_t>(document_.model()->checkedCount()) > hiddenTicks())
                        askToDeleteChecked();
                }),
        &S::menu_delete_ticked, {QStringLiteral("deleteButton")}, true);
    menu_->addSeparator();
    menu_->add(addKeys(key(Qt::CTRL | Qt::Key_Z), false, [this] { undo(); }), &S::menu_undo);
    menu_->add(addKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                        QKeySequence(Qt::CTRL | Qt::Key_Y)},
                       false, [this] { redo(); }),
               &S::menu_redo);
    menu_->addSeparator();
    menu_->add(addKeys({}, false, [this] { tapLanguage(); }), &S::menu_language,
               {QStringLiteral("languageLabel")});
    menu_->add(addKeys(key(Qt::CTRL | Qt::Key_Q), false, [this] { window()->close(); }),
               &S::menu_quit);
    menu_->addTooltip(QStringLiteral("cancelButton"), &S::cancel);
}

void MyHomePage::retranslate() {
    const S& s = textsOf(this);
    titleBar_->retranslate();
    emptyLayout_->retranslate();
    loadedLayout_->retranslate();
    diskChangeBar_->retranslate();
    // The icon-only save button is named by the catalogue's "save" text, which has no
    // accessor of its own because nothing shows it.
    saveButton_->setAccessibleName(qs(s.save()));
    menu_->retranslate();
    updateTitle();
}

void MyHomePage::rebuild() {
    retranslate();
    const bool loaded = document_.isLoaded();
    menu_->setDocumentLoaded(loaded);
    layouts_->setCurrentWidget(loaded ? static_cast<QWidget*>(loadedLayout_) : emptyLayout_);
    emptyLayout_->update();
    saveButton_->setVisible(loaded);
    loadedLayout_->setUploadOffered(addressBooks_->session() == nullptr);
    if (loaded) {
        placeSaveButton();
        saveButton_->raise();
        updateTicks();
        // The list's current row (where its keys act) follows the selection, without
        // scrolling: a tap selects a row in view, and the actions scroll as they need.
        const CardOrderModel* rows = list_->rowsModel();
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
    editorArea_->showCard(card);
    // The copy the next written field is compared with.
    editBaseCard_ = card;
    editBase_ = *card;
    updateTitle();
}

void MyHomePage::setTabOrder() {
    // Tab walks the title bar (language, menu), the buttons over the list, the list, the editor's
    // fields and then the save button (which floats above the editor and was made before it).
    std::vector<QWidget*> order{titleBar_->languageLabel(), titleBar_->menuButton()};
    for (QWidget* widget : loadedLayout_->tabOrderBeforeEditor()) order.push_back(widget);
    if (editor())
        for (QWidget* field : editor()->tabChain()) order.push_back(field);
    order.push_back(saveButton_);
    for (QWidget* widget : loadedLayout_->tabOrderAfterSave()) order.push_back(widget);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void MyHomePage::dropEditor() {
    editBaseCard_ = nullptr;
    editBase_.reset();
    editorArea_->dropEditor();
}

void MyHomePage::cardWritten() {
    Svcard* card = editBaseCard_;
    if (card && editBase_ && card->textView() != editBase_->textView()) {
        Svcard before = std::exchange(*editBase_, *card);
        // A field left with the text it had still writes, which may only tidy the card's text
        // (line ends, the form of its lines): the user changed nothing, so there is no step.
        if (!CardEditor::showsTheSame(before, *card)) document_.recordEdit(card, std::move(before));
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
    // Nor may a search for duplicates read cards that the action changes.
    if (duplicatesDialog_) duplicatesDialog_->stopSearch();
    if (!editor()) return;
    editor()->commitFocusedField();
    if (leaveEditor) editor()->leaveFocusedField();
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
    if (addressBooks_->session()) {
        addressBooks_->save();
        return true;
    }
    return files_->_write();
}

void MyHomePage::openAddressBook() {
    beforeAction(true);
    if (addressBooks_->isBusy() || !mayDropChanges()) return;
    addressBooks_->openAddressBook();
}

void MyHomePage::uploadToAddressBook() {
    beforeAction(true);
    addressBooks_->uploadToAddressBook();
}

void MyHomePage::refreshAddressBook() {
    // Typed text becomes the card's first: a card changed on both sides is a conflict.
    beforeAction(true);
    addressBooks_->refresh();
}

void MyHomePage::exportContacts() {
    beforeAction();
    files_->exportContacts();
}

void MyHomePage::sendToPhone() {
    if (!document_.isLoaded() || sendDialog_) return;
    // Typed text is written into its card first, so that the phone gets what a save would write.
    beforeAction();
    const CardsToSend sending = cardsToSend(document_.state());
    sendDialog_ =
        new SendToPhoneDialog(sending.text, sending.cards, this, platform_.localAddresses());
    sendDialog_->setAttribute(Qt::WA_DeleteOnClose);
    sendDialog_->setWindowModality(Qt::WindowModal);
    sendDialog_->open();
}

void MyHomePage::reloadFromDisk() {
    beforeAction(true);
    if (mayDropChanges()) files_->reload();
}

void MyHomePage::addCard() {
    beforeAction();
    document_.addCard();
}

void MyHomePage::uncheckAll() {
    beforeAction();
    document_.uncheckAll();
}

std::size_t MyHomePage::hiddenTicks() const {
    const auto ticked = static_cast<std::size_t>(document_.model()->checkedCount());
    const CardOrderModel& rows = *list_->rowsModel();
    // Without a search or a group every ticked card is shown: no walk over the cards.
    if (ticked == 0 || (!rows.filter()->isFiltered() && !rows.isNarrowed())) return 0;
    return shownTicks(document_.state(), rows, ticked).hidden;
}

std::vector<std::size_t> MyHomePage::tickedShownPlaces() const {
    const auto ticked = static_cast<std::size_t>(document_.model()->checkedCount());
    const CardOrderModel& rows = *list_->rowsModel();
    if (!rows.filter()->isFiltered() && !rows.isNarrowed())
        return document_.state().checkedPlaces(ticked);
    return shownTicks(document_.state(), rows, ticked).shown;
}

void MyHomePage::updateTicks() {
    if (!document_.isLoaded()) return;
    const auto ticked = static_cast<std::size_t>(document_.model()->checkedCount());
    const std::size_t hidden = hiddenTicks();
    loadedLayout_->sidePanel()->setOpen(ticked > 0);
    loadedLayout_->setTicks(ticked - hidden, hidden);
}

void MyHomePage::askToDeleteChecked() {
    beforeAction();
    // Delete acts on what the search shows once it has looked at every card.
    list_->filterModel()->finishSearch();
    std::vector<std::size_t> shown = tickedShownPlaces();
    if (shown.empty()) return;
    deleteConfirmation_->open(shown.size(),
                              firstNames(document_.state(), shown, kNamesAsked, textsOf(this)));
}

void MyHomePage::deleteChecked() {
    beforeAction(true);
    list_->filterModel()->finishSearch();
    // The ticks of the cards the search hides are kept.
    document_.deleteCards(tickedShownPlaces());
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
    if (back ? !stack->canUndo() && !(editor() && editor()->hasUnwrittenChange())
             : !stack->canRedo())
        return;
    // Typed text becomes a step first, which an undo then takes back. A focused field gets
    // the focus back once the editor shows the card again.
    const QString focusedName = editor() ? editor()->focusedFieldName() : QString();
    beforeAction(true);
    if (back)
        document_.undo();
    else
        document_.redo();
    if (editor()) editor()->focusField(focusedName);
}

void MyHomePage::showStep() {
    const CardOrderModel* rows = list_->rowsModel();
    const QModelIndex selected = rows->index(rows->rowOfSource(document_.selectedIndex()), 0);
    if (selected.isValid()) list_->scrollTo(selected);
    // An open duplicates list shows the groups of the document as it is now.
    if (duplicatesDialog_ && duplicatesDialog_->isVisible())
        duplicatesDialog_->showGroupsOf(document_.state(), systemRegion());
}

bool MyHomePage::isModified() const {
    return document_.isModified() ||
           (document_.isLoaded() && editor() && editor()->hasUnwrittenChange());
}

bool MyHomePage::mayDropChanges() {
    beforeAction();
    return files_->mayDropChanges(isModified());
}

void MyHomePage::updateTitle() {
    QWidget* frame = window();
    const QString program = qs(textsOf(this).title());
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

void MyHomePage::findDuplicates() {
    beforeAction(true);
    if (!duplicatesDialog_) {
        duplicatesDialog_ = new DuplicatesDialog(this);
        connect(duplicatesDialog_, &DuplicatesDialog::mergeRequested, this,
                &MyHomePage::askToMerge);
        // A change of the cards' rows stops a search reading them first.
        const auto stop = [this] { duplicatesDialog_->stopSearch(); };
        connect(document_.model(), &QAbstractItemModel::rowsAboutToBeInserted, duplicatesDialog_,
                stop);
        connect(document_.model(), &QAbstractItemModel::rowsAboutToBeRemoved, duplicatesDialog_,
                stop);
        connect(document_.model(), &QAbstractItemModel::modelAboutToBeReset, duplicatesDialog_,
                stop);
    }
    duplicatesDialog_->showGroupsOf(document_.state(), systemRegion());
    duplicatesDialog_->open();
}

std::string MyHomePage::systemRegion() const {
    return regionOfLocale(platform_.systemLocaleName().toStdString());
}

void MyHomePage::askToMerge(const std::vector<std::size_t>& group) {
    beforeAction(true);
    std::vector<CardFields> fields;
    for (std::size_t place : group) {
        if (place >= document_.state().cards.size()) return;
        fields.push_back(readCardFields(*document_.state().cards[place]));
    }
    QWidget* over = duplicatesDialog_ && duplicatesDialog_->isVisible()
                        ? static_cast<QWidget*>(duplicatesDialog_)
                        : this;
    const std::string region = systemRegion();
    auto* preview = new MergePreviewDialog(
        group, std::move(fields),
        [this, group, region](const MergeChoice& choice) {
            return document_.previewMerge(group, choice, region);
        },
        over);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(preview, &MergePreviewDialog::mergeConfirmed, this, &MyHomePage::mergeDuplicates);
    preview->open();
}

bool MyHomePage::mergeDuplicates(const std::vector<std::size_t>& group, const MergeChoice& choice) {
    beforeAction(true);
    return document_.merge(group, systemRegion(), choice);
}

bool MyHomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::Resize) placeSaveButton();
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
    // Coming back to the window brings others' changes to the address book shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && addressBooks_)
        addressBooks_->refreshWhenIdle();
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) {
        // Rows of cards without name or number show the "empty" text of the new language.
        document_.model()->refreshAll();
        rebuild();
    }
    QWidget::changeEvent(event);
}

void MyHomePage::placeSaveButton() {
    // In the body's corner, above the notices under it.
    const QRect area = body_ ? body_->geometry() : rect();
    saveButton_->move(area.right() + 1 - saveButton_->width() - kSaveButtonMargin,
                      area.bottom() + 1 - saveButton_->height() - kSaveButtonMargin);
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
    placeSaveButton();
    QWidget::resizeEvent(event);
}

}  // namespace qf
