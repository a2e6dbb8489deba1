/*
 * Builds the panel that edits one card: the name with its parts behind a toggle, the photo, and
 * lists of telephones, e-mails, addresses and web sites. It also holds organisation, title,
 * birthday, groups and note. Every child reports what the user wrote through a signal, and each
 * handler hands a change to edit(). edit() applies the change to the card the panel points to,
 * emits cardWritten only when the change reports a difference, and then reloads every field from
 * the card. Loading runs through loadName and reloadFields, which turn off writing on focus-out
 * while they run. setCard, refreshData and changeEvent first write any text still unwritten, so
 * that text lands in the card it was typed for.
 */
#include "editor/card_editor.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "card/card_details.h"
#include "card/telephone_text.h"
#include "editor/address_list.h"
#include "editor/editor_line_edit.h"
#include "editor/editor_style.h"
#include "editor/editor_text_edit.h"
#include "editor/entry_list.h"
#include "editor/field_edits.h"
#include "editor/group_tags.h"
#include "editor/photo_view.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Indexes 0 to 4 line up with the card's name parts, as partText reads them. Index 5 is the
// nickname, which is stored apart.
constexpr int kPartCount = 6;  // the five N parts and the nickname
const char* const kPartNames[kPartCount] = {"familyNameField", "givenNameField", "middleNameField",
                                            "prefixField",     "suffixField",    "nicknameField"};

// A surrogate half is accepted as it stands, so only characters in the basic plane are checked by
// isTelephoneCharacter.
bool isTelephoneChar(QChar c) { return c.isSurrogate() || isTelephoneCharacter(c.unicode()); }

// N holds the additional names third, the prefix fourth; the editor shows family, given,
// middle, prefix, suffix: the same order.
std::string partText(const CardDetails& details, int part) {
    // A card with fewer name parts than asked for gives an empty text. For example, part 4 of a
    // name with three parts is empty.
    if (part == 5) return details.nickname;
    return static_cast<std::size_t>(part) < details.nameParts.size()
               ? details.nameParts[static_cast<std::size_t>(part)]
               : std::string();
}

}  // namespace

