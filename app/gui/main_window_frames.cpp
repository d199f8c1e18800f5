// The main window's menus, frames and controls: captions, tool tips, shortcuts and layouts, built
// in the order of the frames, which is also the order of the Tab key.

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "engine/catalogue.h"
#include "gui/main_window.h"
#include "gui/widgets.h"
#include "ticwell/ticwell_widget.h"

namespace airfoldex::gui {

namespace {

// Builds the QString from the pointer and an explicit length, so a string_view that is not
// null-terminated converts correctly; an empty view gives an empty QString.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sets the object name as Latin-1, so names must be plain ASCII, and a UTF-8 tool tip only when
// one is given. It returns the same pointer with its own type W, so a widget can be created, named
// and assigned to its member in one expression.
template <typename W>
W* Named(W* widget, const char* name, const char* tip = nullptr) {
  widget->setObjectName(QString::fromLatin1(name));
  if (tip) widget->setToolTip(QString::fromUtf8(tip));
  return widget;
}

// The group box is created with the given parent and caption. As with any Qt caption, "&&" in the
// caption shows as a single ampersand, because a lone "&" marks a mnemonic.
QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, const char* tip) {
  return Named(new QGroupBox(QString::fromUtf8(caption), parent), name, tip);
}

// A "..." button as wide as its caption needs, not as wide as a push button likes to be.
QPushButton* BrowseButton(QWidget* parent, const char* name, const char* tip) {
  // The button gets the frame as its parent, so it is destroyed with the frame.
  auto* b = Named(new QPushButton(QStringLiteral("..."), parent), name, tip);
  NarrowBrowseButton(b);
  return b;
}

// Adds one item per catalogue entry of the given list, in catalogue order, so an item's index in
// the combo box is its entry's position in Entries(list). Every entry is added, whether or not it
// is available.
QComboBox* FormatList(QWidget* parent, FormatList list, const char* name, const char* tip) {
  auto* cbo = Named(new QComboBox(parent), name, tip);
  for (const auto& e : Entries(list)) {
    cbo->addItem(Q(e.text));
    // Each entry's tip says what a source of the system is read for, or what a target gets.
    const int i = cbo->count() - 1;
    cbo->setItemData(i, Q(e.description), Qt::ToolTipRole);
    // For an unavailable entry, the description tip is replaced rather than extended, so the
    // person sees only the warning; the item stays selectable.
    if (!e.available) {
      // Offered, as every entry is, but the person learns before converting that this version
      // cannot do it.
      cbo->setItemData(i,
                       list == FormatList::From
                           ? QStringLiteral("This version cannot read this system yet.")
                           : QStringLiteral("This version cannot write this system yet."),
                       Qt::ToolTipRole);
    }
  }
  // The box widens to fit its longest entry, so a long system name is not cut off.
  cbo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return cbo;
}

}  // namespace

// Builds the File and About menus. Each action is kept in a member so it can be connected and
// enabled elsewhere. The "&" in each caption gives its Alt mnemonic.
void MainWindow::BuildMenus() {
  QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuView_ = Named(mnuFile->addAction(QStringLiteral("&View Log")), "mnuView");
  mnuView_->setShortcut(QKeySequence(Qt::Key_F2));
  mnuClear_ = Named(mnuFile->addAction(QStringLiteral("&Clear Log")), "mnuClear");
  mnuFile->addSeparator();
  mnuFailures_ = Named(mnuFile->addAction(QStringLiteral("&Log Failures Only")), "mnuFailures");
  // Qt::CTRL combined with a key forms one key sequence, Ctrl+L here.
  mnuFailures_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  // Checkable, so this item keeps an on/off state of its own rather than acting once per click.
  mnuFailures_->setCheckable(true);
  // Level gets a mnemonic but no shortcut key.
  mnuVolume_ = Named(mnuFile->addAction(QStringLiteral("&Level")), "mnuVolume");
  mnuFile->addSeparator();
  mnuOpenDest_ = Named(mnuFile->addAction(QStringLiteral("Open &Destination Folder")), "mnuOpenDest");
  mnuOpenFailed_ = Named(mnuFile->addAction(QStringLiteral("Open &FAILED Folder")), "mnuOpenFailed");
  mnuFile->addSeparator();
  mnuExit_ = Named(mnuFile->addAction(QStringLiteral("&Exit")), "mnuExit");
  mnuExit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

  QMenu* mnuAbout1 = menuBar()->addMenu(QStringLiteral("&About"));
  mnuAbout1->setObjectName(QStringLiteral("mnuAbout1"));
  mnuAbout_ = Named(mnuAbout1->addAction(QStringLiteral("&About")), "mnuAbout");
  mnuAbout_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  mnuHelp_ = Named(mnuAbout1->addAction(QStringLiteral("&Help Manual")), "mnuHelp");
  mnuHelp_->setShortcut(QKeySequence(Qt::Key_F1));
  // Ctrl+X and Ctrl+A stay cut and select-all while a text box has the focus: a line edit claims
  // its editing keys before the window's shortcuts see them.
}

