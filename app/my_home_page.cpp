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
#include <QShortcut>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "card_editor.h"
#include "card_list_model.h"
#include "delete_confirmation.h"
#include "document/save_text.h"
#include "editor_line_edit.h"
#include "generated/intl/messages_all.h"
#include "l10n_qt.h"
#include "list_card_view.h"
#include "log.h"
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
    "QPushButton[push]:focus { border-bottom-color: #0D47A1; }"
    "QPushButton[push]:pressed { background: #1976D2; border-bottom-width: 0px;"
    " margin-top: 4px; }"
    "QPushButton[push=\"large\"] { padding: 10px 32px; font-size: 18px; min-width: 100px; }"
    "QPushButton[push=\"small\"] { padding: 6px 14px; font-size: 15px; }");

}  // namespace

MyHomePage::MyHomePage(std::function<void()> changeLanguage, Platform& platform, QWidget* parent)
    : QWidget(parent),
      changeLanguage_(std::move(changeLanguage)),
      platform_(platform),
      model_(new CardListModel(state_.cards, this)) {
    setObjectName(QStringLiteral("myHomePage"));
    setStyleSheet(kPageStyle);
    state_.onRebuild = [this] {
        if (!inOperation_) rebuild();
    };
    state_.onScrollToTop = [this] { scrollToTopPending_ = true; };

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

    deleteConfirmation_ = new DeleteConfirmation(this);
    deleteConfirmation_->onDelete = [this] { deleteChecked(); };

    // Drag events go to the deepest widget that accepts drops, such as a text field of the
    // card editor; the page takes those that carry files anywhere over its body.
    qApp->installEventFilter(this);
    rebuild();
}

MyHomePage::~MyHomePage() {
    qApp->removeEventFilter(this);
    // The editor goes while the cards it points to are still there.
    beforeAction(true);
    dropEditor();
}

QPushButton* MyHomePage::makeButton(const char* objectName, bool small) {
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(objectName));
    button->setProperty("push", small ? "small" : "large");
    button->setCursor(Qt::PointingHandCursor);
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
    list_ = new ListCardView(model_);
    list_->setFixedWidth(kListWidth);
    list_->onSelected = [this](int index) { selectCard(index); };
    list_->beforeChange = [this] { beforeAction(true); };
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(10, 10, 10, 10);
    addRow->addWidget(addButton_, 0, Qt::AlignLeft);
    column->addLayout(addRow);
    // The search filters the list beneath it; it comes before the list for the Tab key.
    auto* search = new SearchBar(list_);
    search->setFixedWidth(kListWidth);
    column->addWidget(search);
    column->addWidget(list_, 1);

    editorArea_ = new QWidget;
    editorArea_->setObjectName(QStringLiteral("editorArea"));
    editorLayout_ = new QVBoxLayout(editorArea_);
    editorLayout_->setContentsMargins(kEditorInset, kEditorInset, kEditorInset, kEditorInset);
    editorLayout_->addStretch();

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidePanel_);
    layout->addLayout(column);
    layout->addWidget(makeLine(page));
    layout->addWidget(editorArea_, 1);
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
        {newButton_, s.new_file()},  {openButton_, s.open()}, {deleteButton_, s.delete_()},
        {cancelButton_, s.cancel()}, {addButton_, s.add()},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(qs(text));
        button->setAccessibleName(button->text());
    }
    dragHint_->setText(qs(s.dragHint()));
    dragHint_->setAccessibleName(dragHint_->text());
    // The icon-only save button is named by the catalogue's "save" text, which has no
    // accessor of its own because nothing shows it.
    saveButton_->setAccessibleName(
        qs(intl::lookupMessage("save", currentLocaleName()).value_or("Save")));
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
    Svcard* card = state_.cards[static_cast<std::size_t>(index)].get();
    auto onChanged = [this](bool rebuildAll) { cardChanged(rebuildAll); };
    if (!editor_) {
        editor_ = new CardEditor(card, onChanged, editorArea_);
        editorLayout_->insertWidget(0, editor_);
        editor_->show();
    } else {
        editor_->setCard(card, onChanged);
    }
}

void MyHomePage::dropEditor() {
    if (!editor_) return;
    CardEditor* editor = editor_;
    editor_ = nullptr;
    editorLayout_->removeWidget(editor);
    // At once, so that none of its timers or focus changes reaches a card that may be gone.
    delete editor;
}

void MyHomePage::cardChanged(bool rebuildAll) {
    if (rebuildAll) {
        rebuild();
    } else if (state_.isLoaded()) {
        // The editor writes into the selected card only.
        model_->refreshRow(state_.selectedIndex);
        list_->foo();
    }
}

void MyHomePage::beforeAction(bool leaveEditor) {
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
    change(ListChange::ReplaceAll, [this] { state_.createNewFile(); });
}

void MyHomePage::addCard() {
    beforeAction();
    change(ListChange::InsertAtTop, [this] { state_.addCard(); });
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
    change(ListChange::ReplaceAll, [this] { state_.deleteChecked(); });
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
}

void MyHomePage::openSpreadsheet(const std::string& bytes) {
    // The import writes its own failures to the debug console. A failed import, or one that
    // made no card, leaves the open document as it was.
    MyHomePageState imported;
    const Status status = imported.openExcel(std::string_view(bytes));
    if (!status || !imported.isLoaded()) return;
    change(ListChange::ReplaceAll, [&] { state_.takeDocument(std::move(imported)); });
}

void MyHomePage::showError(const QString& text) {
    platform_.dismissNotices();
    platform_.showNotice(this, text, 0);
}

void MyHomePage::openFromDialog() {
    beforeAction(true);
    const std::optional<QString> chosen =
        platform_.openFileName(this, {QStringLiteral("vcf"), QStringLiteral("xlsx"),
                                      QStringLiteral("csv"), QStringLiteral("xls")});
    if (!chosen) return;
    // The dialog's whole path decides whether the file is a spreadsheet.
    openPath(*chosen, looksLikeSpreadsheet(chosen->toStdString()));
}

void MyHomePage::openDropped(const QStringList& files) {
    if (files.isEmpty()) return;
    beforeAction(true);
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
        openSpreadsheet(bytes.data);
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

void MyHomePage::_write() {
    beforeAction();
    const QDateTime now = platform_.now();
    const LocalDateTime when{now.date().year(), now.date().month(),  now.date().day(),
                             now.time().hour(), now.time().minute(), now.time().second()};
    const std::optional<QString> path = platform_.saveFileName(
        window(), qs(S::of(this).out_file_hint()), qs(proposedFileName(when)), qs(state_.filePath));
    if (!path) return;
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
        return;
    }
    platform_.dismissNotices();
    platform_.showNotice(this, qs(S::of(this).save_Success()), kNoticeMs);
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