// Each field's written signal becomes one edit() of the card, and the children's typed and
// rowsChanged signals are passed on. The order in which widgets enter the layout is their order on
// screen. tabChain keeps a focus order of its own.
CardEditor::CardEditor(Svcard* card, QWidget* parent)
    : QWidget(parent),
      card_(card),
      nameLabel_(makeSectionHeading(this)),
      nameField_(new EditorLineEdit(this)),
      moreButton_(new QToolButton(this)),
      partsBox_(new QWidget(this)),
      photo_(new PhotoView(this)),
      phones_(new EntryList(QStringLiteral("phone"), &isTelephoneChar, this)),
      emails_(new EntryList(QStringLiteral("email"), &EditorLineEdit::isOnOneLine, this)),
      addresses_(new AddressList(this)),
      organisationLabel_(makeSectionHeading(this)),
      titleLabel_(makeSectionHeading(this)),
      birthdayLabel_(makeSectionHeading(this)),
      urls_(new EntryList(QStringLiteral("url"), &EditorLineEdit::isOnOneLine, this)),
      groups_(new GroupTags(this)),
      noteLabel_(makeSectionHeading(this)),
      noteField_(new EditorTextEdit(this)) {
    setObjectName(QStringLiteral("cardEditor"));
    setMaximumWidth(620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // The name beside the photo; its parts below, behind the toggle.
    nameField_->setObjectName(QStringLiteral("nameField"));
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setBuddy(nameField_);
    shapeEditorField(nameField_);
    nameField_->setWritesOnlyChanges(true);
    // A write counts only if the card's raw text differs afterwards. Writing the name the card
    // already has therefore changes nothing and emits nothing.
    connect(nameField_, &EditorLineEdit::written, this, [this](const std::string& name) {
        edit([&](Svcard& card) {
            const std::string before = card.rawText();
            card.modifyName(name);
            return card.rawText() != before;
        });
    });
    moreButton_->setObjectName(QStringLiteral("moreButton"));
    moreButton_->setCheckable(true);
    moreButton_->setFocusPolicy(Qt::StrongFocus);
    moreButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button's text switches between more and less, so the texts are set again.
    connect(moreButton_, &QToolButton::toggled, this, [this](bool open) {
        partsBox_->setVisible(open);
        retranslate();
    });
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addWidget(nameField_, 1);
    nameRow->addWidget(moreButton_);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(nameLabel_);
    nameColumn->addLayout(nameRow);
    nameColumn->addStretch(1);
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(photo_, 0, Qt::AlignTop);
    header->addLayout(nameColumn, 1);
    layout->addLayout(header);

    auto* parts = new QGridLayout(partsBox_);
    parts->setContentsMargins(0, 4, 0, 4);
    parts->setHorizontalSpacing(8);
    parts->setVerticalSpacing(4);
    for (int i = 0; i < kPartCount; ++i) {
        auto* label = new QLabel(partsBox_);
        label->setWordWrap(true);
        // makeField parents the field to the panel. The field is moved into partsBox_ so that it
        // hides and shows with the parts.
        EditorLineEdit* field = makeField(kPartNames[i], label);
        field->setParent(partsBox_);
        parts->addWidget(label, i, 0);
        parts->addWidget(field, i, 1);
        partLabels_.push_back(label);
        partFields_.push_back(field);
        connect(field, &EditorLineEdit::written, this,
                [this, i](const std::string& text) { writeNamePart(i, text); });
    }
    parts->setColumnStretch(1, 1);
    partsBox_->hide();
    layout->addWidget(partsBox_);

    // Telephones, e-mails, addresses.
    connect(phones_, &EntryList::textWritten, this,
            [this](std::optional<std::size_t> property, const std::string& text, int kind) {
                edit([&](Svcard& card) {
                    std::optional<std::vector<std::string>> types;
                    if (!property) types = withTelephoneKind({}, static_cast<TelephoneKind>(kind));
                    return writeEntry(card, property, telephoneValue(text, {}), types);
                });
            });
    // The number is rewritten with the new kind folded into its present types. If the property is
    // not found, or its number is empty, the change reports false and nothing is written.
    connect(phones_, &EntryList::kindChosen, this, [this](std::size_t property, int kind) {
        edit([&](Svcard& card) {
            for (const TelephoneField& phone : readCardDetails(card).telephones)
                if (phone.property == property && !phone.number.empty())
                    return writeEntry(
                        card, property, telephoneValue(phone.number, {}),
                        withTelephoneKind(phone.types, static_cast<TelephoneKind>(kind)));
            return false;
        });
    });
    connect(emails_, &EntryList::textWritten, this,
            [this](std::optional<std::size_t> property, const std::string& text, int kind) {
                edit([&](Svcard& card) {
                    std::optional<std::vector<std::string>> types;
                    if (!property) types = withPlaceKind({}, static_cast<PlaceKind>(kind));
                    return writeEntry(card, property, emailValue(text, {}), types);
                });
            });
    // The same as for telephones: an e-mail with an empty address is not rewritten.
    connect(emails_, &EntryList::kindChosen, this, [this](std::size_t property, int kind) {
        edit([&](Svcard& card) {
            for (const EmailField& email : readCardDetails(card).emails)
                if (email.property == property && !email.address.empty())
                    return writeEntry(card, property, emailValue(email.address, {}),
                                      withPlaceKind(email.types, static_cast<PlaceKind>(kind)));
            return false;
        });
    });
    connect(addresses_, &AddressList::addressWritten, this,
            [this](std::optional<std::size_t> property, const AddressField& address, int kind) {
                edit([&](Svcard& card) {
                    std::optional<std::vector<std::string>> types;
                    if (!property) types = withPlaceKind({}, static_cast<PlaceKind>(kind));
                    return writeEntry(card, property, addressValue(address), types);
                });
            });
    // Unlike telephones and e-mails, an address is rewritten here even when all its parts are
    // empty.
    connect(addresses_, &AddressList::kindChosen, this, [this](std::size_t property, int kind) {
        edit([&](Svcard& card) {
            for (const AddressField& address : readCardDetails(card).addresses)
                if (address.property == property)
                    return writeEntry(card, property, addressValue(address),
                                      withPlaceKind(address.types, static_cast<PlaceKind>(kind)));
            return false;
        });
    });
    // Web sites have no kind. The list's kind index is ignored and no types are passed.
    connect(urls_, &EntryList::textWritten, this,
            [this](std::optional<std::size_t> property, const std::string& text, int) {
                edit([&](Svcard& card) { return writeEntry(card, property, urlValue(text)); });
            });
    // Removal goes through edit(). A list drops the row only when the card is read again
    // afterwards, not at the click.
    for (EntryList* entries : {phones_, emails_, urls_}) {
        connect(entries, &EntryList::removeRequested, this, [this](std::size_t property) {
            edit([&](Svcard& card) { return card.removeProperty(property); });
        });
        connect(entries, &EntryList::rowsChanged, this, &CardEditor::tabChainChanged);
        connect(entries, &EntryList::typed, this, &CardEditor::typed);
    }
    connect(addresses_, &AddressList::removeRequested, this, [this](std::size_t property) {
        edit([&](Svcard& card) { return card.removeProperty(property); });
    });
    connect(addresses_, &AddressList::rowsChanged, this, &CardEditor::tabChainChanged);
    connect(addresses_, &AddressList::typed, this, &CardEditor::typed);
    layout->addWidget(phones_);
    layout->addWidget(emails_);
    layout->addWidget(addresses_);

    // Organisation, job title, birthday.
    organisationField_ = makeField("organisationField", organisationLabel_);
    connect(organisationField_, &EditorLineEdit::written, this, [this](const std::string& text) {
        edit([&](Svcard& card) { return setOrganisation(card, text); });
    });
    titleField_ = makeField("titleField", titleLabel_);
    connect(titleField_, &EditorLineEdit::written, this, [this](const std::string& text) {
        edit([&](Svcard& card) { return writeTitle(card, text); });
    });
    birthdayField_ = makeField("birthdayField", birthdayLabel_);
    connect(birthdayField_, &EditorLineEdit::written, this, &CardEditor::writeBirthdayText);
    for (auto [label, field] :
         {std::pair{organisationLabel_, organisationField_}, std::pair{titleLabel_, titleField_},
          std::pair{birthdayLabel_, birthdayField_}}) {
        layout->addWidget(label);
        layout->addWidget(field);
    }

    layout->addWidget(urls_);
    connect(groups_, &GroupTags::groupsChosen, this,
            [this](const std::vector<std::string>& groups) {
                edit([&](Svcard& card) { return setCategories(card, groups); });
            });
    connect(groups_, &GroupTags::typed, this, &CardEditor::typed);
    layout->addWidget(groups_);

    noteField_->setObjectName(QStringLiteral("noteField"));
    noteLabel_->setObjectName(QStringLiteral("noteLabel"));
    noteLabel_->setBuddy(noteField_);
    connect(noteField_, &EditorTextEdit::written, this, [this](const std::string& text) {
        edit([&](Svcard& card) {
            const std::string before = card.rawText();
            card.modifyNote(text);
            return card.rawText() != before;
        });
    });
    // The note reports typing only while it holds a change not yet written.
    connect(noteField_, &QPlainTextEdit::textChanged, this, [this] {
        if (noteField_->hasUnwrittenChange()) emit typed();
    });
    layout->addWidget(noteLabel_);
    layout->addWidget(noteField_);
    layout->addStretch(1);

    connect(photo_, &PhotoView::photoChosen, this, [this](const std::string& jpeg) {
        edit([&](Svcard& card) { return writePhoto(card, jpeg, "image/jpeg"); });
    });

    // The texts go in before the first load. AddressList fills its kind boxes from them when it
    // makes blocks, and loadBlock then picks a kind by index.
    retranslate();
    // A fresh panel has no open rows to keep.
    reloadFields(false);
    // The name field stays empty until the delay ends; the others are filled at once. The
    // timer's context is the panel, so a panel removed meanwhile is never refreshed.
    QTimer::singleShot(150, this, &CardEditor::refreshData);
    // Typing in these fields is reported at once, before anything is written.
    for (EditorLineEdit* field : {nameField_, organisationField_, titleField_, birthdayField_})
        connect(field, &QLineEdit::textEdited, this, &CardEditor::typed);
    for (EditorLineEdit* field : partFields_)
        connect(field, &QLineEdit::textEdited, this, &CardEditor::typed);
}

// A panel taken down while one of its fields has focus must not write: the card it points
// to may already be gone (the window writes the focused field before it acts).
CardEditor::~CardEditor() {
    for (EditorLineEdit* field : fields()) field->detach();
    noteField_->detach();
}

// The label becomes the field's buddy, so the label's shortcut focuses the field.
EditorLineEdit* CardEditor::makeField(const char* objectName, QLabel* label) {
    auto* field = new EditorLineEdit(this);
    field->setObjectName(QLatin1String(objectName));
    shapeEditorField(field);
    field->setWritesOnlyChanges(true);
    label->setBuddy(field);
    return field;
}

// Covers every single-line field: the list rows present now and the groups field. The note is a
// multi-line edit and is handled apart wherever this list is used.
std::vector<EditorLineEdit*> CardEditor::fields() const {
    std::vector<EditorLineEdit*> all{nameField_};
    all.insert(all.end(), partFields_.begin(), partFields_.end());
    for (EntryList* list : {phones_, emails_}) {
        const std::vector<EditorLineEdit*> rows = list->fields();
        all.insert(all.end(), rows.begin(), rows.end());
    }
    const std::vector<EditorLineEdit*> addressFields = addresses_->fields();
    all.insert(all.end(), addressFields.begin(), addressFields.end());
    all.insert(all.end(), {organisationField_, titleField_, birthdayField_});
    const std::vector<EditorLineEdit*> urlFields = urls_->fields();
    all.insert(all.end(), urlFields.begin(), urlFields.end());
    all.push_back(groups_->field());
    return all;
}

// The lists' chains come from the children and change with their rows, which the children report
// through rowsChanged and tabChainChanged.
std::vector<QWidget*> CardEditor::tabChain() const {
    std::vector<QWidget*> chain{nameField_, moreButton_};
    chain.insert(chain.end(), partFields_.begin(), partFields_.end());
    const std::vector<QWidget*> photo = photo_->tabChain();
    chain.insert(chain.end(), photo.begin(), photo.end());
    for (const std::vector<QWidget*>& part :
         {phones_->tabChain(), emails_->tabChain(), addresses_->tabChain()})
        chain.insert(chain.end(), part.begin(), part.end());
    chain.insert(chain.end(), {organisationField_, titleField_, birthdayField_});
    for (const std::vector<QWidget*>& part : {urls_->tabChain(), groups_->tabChain()})
        chain.insert(chain.end(), part.begin(), part.end());
    chain.push_back(noteField_);
    return chain;
}

// For the same card, rows the user opened but did not fill stay open. Another card starts with
// none.
void CardEditor::setCard(Svcard* card) {
    // Typed text belongs to the card it was typed for.
    writeUnwrittenEdits();
    // The comparison is made before card_ is replaced, since the old pointer is needed for it.
    const bool sameCard = card == card_;
    card_ = card;
    loadName();
    reloadFields(sameCard);
}

void CardEditor::refreshData() {
    writeUnwrittenEdits();
    loadName();
    reloadFields(true);
}

// Only the field with the focus writes. A line field calls write(), and the note writes only if
// edited. The result is that call's result, or false when no field of the panel has the focus.
bool CardEditor::commitFocusedField() {
    for (EditorLineEdit* field : fields())
        if (field->hasFocus()) return field->write();
    if (noteField_->hasFocus()) return noteField_->writeIfEdited();
    return false;
}

// Drops the focus without the focus-out writing its text. Writing on focus-out is then turned on
// again for every field, whatever its state was before.
void CardEditor::leaveFocusedField() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) return;
    setWritesOnFocusOut(false);
    focused->clearFocus();
    setWritesOnFocusOut(true);
}

