/*
 * Builds and drives a dialog that edits the file-naming rules of either the source or the
 * destination side. The constructor keeps three copies: rules_ is edited live by the controls'
 * handlers, opened_ is restored on Cancel, and activatedOrder_ holds the field order shown on open
 * for Default. BuildControls creates and wires the field combo boxes, strip checkboxes and texts,
 * separator options and track-number box; ShowRules then loads rules_ into them. Each change
 * redraws the example line. Ok folds the combo boxes into the field order, saves through the
 * settings store and accepts.
 */
#include "gui/naming_dialog.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/window_rules.h"

namespace airfoldex::gui {

namespace {

// Passes the length explicitly, so the view need not be null-terminated.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Looked up by combo position in BuildControls, so this needs an entry for each combo box.
constexpr const char* kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
// Strip checkbox captions by index; the last two sit beside the two user texts in the grid.
constexpr const char* kStripCaptions[] = {
    "Underscores _ ", "Slashes-Pipe / \\ |", "Parenthesis ( ) [ ]", "Punctuation  '  \"", "Periods/Commas",
    "Dashes -",       "User Defined",        "User Defined",
};
// Separators for options 0 to 2; option 3 uses the user text instead.
constexpr const char* kSeparators[] = {"/-/", "-", "_"};

}  // namespace

NamingDialog::NamingDialog(NamingSide side, const NamingRules& rules, SettingsStore& store, QWidget* parent)
    : QDialog(parent), side_(side), store_(store), rules_(rules), opened_(rules) {
  const bool source = side_ == NamingSide::Source;
  setObjectName(source ? QStringLiteral("frmFilenamingS") : QStringLiteral("frmFilenamingD"));
  setWindowTitle(source ? QStringLiteral("Source Filenaming") : QStringLiteral("Destination Filenaming"));
  // Only the source side converts its stored field order on open; activatedOrder_ takes the
  // converted order, so Default returns to what was first shown.
  if (source) rules_.FieldOrder = SourceFieldOrderOnOpen(rules_.FieldOrder);
  activatedOrder_ = rules_.FieldOrder;
  // The controls must exist before ShowRules can fill them.
  BuildControls();
  ShowRules();
}

void NamingDialog::BuildControls() {
  const bool source = side_ == NamingSide::Source;

  // Fields, in the order they make the name.
  auto* lblFields = new QLabel(QStringLiteral("Fields:"), this);
  lblFields->setToolTip(QStringLiteral("Select the fields for your filename and the order."));
  auto* fields = new QHBoxLayout;
  fields->addWidget(lblFields);
  for (std::size_t i = 0; i < cbo_.size(); ++i) {
    auto* cbo = new QComboBox(this);
    cbo->setObjectName(QStringLiteral("cbo%1").arg(i + 1));
    cbo->setToolTip(QStringLiteral("%1 field in your title.").arg(QLatin1String(kOrdinals[i])));
    // Each combo lists every field name of the side, so an item's index is the field number that
    // Fields later reads.
    for (const auto name : NamingFieldNames(side_)) cbo->addItem(Q(name));
    // Any index change redraws the example; ShowRules and OnDefault block this signal while they
    // set the boxes and then draw once.
    connect(cbo, &QComboBox::currentIndexChanged, this, &NamingDialog::ShowExample);
    fields->addWidget(cbo, 1);
    cbo_[i] = cbo;
  }
  lblFields->setBuddy(cbo_[0]);

  // What to strip from artist and title.
  auto* strip = new QGroupBox(QStringLiteral("Strip from Artist/Title"), this);
  strip->setToolTip(QStringLiteral("Select symbols to strip from the artist and title fileds."));
  auto* stripGrid = new QGridLayout(strip);
  const QString stripTip =
      QStringLiteral("Add any characters or words you'd like romoved from the title and artist.");
  for (std::size_t i = 0; i < chkStrip_.size(); ++i) {
    auto* chk = new QCheckBox(QString::fromLatin1(kStripCaptions[i]), strip);
    chk->setObjectName(QStringLiteral("chkStrip%1").arg(i));
    // The rule stores 1 or 0 rather than a bool, and ShowRules checks a box only on exactly 1.
    connect(chk, &QCheckBox::clicked, this, [this, i](bool on) { rules_.Strip[i] = on ? 1 : 0; });
    chkStrip_[i] = chk;
  }
  txtStrip_ = new QLineEdit(strip);
  txtStrip_->setObjectName(QStringLiteral("txtStrip"));
  txtStrip2_ = new QLineEdit(strip);
  txtStrip2_->setObjectName(QStringLiteral("txtStrip2"));
  for (auto* t : {txtStrip_, txtStrip2_}) {
    t->setMaxLength(32);
    t->setToolTip(stripTip);
  }
  // textEdited fires on typing only, not on setText, so ShowRules loading the boxes writes nothing
  // back into rules_.
  connect(txtStrip_, &QLineEdit::textEdited, this,
          [this](const QString& t) { rules_.StripUser = t.toStdString(); });
  connect(txtStrip2_, &QLineEdit::textEdited, this,
          [this](const QString& t) { rules_.StripUser2 = t.toStdString(); });
  // Two columns of symbols, then the two texts of the person's own.
  for (int i = 0; i < 6; ++i) stripGrid->addWidget(chkStrip_[static_cast<std::size_t>(i)], i / 2, i % 2);
  stripGrid->addWidget(chkStrip_[6], 3, 0);
  stripGrid->addWidget(txtStrip_, 3, 1);
  stripGrid->addWidget(chkStrip_[7], 4, 0);
  stripGrid->addWidget(txtStrip2_, 4, 1);

  // The separator between the fields.
  auto* sep = new QGroupBox(QStringLiteral("Separator"), this);
  sep->setToolTip(QStringLiteral("Select your filename separator."));
  auto* sepGrid = new QGridLayout(sep);
  sepGroup_ = new QButtonGroup(this);
  const char* sepCaptions[] = {"\" - \"", "\"-\"", "\"_\"", "User Defined:"};
  for (int i = 0; i < 4; ++i) {
    auto* opt = new QRadioButton(QString::fromLatin1(sepCaptions[i]), sep);
    opt->setObjectName(QStringLiteral("optSep%1").arg(i));
    // The button id equals the option index, which idClicked passes to OnSeparatorOption and which
    // kSeparators is indexed by.
    sepGroup_->addButton(opt, i);
    optSep_[static_cast<std::size_t>(i)] = opt;
  }
  txtSep_ = new QLineEdit(sep);
  txtSep_->setObjectName(QStringLiteral("txtSep"));
  txtSep_->setMaxLength(3);
  txtSep_->setMaximumWidth(txtSep_->fontMetrics().averageCharWidth() * 8);
  lblSep_ = new QLabel(sep);
  lblSep_->setObjectName(QStringLiteral("lblSep"));
  sepGrid->addWidget(optSep_[0], 0, 0);
  sepGrid->addWidget(optSep_[1], 0, 1);
  sepGrid->addWidget(optSep_[2], 0, 2);
  sepGrid->addWidget(optSep_[3], 1, 0);
  sepGrid->addWidget(txtSep_, 1, 1);
  sepGrid->addWidget(lblSep_, 1, 2);
  connect(sepGroup_, &QButtonGroup::idClicked, this, &NamingDialog::OnSeparatorOption);
  connect(txtSep_, &QLineEdit::textEdited, this, &NamingDialog::OnSeparatorEdited);

  chkTrackNos_ = new QCheckBox(source ? QStringLiteral("&Remove Track #'s from Filenames")
                                      : QStringLiteral("&Add Track #'s to Filenames"),
                               this);
  chkTrackNos_->setObjectName(QStringLiteral("chkTrackNos"));
  // Only the destination side redraws when this is toggled; on the source side, the new state
  // appears at the next redraw.
  if (!source) connect(chkTrackNos_, &QCheckBox::toggled, this, &NamingDialog::ShowExample);
  if (source)
    chkTrackNos_->setToolTip(
        QStringLiteral("This will remove leading track numbers like \"01 \" or \"01_\"."));

  const QString exampleTip = source ? QStringLiteral("How your filename should look.")
                                    : QStringLiteral("How your filename will look.");
  auto* lblExampleCaption = new QLabel(QStringLiteral("Example:"), this);
  lblExampleCaption->setToolTip(exampleTip);
  lblExample_ = new QLabel(this);
  lblExample_->setObjectName(QStringLiteral("lblExample"));
  lblExample_->setToolTip(exampleTip);
  lblExample_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblExample_->setFrameShape(QFrame::StyledPanel);

  auto* cmdReset = new QPushButton(QStringLiteral("&Default"), this);
  cmdReset->setObjectName(QStringLiteral("cmdReset"));
  cmdReset->setToolTip(QStringLiteral("Click here to reset order to Aritst - Title only."));
  auto* cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  cmdOk->setToolTip(QStringLiteral("Save selections and exit this form."));
  cmdOk->setDefault(true);
  auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setToolTip(QStringLiteral("Forget the changes and exit this form."));
  // Only Ok stays a default button, so Enter presses Ok rather than Default or Cancel.
  for (auto* b : {cmdReset, cmdCancel}) b->setAutoDefault(false);
  connect(cmdReset, &QPushButton::clicked, this, &NamingDialog::OnDefault);
  connect(cmdOk, &QPushButton::clicked, this, &NamingDialog::OnOk);
  connect(cmdCancel, &QPushButton::clicked, this, &NamingDialog::OnCancel);

  auto* middle = new QHBoxLayout;
  middle->addWidget(strip, 3);
  auto* right = new QVBoxLayout;
  right->addWidget(sep);
  right->addWidget(chkTrackNos_);
  right->addStretch(1);
  middle->addLayout(right, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdReset);
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(middle);
  layout->addWidget(lblExampleCaption);
  layout->addWidget(lblExample_);
  layout->addLayout(buttons);
}

void NamingDialog::ShowRules() {
  txtSep_->setText(Q(rules_.SepUser));
  txtStrip_->setText(Q(rules_.StripUser));
  txtStrip2_->setText(Q(rules_.StripUser2));
  // The result indexes optSep_, so it has to fall in 0 to 3.
  const int option = SeparatorOption(rules_.Separator);
  optSep_[static_cast<std::size_t>(option)]->setChecked(true);
  // A separator of the person's own is the text of its box.
  if (option == 3) rules_.Separator = rules_.SepUser;
  // TrackNumbers is text; for example, "1" checks the box, while "0" or non-numeric text gives 0
  // from atoi and leaves it unchecked.
  chkTrackNos_->setChecked(std::atoi(rules_.TrackNumbers.c_str()) != 0);
  for (std::size_t i = 0; i < cbo_.size(); ++i) {
    // Blocked so the example is not redrawn once per box with a half-set order; the ShowExample
    // call at the end draws it once.
    const QSignalBlocker quiet(cbo_[i]);
    cbo_[i]->setCurrentIndex(FieldAt(side_, rules_.FieldOrder, i));
  }
  for (std::size_t i = 0; i < chkStrip_.size(); ++i) chkStrip_[i]->setChecked(rules_.Strip[i] == 1);
  ShowSeparator();
  ShowExample();
}

void NamingDialog::OnSeparatorOption(int index) {
  // For example, clicking option 1 sets "-", while option 3 takes whatever the user text holds
  // now.
  rules_.Separator = index < 3 ? kSeparators[index] : txtSep_->text().toStdString();
  ShowSeparator();
  ShowExample();
}

void NamingDialog::OnSeparatorEdited(const QString& text) {
  rules_.SepUser = text.toStdString();
  // The source side keeps what the person types at once.
  if (side_ == NamingSide::Source) store_.WriteSetting(kSettingsSection, SepUserKey(side_), rules_.SepUser);
  // The active separator follows the typed text only while the user option is selected.
  if (optSep_[3]->isChecked()) rules_.Separator = rules_.SepUser;
  ShowSeparator();
  ShowExample();
}

void NamingDialog::ShowSeparator() {
  // ShownSeparator gives the display form of the stored separator, shown inside quotes.
  lblSep_->setText(QLatin1Char('"') + Q(ShownSeparator(rules_.Separator)) + QLatin1Char('"'));
}

std::array<int, 6> NamingDialog::Fields() const {
  std::array<int, 6> fields{};
  // currentIndex is -1 when a combo has no current item; clamping to 0 keeps each field a valid
  // index.
  for (std::size_t i = 0; i < cbo_.size(); ++i) fields[i] = std::max(0, cbo_[i]->currentIndex());
  return fields;
}

void NamingDialog::ShowExample() {
  lblExample_->setText(Q(NamingExample(side_, Fields(), rules_.Separator, chkTrackNos_->isChecked())));
}

void NamingDialog::OnOk() {
  // FieldOrderAfterOk combines the stored order with the chosen fields; its result is what gets
  // saved.
  rules_.FieldOrder = FieldOrderAfterOk(rules_.FieldOrder, Fields());
  // Stored as the single character '1' or '0', the form ShowRules reads back with atoi.
  rules_.TrackNumbers.assign(1, chkTrackNos_->isChecked() ? '1' : '0');
  // Saved before accept, so the store holds the rules by the time the dialog returns.
  SaveNamingRules(store_, side_, rules_);
  accept();
}

void NamingDialog::OnCancel() {
  // Undoes every live edit to rules_; a source separator that OnSeparatorEdited already wrote to
  // the store stays there.
  rules_ = opened_;
  reject();
}

void NamingDialog::OnDefault() {
  // The field order the dialog opened with comes back; what the other controls show stays as it is.
  for (std::size_t i = 0; i < cbo_.size(); ++i) {
    const QSignalBlocker quiet(cbo_[i]);
    // Uses activatedOrder_, the order after the source-side conversion on open, not the order
    // currently in rules_.
    cbo_[i]->setCurrentIndex(FieldAt(side_, activatedOrder_, i));
  }
  ShowExample();
}

}  // namespace airfoldex::gui