// The frame builders parent their widgets to the window itself. Adding them to the central
// widget's layout below reparents them to that widget.
void MainWindow::BuildFrames() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("frmMain"));
  setCentralWidget(central);

  // Created in the order of the frames: Qt's Tab order is the order of creation. The folders take
  // the whole width (paths are long); the formats sit beside the two rename frames of the same
  // height, and the three one-line frames share a row.
  QGroupBox* folders = BuildFoldersFrame();
  // Built right after the folders and before the two rename frames, so Tab moves from the folder
  // boxes into the format lists, then into the rename frames.
  QGroupBox* conversion = BuildConversionFrame();
  auto* renaming = new QVBoxLayout;
  renaming->addWidget(BuildAutoIncrementFrame());
  renaming->addWidget(BuildRenameListFrame());
  auto* middle = new QHBoxLayout;
  // Equal stretch factors of 1 split the row's width evenly between the conversion frame and the
  // column of rename frames.
  middle->addWidget(conversion, 1);
  middle->addLayout(renaming, 1);
  // The three naming frames each get stretch 1, so they share the row in thirds.
  auto* naming = new QHBoxLayout;
  naming->addWidget(BuildCutIdFrame(), 1);
  naming->addWidget(BuildFileNamingFrame(), 1);
  naming->addWidget(BuildSourceNamingFrame(), 1);

  auto* layout = new QVBoxLayout(central);
  layout->addWidget(folders);
  layout->addLayout(middle);
  layout->addLayout(naming);
  // Only the run panel gets a stretch factor, so a taller window gives all its extra height to the
  // panel and its file table.
  layout->addWidget(BuildRunPanel(), 1);
}

// A three-row grid: label, box and browse button for the source, the destination and the log. A
// fourth column holds the log hint in the last row only.
QGroupBox* MainWindow::BuildFoldersFrame() {
  auto* f = Frame(this, "fraFolders",
                  "Source && Destination folders:", "Set your source and destination file folders.");
  auto* lblSource = new QLabel(QStringLiteral("Source &Folder:"), f);
  txtSource_ = Named(new QLineEdit(f), "txtSource", "Select the folder where your source files are.");
  cmdSource_ = BrowseButton(f, "cmdSource", "Navigate to the source file folder.");
  auto* lblDest = new QLabel(QStringLiteral("&Destination Folder:"), f);
  txtDest_ = Named(new QLineEdit(f), "txtDest", "Select the folder where your converted files should go.");
  cmdDest_ = BrowseButton(f, "cmdDest", "Navigate to the destination file folder.");
  auto* lblResults = Named(new QLabel(QStringLiteral("Results &Log:"), f), "lblResults");
  txtLog_ = Named(new QLineEdit(f), "txtLog", "Select your log file name, where results will be logged.");
  cmdLog_ = BrowseButton(f, "cmdLog", "Navigate to the LOG file folder.");
  // A short hint beside the log box about the name the log file takes.
  auto* lblLogHint = new QLabel(QStringLiteral("(?.log)"), f);
  // The buddies make each label's Alt mnemonic (Alt+F, Alt+D, Alt+L) move the focus into its box.
  lblSource->setBuddy(txtSource_);
  lblDest->setBuddy(txtDest_);
  lblResults->setBuddy(txtLog_);
  // Placeholder text shows only while the box is empty, so it never becomes part of a stored path.
  txtSource_->setPlaceholderText(QStringLiteral("the folder exported from the FROM system"));
  txtDest_->setPlaceholderText(
      QStringLiteral("the folder to write into (ending in /* for its first subfolder)"));

  auto* grid = new QGridLayout(f);
  grid->addWidget(lblSource, 0, 0);
  grid->addWidget(txtSource_, 0, 1);
  grid->addWidget(cmdSource_, 0, 2);
  grid->addWidget(lblDest, 1, 0);
  grid->addWidget(txtDest_, 1, 1);
  grid->addWidget(cmdDest_, 1, 2);
  grid->addWidget(lblResults, 2, 0);
  grid->addWidget(txtLog_, 2, 1);
  grid->addWidget(cmdLog_, 2, 2);
  grid->addWidget(lblLogHint, 2, 3);
  // Only the box column stretches; the label and button columns keep their natural widths.
  grid->setColumnStretch(1, 1);
  return f;
}