// Pairs with focusField: the object name finds the same field again after the fields are reloaded.
QString CardEditor::focusedFieldName() const {
    QWidget* focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused) ? focused->objectName() : QString();
}

// Nothing happens for an empty name, a name that no child has, or a hidden field such as a name
// part while the parts are closed.
void CardEditor::focusField(const QString& name) {
    if (name.isEmpty()) return;
    QWidget* field = findChild<QWidget*>(name);
    if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
}

bool CardEditor::showsTheSame(const Svcard& a, const Svcard& b) { return showsSameFields(a, b); }

int CardEditor::phoneRowCount() const { return phones_->rowCount(); }

void CardEditor::setPhotoChooser(std::function<std::optional<QString>()> chooser) {
    photo_->setChooser(std::move(chooser));
}

bool CardEditor::hasUnwrittenChange() const {
    const std::vector<EditorLineEdit*> all = fields();
    return noteField_->hasUnwrittenChange() ||
           std::any_of(all.begin(), all.end(),
                       [](const EditorLineEdit* field) { return field->hasUnwrittenChange(); });
}

// fields() is taken once before the loop, while any single write may go through edit() and reload
// the panel.
void CardEditor::writeUnwrittenEdits() {
    for (EditorLineEdit* field : fields()) field->writeIfEdited();
    noteField_->writeIfEdited();
}

void CardEditor::setWritesOnFocusOut(bool on) {
    for (EditorLineEdit* field : fields()) field->setWritesOnFocusOut(on);
    noteField_->setWritesOnFocusOut(on);
}

// The change returns whether it altered the card. With no card, or no alteration, nothing is
// emitted and nothing is reloaded, so the fields keep what the user sees.
void CardEditor::edit(const std::function<bool(Svcard&)>& change) {
    if (!card_ || !change(*card_)) return;
    emit cardWritten();
    // The values' places in the card may have moved: every field reads the card again. The
    // moves of the focus this makes write nothing.
    loadName();
    reloadFields(true);
}

// All five name parts are rebuilt from the card and one is replaced, so the other parts stay as
// they are. For example, part 2 with text X writes family, given, X, prefix and suffix. Part 5,
// the nickname, is written on its own.
void CardEditor::writeNamePart(int part, const std::string& text) {
    edit([&](Svcard& card) {
        if (part == 5) return writeNickname(card, text);
        const CardDetails details = readCardDetails(card);
        std::vector<std::string> parts(5);
        for (int i = 0; i < 5; ++i) parts[static_cast<std::size_t>(i)] = partText(details, i);
        parts[static_cast<std::size_t>(part)] = text;
        return writeNameParts(card, parts);
    });
}