// Uses a five-column grid. Column 0 holds labels and column 1 the FROM list. Column 2 holds
// "Convert To:", right-aligned. The TO list spans columns 3 and 4. The database box spans columns
// 1 to 3, with its button in column 4.
QGroupBox* MainWindow::BuildConversionFrame() {
  auto* f = Frame(this, "fraConversion",
                  "Conversion From/To:", "Use this section to select the convert  TO and FROM formats.");
  auto* lblFrom = new QLabel(QStringLiteral("Convert From:"), f);
  cboFrom_ = FormatList(f, FormatList::From, "cboFrom", "Select the convert FROM format.");
  auto* lblTo = new QLabel(QStringLiteral("Convert To:"), f);
  cboTo_ = FormatList(f, FormatList::To, "cboTo", "Select the convert TO format.");
  chkKeepDates_ = Named(new QCheckBox(QStringLiteral("&Keep Original Audio File Dates"), f), "chkKeepDates",
                        "Select to save the original file dates (created/modified).");
  // No tip is set here: ShowKeepChunks gives the box its tip along with its checked state.
  chkKeepChunks_ = Named(new QCheckBox(QStringLiteral("Keep &Other Chunks"), f), "chkKeepChunks");
  // The database label, box and button are kept in members so ShowDatabaseBox can enable them for
  // ENCO alone.
  lblDBase_ = Named(new QLabel(QStringLiteral("From Database:"), f), "lblDBase");
  txtDBase_ = Named(new QLineEdit(f), "txtDBase", "For ENCO only. Add the database path.");
  cmdDBase_ = BrowseButton(f, "cmdDBase", "Navigate and select the ENCO database.");
  lblFrom->setBuddy(cboFrom_);
  lblTo->setBuddy(cboTo_);
  lblDBase_->setBuddy(txtDBase_);

  // Under each list, what the chosen entry reads or writes.
  lblFromWhat_ = Named(new QLabel(f), "lblFromWhat", "What a source of the chosen system is read for.");
  lblToWhat_ = Named(new QLabel(f), "lblToWhat", "What a file converted into the chosen system gets.");
  for (QLabel* what : {lblFromWhat_, lblToWhat_}) {
    // Word wrap lets a long description grow downward instead of widening the frame and its
    // column.
    what->setWordWrap(true);
    what->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  auto* grid = new QGridLayout(f);
  grid->addWidget(lblFrom, 0, 0);
  grid->addWidget(cboFrom_, 0, 1);
  // Right alignment keeps "Convert To:" next to the TO list when column 2 is wider than the label.
  grid->addWidget(lblTo, 0, 2, Qt::AlignRight);
  grid->addWidget(cboTo_, 0, 3, 1, 2);
  grid->addWidget(lblFromWhat_, 1, 1);
  grid->addWidget(lblToWhat_, 1, 3, 1, 2);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(chkKeepDates_);
  boxes->addSpacing(16);
  boxes->addWidget(chkKeepChunks_);
  boxes->addStretch(1);
  // The two check boxes share one sub-row, spanning columns 1 to 4 under both lists. The trailing
  // stretch keeps them packed to the left.
  grid->addLayout(boxes, 2, 1, 1, 4);
  grid->addWidget(lblDBase_, 3, 0);
  grid->addWidget(txtDBase_, 3, 1, 1, 3);
  grid->addWidget(cmdDBase_, 3, 4);
  grid->setColumnStretch(1, 1);
  // Columns 1 and 3 both stretch by 1, so the two lists and their description labels grow equally.
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(4, 1);  // beside the taller rename frames, the room stays below
  return f;
}

// Puts the check box, the template box and the help button in one row. The template box has
// stretch 1 but is capped in width below.
QGroupBox* MainWindow::BuildAutoIncrementFrame() {
  auto* f = Frame(this, "fraAutoInc",
                  "Rename From Auto Increment:", "Use this section to rename/renumber converted files.");
  chkAutoInc_ = Named(new QCheckBox(QStringLiteral("Auto Increment #"), f), "chkAutoInc",
                      "Use the auto increment feature and template to the right.");
  txtCutNum_ =
      Named(new QLineEdit(f), "txtCutNum", "Example: 000001 or MUS0001. Must end with a few numbers.");
  // Twelve characters at most, the same count used for the width cap.
  txtCutNum_->setMaxLength(12);
  // The cap is the width of twelve "M" characters plus 16 px for the frame and margins. For
  // example, with "M" at 10 px the box stops at 136 px, however wide the row gets.
  txtCutNum_->setMaximumWidth(txtCutNum_->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")) +
                              16);
  cmdQuestion_ = Named(new QPushButton(QStringLiteral("?"), f), "cmdQuestion");
  // The "?" button is held to six times the width of its own caption, so it stays small beside the
  // template box.
  cmdQuestion_->setMaximumWidth(cmdQuestion_->fontMetrics().horizontalAdvance(QStringLiteral("?")) * 6);
  auto* row = new QHBoxLayout(f);
  row->addWidget(chkAutoInc_);
  row->addWidget(txtCutNum_, 1);
  row->addWidget(cmdQuestion_);
  return f;
}

// The CSV box spans columns 1 and 2, with its button in column 3. The two rename check boxes sit
// under it, starting in columns 1 and 2. Column 2 stretches, so the second check box and the box's
// extra width share the slack.
QGroupBox* MainWindow::BuildRenameListFrame() {
  auto* f = Frame(this, "frmRename",
                  "Rename From List:", "Use this section if you are using a CSV file to aid in naming.");
  auto* lblList = new QLabel(QStringLiteral("CSV List:"), f);
  txtCSVFile_ = Named(new QLineEdit(f), "txtCSVFile",
                      "A CSV file with Filename, Rename, and CUTID information. See manual.");
  cmdCSVFile_ = BrowseButton(f, "cmdCSVFile", "Navigate and select the CSV renaming file.");
  chkFileRename_ = Named(new QCheckBox(QStringLiteral("Re&name Filename"), f), "chkFileRename",
                         "Using the CSV list, should the file be renamed?");
  chkCutRename_ = Named(new QCheckBox(QStringLiteral("Re&name CutID / Cut #"), f), "chkCutRename",
                        "When using the CSV list, should the CutID be named the same as the Cut #?");
  lblList->setBuddy(txtCSVFile_);
  auto* grid = new QGridLayout(f);
  grid->addWidget(lblList, 0, 0);
  grid->addWidget(txtCSVFile_, 0, 1, 1, 2);
  grid->addWidget(cmdCSVFile_, 0, 3);
  grid->addWidget(chkFileRename_, 1, 1);
  grid->addWidget(chkCutRename_, 1, 2, 1, 2);
  grid->setColumnStretch(2, 1);
  return f;
}

// One check box, pushed left by a trailing stretch.
QGroupBox* MainWindow::BuildCutIdFrame() {
  auto* f =
      Frame(this, "fraCutID", "Rename From CutID:", "Use this section to rename/renumber converted files.");
  chkCutID_ = Named(new QCheckBox(QStringLiteral("Use CutID for filename"), f), "chkCutID",
                    "Use the auto increment feature and template to the right.");
  auto* row = new QHBoxLayout(f);
  row->addWidget(chkCutID_);
  row->addStretch(1);
  return f;
}

// The check box sits at the left and the setup button at the right, with a stretch between them.
// The source-naming frame below uses the same arrangement.
QGroupBox* MainWindow::BuildFileNamingFrame() {
  auto* f =
      Frame(this, "fraFileNaming", "Artist/Title Destination File Renaming:",
            "Use this section to use meta-data inside of file to rename the converted destination file.");
  chkFileNaming_ = Named(new QCheckBox(QStringLiteral("&Use Filename Naming"), f), "chkFileNaming",
                         "Rename the destination based on the File Naming rules.");
  cmdFilenaming_ = Named(new QPushButton(QStringLiteral("&File Naming Setup"), f), "cmdFilenaming",
                         "Setup how the destination file will be named.");
  auto* row = new QHBoxLayout(f);
  row->addWidget(chkFileNaming_);
  row->addStretch(1);
  row->addWidget(cmdFilenaming_);
  return f;
}

QGroupBox* MainWindow::BuildSourceNamingFrame() {
  auto* f = Frame(this, "fraSourceNaming",
                  "Get Info From Source Filename:", "Use this section to get meta-data from a filename.");
  chkGetFilename_ = Named(new QCheckBox(QStringLiteral("&Get Data from Filename"), f), "chkGetFilename",
                          "Get the meta-data from the file name.");
  cmdSetNaming_ = Named(new QPushButton(QStringLiteral("&Source Naming Setup"), f), "cmdSetNaming",
                        "Setup how the filename will be read.");
  auto* row = new QHBoxLayout(f);
  row->addWidget(chkGetFilename_);
  row->addStretch(1);
  row->addWidget(cmdSetNaming_);
  return f;
}

// A plain widget rather than a frame. From top to bottom it holds the options and buttons row, the
// progress grid, the bar above the table, the table, and a hint line.
QWidget* MainWindow::BuildRunPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("fraRun"));

  // This check box gets no tip here.
  chkErrors_ = Named(new QCheckBox(QStringLiteral("Error Stops OFF"), panel), "chkErrors");
  chkVerify_ = Named(new QCheckBox(QStringLiteral("&Verify After Writing"), panel), "chkVerify",
                     "Read each written file back as the destination system would, and compare it with "
                     "what was meant to be written. A difference is reported with the file.");
  chkOnlyNew_ = Named(new QCheckBox(QStringLiteral("Only Ne&w Files"), panel), "chkOnlyNew",
                      "Convert only the source files that were not converted into this destination before, "
                      "or that changed since (size or time). The destination keeps the record.");
  chkRecursive_ = Named(new QCheckBox(QStringLiteral("Include Su&bfolders"), panel), "chkRecursive",
                        "Convert the files of the source folder's subfolders too, into the same subfolders "
                        "under the destination (never a FAILED folder, nor the destination itself).");
  lblVolume_ = Named(new QLabel(QStringLiteral("&Level:"), panel), "lblVolume");
  // The tip's range is that of a signed 16-bit value.
  txtVolume_ = Named(new QLineEdit(panel), "txtVolume", "A value between -32768 and 32767");
  // Sized to fit "-0000000" plus 16 px, so any value in the range fits without scrolling.
  txtVolume_->setMaximumWidth(txtVolume_->fontMetrics().horizontalAdvance(QStringLiteral("-0000000")) + 16);
  lblVolume_->setBuddy(txtVolume_);
  cmdSchedule_ = Named(new QPushButton(QStringLiteral("&Schedule"), panel), "cmdSchedule",
                       "Trigger a CONVERT PROCESS based on a time or day of week.");
  cmdPreview_ = Named(new QPushButton(QStringLiteral("&Preview"), panel), "cmdPreview",
                      "Run the conversion without writing anything: the list below shows what each file "
                      "would become. No file, log line or setting is written.");
  cmdProcess_ = Named(new QPushButton(QStringLiteral("&Convert"), panel), "cmdProcess",
                      "Convert files based all the selections above.");
  // Wide enough for either caption, so the button does not jump when it turns into Abort.
  cmdProcess_->setMinimumWidth(cmdProcess_->fontMetrics().horizontalAdvance(QStringLiteral("Convert")) * 2);

  auto* lblWorking = new QLabel(QStringLiteral("Working on:"), panel);
  // Read-only, because the box only reports the file being worked on. It starts with "Idle..." so
  // it is not blank before the first job.
  txtWorking_ = Named(new QLineEdit(QStringLiteral("Idle..."), panel), "txtWorking",
                      "Current file being processed, if any.");
  txtWorking_->setReadOnly(true);
  auto* lblFileProgress = new QLabel(QStringLiteral("Progress:"), panel);
  progressBar_ = Named(new QProgressBar(panel), "ProgressBar", "Progress of the current audio file.");
  lblProgress_ = Named(new QLabel(panel), "lblProgress");
  auto* lblOverall = new QLabel(QStringLiteral("Overall 0%"), panel);
  progressBar2_ = Named(new QProgressBar(panel), "ProgressBar2",
                        "Overall program of all audio files in the selected folder.");
  auto* lblFull = new QLabel(QStringLiteral("100%"), panel);
  // The bars draw no text of their own. The percentage is shown by lblProgress_, whose minimum
  // width of "100%" keeps the grid from shifting as the number grows.
  for (auto* bar : {progressBar_, progressBar2_}) bar->setTextVisible(false);
  lblProgress_->setMinimumWidth(lblProgress_->fontMetrics().horizontalAdvance(QStringLiteral("100%")));

  auto* lblFiles = new QLabel(QStringLiteral("Files"), panel);
  lblOf_ = Named(new QLabel(QStringLiteral("0"), panel), "lblOf", "Number of files processed.");
  auto* lblCountCaption = new QLabel(QStringLiteral("Count"), panel);
  lblCount_ = Named(new QLabel(QStringLiteral("0"), panel), "lblCount", "Number of files to be processed.");
  lblRemaining_ = Named(new QLabel(panel), "lblRemaining",
                        "How many files of the job are done, and the time the rest will take at this pace.");
  for (auto* l : {lblOf_, lblCount_}) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for six digits, right-aligned, so the counts line up and the layout does not move as
    // they grow.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
  }

  // What became of each file of the run, as it ends (or, after a preview, what it would become).
  files_ = new FileTableModel(this);
  shownFiles_ = new FileTableProxy(this);
  shownFiles_->setSourceModel(files_);
  lstFiles_ = Named(new QTreeView(panel), "lstFiles",
                    "What became of each file of the last run. Double-click a file for all it carries.");
  lstFiles_->setModel(shownFiles_);
  lstFiles_->setRootIsDecorated(false);
  lstFiles_->setUniformRowHeights(true);
  lstFiles_->setAlternatingRowColors(true);
  lstFiles_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstFiles_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // At least five text lines high, so the table stays usable in a small window.
  lstFiles_->setMinimumHeight(lstFiles_->fontMetrics().height() * 5);
  {
    // The average character width of the table's font serves as the unit for the column widths
    // below.
    const int em = lstFiles_->fontMetrics().averageCharWidth();
    // Room for the values, and never less than the column's title with the sort arrow beside it.
    const int widths[kFileColumns] = {6, 24, 21, 24, 26, 12, 22, 18, 6, 6, 7, 7, 11, 11};
    const QFontMetrics titles = lstFiles_->header()->fontMetrics();
    for (int c = 0; c < kFileColumns; ++c) {
      // Each column's floor is its title's width plus five average characters for the sort arrow.
      // For example, with em = 7 and a 40 px title, the floor is 75 px; column 1's 24 × 7 = 168 px
      // is larger, so it gets 168.
      const int title =
          titles.horizontalAdvance(files_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
          em * 5;
      lstFiles_->setColumnWidth(c, std::max(em * widths[c], title));
    }
  }
  // Sorted by a click on a column's title; it starts in the order the files ended.
  lstFiles_->setSortingEnabled(true);
  // Sorting ascending on the index column at the start reproduces the order in which the files
  // ended.
  lstFiles_->sortByColumn(kColIndex, Qt::AscendingOrder);

  // Around the table: which files it shows, the folders written into, the rows as text.
  auto* lblFilter = new QLabel(QStringLiteral("S&how:"), panel);
  cboFilter_ = Named(new QComboBox(panel), "cboFilter", "Which files of the last run the table shows.");
  // The item indices are 0 for all files, 1 for failures and 2 for warnings; this is the int that
  // OnFilterChosen receives.
  cboFilter_->addItems({QStringLiteral("All files"), QStringLiteral("Failures"), QStringLiteral("Warnings")});
  lblFilter->setBuddy(cboFilter_);
  cmdOpenDest_ = Named(new QPushButton(QStringLiteral("Open &Destination"), panel), "cmdOpenDest",
                       "Open the destination folder in the desktop's file manager.");
  cmdOpenFailed_ =
      Named(new QPushButton(QStringLiteral("Open &FAILED Folder"), panel), "cmdOpenFailed",
            "Open the FAILED folder of the source folder, where copies of the files that failed are.");
  cmdCopy_ = Named(new QPushButton(QStringLiteral("Cop&y Rows"), panel), "cmdCopy",
                   "Copy the selected rows (all rows shown, when none is selected) as text, one line a file, "
                   "the cells separated by tabs (Ctrl+C in the table).");
  auto* tableBar = new QHBoxLayout;
  tableBar->addWidget(lblFilter);
  tableBar->addWidget(cboFilter_);
  tableBar->addStretch(1);
  tableBar->addWidget(cmdOpenDest_);
  tableBar->addWidget(cmdOpenFailed_);
  tableBar->addWidget(cmdCopy_);

  // Not kept in a member, so nothing changes this line after it is built.
  auto* hint = new QLabel(
      QStringLiteral("Hover over buttons, controls, fields, and section titles for help tips!"), panel);
  hint->setToolTip(
      QStringLiteral("This from and other forms in this program can be maximize and minimized in size."));
  hint->setAlignment(Qt::AlignCenter);

  // Parented to the panel so the window owns it. It is named "Timer1" like the other named
  // controls, and hidden right away so it takes no visible place in the layout.
  timer1_ = new ticwell::TicwellWidget(panel);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->hide();  // a control of the window, not a picture on it

  auto* actions = new QHBoxLayout;
  actions->addWidget(chkErrors_);
  actions->addSpacing(16);
  actions->addWidget(chkVerify_);
  actions->addSpacing(16);
  actions->addWidget(chkOnlyNew_);
  actions->addSpacing(16);
  actions->addWidget(chkRecursive_);
  actions->addSpacing(24);
  actions->addWidget(lblVolume_);
  actions->addWidget(txtVolume_);
  actions->addStretch(1);
  // The stretch before these three buttons pushes Schedule, Preview and Convert to the right end
  // of the row.
  actions->addWidget(cmdSchedule_);
  actions->addWidget(cmdPreview_);
  actions->addWidget(cmdProcess_);

  // Uses five columns. Column 0 holds captions and column 1 the file box and bars; only column 1
  // stretches. Column 2 holds the percent labels. Column 3 holds the Files and Count captions,
  // with the numbers in column 4. The remaining-time line spans columns 3 and 4 in the last row.
  auto* grid = new QGridLayout;
  grid->addWidget(lblWorking, 0, 0);
  grid->addWidget(txtWorking_, 0, 1, 1, 2);
  grid->addWidget(lblFiles, 0, 3);
  grid->addWidget(lblOf_, 0, 4);
  grid->addWidget(lblFileProgress, 1, 0);
  grid->addWidget(progressBar_, 1, 1);
  grid->addWidget(lblProgress_, 1, 2);
  grid->addWidget(lblCountCaption, 1, 3);
  grid->addWidget(lblCount_, 1, 4);
  grid->addWidget(lblOverall, 2, 0);
  grid->addWidget(progressBar2_, 2, 1);
  grid->addWidget(lblFull, 2, 2);
  grid->addWidget(lblRemaining_, 2, 3, 1, 2);
  grid->setColumnStretch(1, 1);
  // A 40 px floor keeps the Files and Count captions from being squeezed against the bars.
  grid->setColumnMinimumWidth(3, 40);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(actions);
  layout->addLayout(grid);
  layout->addLayout(tableBar);
  // Within the panel, the table takes all the extra height, so the row above it and the hint line
  // below it keep their natural heights.
  layout->addWidget(lstFiles_, 1);
  layout->addWidget(hint);
  return panel;
}

}  // namespace airfoldex::gui