void CardEditor::writeBirthdayText(const std::string& text) {
    const std::optional<std::string> date = birthdayText(text);
    // A text that is no date stays in the field, marked, and is not written.
    birthdayField_->setProperty("invalid", !date.has_value());
    birthdayField_->setStyleSheet(date ? QString()
                                       : QStringLiteral("qf--EditorLineEdit { border: 2px solid "
                                                        "#c62828; padding: 0 9px; }"));
    // An invalid text leaves the card untouched. The next reloadFields clears the mark with the
    // card's birthday.
    if (!date) return;
    edit([&](Svcard& card) { return writeBirthday(card, *date); });
}

// A name equal to the localized empty-name text shows an empty field, so that placeholder never
// reads as a name. A real name is shown unselected, with the cursor at its end.
void CardEditor::loadName() {
    const S& s = textsOf(this);
    const std::string name = card_ ? card_->name1() : std::string();
    if (name.empty() || name == s.empty()) {
        nameField_->load(QString());
        nameField_->setCursorPosition(0);
    } else {
        nameField_->load(qs(name));
        nameField_->deselect();
        nameField_->end(false);
    }
}

// keepOpenRows is passed to every list, so rows opened but unfilled survive a reload of the same
// card.
void CardEditor::reloadFields(bool keepOpenRows) {
    // Hiding a focused row moves the focus; that move must not write the row's text, which
    // has been written already or is about to be replaced.
    setWritesOnFocusOut(false);
    // With no card, the details are empty and every field is cleared.
    const CardDetails details = card_ ? readCardDetails(*card_) : CardDetails{};
    for (int i = 0; i < kPartCount; ++i)
        partFields_[static_cast<std::size_t>(i)]->load(qs(partText(details, i)));

    std::vector<EntryList::Entry> phones;
    for (const TelephoneField& phone : details.telephones)
        phones.push_back(
            {qs(phone.number), static_cast<int>(telephoneKind(phone.types)), phone.property});
    phones_->setEntries(phones, keepOpenRows);
    std::vector<EntryList::Entry> emails;
    for (const EmailField& email : details.emails)
        emails.push_back(
            {qs(email.address), static_cast<int>(placeKind(email.types)), email.property});
    emails_->setEntries(emails, keepOpenRows);
    std::vector<int> addressKinds;
    for (const AddressField& address : details.addresses)
        addressKinds.push_back(static_cast<int>(placeKind(address.types)));
    addresses_->setAddresses(details.addresses, addressKinds, keepOpenRows);
    // Only the first organisation value is shown.
    organisationField_->load(details.organisation.empty() ? QString()
                                                          : qs(details.organisation.front()));
    titleField_->load(qs(details.title));
    birthdayField_->load(qs(details.birthday));
    // Any invalid-birthday mark is removed, since the field now shows the card's own birthday.
    birthdayField_->setStyleSheet(QString());
    std::vector<EntryList::Entry> urls;
    // Every web site gets kind 0, because the list has no kinds.
    for (const UrlField& url : details.urls) urls.push_back({qs(url.url), 0, url.property});
    urls_->setEntries(urls, keepOpenRows);
    groups_->setGroups(details.categories);
    noteField_->load(qs(details.note));
    photo_->show(details.photo, qs(details.name));
    setWritesOnFocusOut(true);
}

// Runs at construction, on each toggle of the parts and on a change of language. The order of each
// kind list must match the TelephoneKind and PlaceKind values, because the handlers cast the combo
// index straight to them.
void CardEditor::retranslate() {
    const S& s = textsOf(this);
    nameLabel_->setText(qs(s.field_name()));
    nameField_->setAccessibleName(qs(s.field_name()));
    moreButton_->setText(qs(moreButton_->isChecked() ? s.field_less() : s.field_more()));
    moreButton_->setAccessibleName(moreButton_->text());
    const std::string partNames[kPartCount] = {s.field_family_name(), s.field_given_name(),
                                               s.field_middle_name(), s.field_prefix(),
                                               s.field_suffix(),      s.field_nickname()};
    for (int i = 0; i < kPartCount; ++i) {
        partLabels_[static_cast<std::size_t>(i)]->setText(qs(partNames[i]));
        partFields_[static_cast<std::size_t>(i)]->setAccessibleName(qs(partNames[i]));
    }
    const QString remove = qs(s.field_remove());
    const QStringList places{qs(s.type_home()), qs(s.type_work()), qs(s.type_other())};
    phones_->setTexts(qs(s.field_telephone()), qs(s.field_add_telephone()),
                      {qs(s.type_mobile()), qs(s.type_home()), qs(s.type_work()), qs(s.type_fax()),
                       qs(s.type_pager()), qs(s.type_other())},
                      remove);
    emails_->setTexts(qs(s.field_email()), qs(s.field_add_email()), places, remove);
    addresses_->setTexts(qs(s.field_address()), qs(s.field_add_address()), places, remove,
                         {qs(s.field_street()), qs(s.field_locality()), qs(s.field_region()),
                          qs(s.field_postcode()), qs(s.field_country())});
    organisationLabel_->setText(qs(s.field_organisation()));
    organisationField_->setAccessibleName(qs(s.field_organisation()));
    titleLabel_->setText(qs(s.field_job_title()));
    titleField_->setAccessibleName(qs(s.field_job_title()));
    birthdayLabel_->setText(qs(s.field_birthday()));
    birthdayField_->setAccessibleName(qs(s.field_birthday()));
    birthdayField_->setPlaceholderText(qs(s.field_birthday_hint()));
    urls_->setTexts(qs(s.field_web_site()), qs(s.field_add_web_site()), {}, remove);
    groups_->setTexts(qs(s.field_groups()), qs(s.field_add_group()), remove);
    noteLabel_->setText(qs(s.field_note()));
    noteField_->setAccessibleName(qs(s.field_note()));
    photo_->setTexts(qs(s.field_photo_choose()), qs(s.field_photo_remove()),
                     qs(s.field_photo_link()), qs(s.field_photo_unreadable()));
}

void CardEditor::changeEvent(QEvent* event) {
    // Qt also reports a LanguageChange of its own when its translations are installed; the
    // panel rereads its texts only once the application has loaded a locale.
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) {
        // Reloading the fields in the new language replaces their text; what the user typed
        // is written first.
        commitFocusedField();
        retranslate();
        refreshData();
    }
    QWidget::changeEvent(event);
}

}  // namespace qf
