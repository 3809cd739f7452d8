/*
 * Builds the main window and its controls, then sets their starting states, binds handlers,
 * installs the key preview and calls StartUp. The command table from Commands() drives menu items,
 * tool buttons and page buttons: each entry's member pointers are filled as its controls are made,
 * and ApplyWindowEvent later walks the same table to enable or disable them by event bits.
 * Controls with a caption that can change language go into SwappableTexts with the English caption
 * shown and the Chinese text held as the hint, so a language switch only has to exchange the two.
 * closeEvent refuses while the window is disabled and runs ShutDown only once.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "app/about_box.h"
#include "app/commands.h"
#include "app/help_window.h"
#include "app/icons.h"
#include "app/widgets.h"
#include "platform/handler_guard.h"
#include "platform/program_folder.h"
#include "project/settings_file.h"

namespace lentora {
namespace {

// A field's maximum length limits what the user types, not what the program writes into it.
class TypingLimit : public QValidator {
 public:
  // max counts characters. With max 3 (anglesField), typing "12" is accepted and a fourth
  // character such as "1234" is refused.
  TypingLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int&) const override {
    // Invalid, rather than Intermediate, makes the line edit reject the keystroke outright instead
    // of holding a text it would not accept.
    return input.size() <= max_ ? Acceptable : Invalid;
  }

 private:
  int max_;
};

// Fixed pixel width of the right panel, so the picture area alone takes the window's spare width.
constexpr int kRightPanelWidth = 300;

}  // namespace

// The builders run in a fixed order: each one uses controls an earlier one made (the central row
// needs pictureArea, progressBar and rightPanel), and SetDefinitionStates needs all of them to
// exist.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      openPsdDialog(FileDialog::Kind::Open, "", "Photoshop file|*.psd", "*.psd"),
      openProjectDialog(FileDialog::Kind::Open, "",
                        "rimo2;rimo|*.rimo2;*.rimo|rimo2|*.rimo2|rimo|*.rimo", "*.rimo2;*.rimo"),
      saveProjectDialog(FileDialog::Kind::Save, "", "rimo2|*.rimo2", "*.rimo2", false),
      exportTiffDialog(FileDialog::Kind::Save, "Export  Line Tiff", "Tiff (*.tif)|*.tif", "*.tif",
                       true),
      exportGifDialog(FileDialog::Kind::Save, "Gif save", "Gif|*.gif", "*.Gif", true),
      exportPsdDialog(FileDialog::Kind::Save, "Export *.psd", "Photoshop File|*.PSD", "*.psd",
                      true) {
  setObjectName("mainWindow");
  setWindowTitle("Lentora 10.1.3");
  LoadAppResources();
  resize(1280, 860);
  BuildMenus();
  BuildToolBars();
  BuildPictureArea();
  BuildRightPanel();
  BuildHiddenControls();

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  // Stretch 1 gives all extra width to the picture area; the progress bar stays 14 px wide and the
  // right panel 300 px.
  row->addWidget(pictureArea, 1);
  row->addWidget(progressBar);
  row->addWidget(rightPanel);
  setCentralWidget(central);

  // Start states are applied before the handlers are bound and StartUp runs.
  SetDefinitionStates();
  BindHandlers();
  // Key preview: the window's key handlers see every key before the focused control does.
  qApp->installEventFilter(this);
  StartUp();
}

MainWindow::~MainWindow() {
  // Removes this window from the application's event dispatch before the window is destroyed.
  qApp->removeEventFilter(this);
}

void MainWindow::RegisterSwappable(QObject* control, std::function<QString()> caption,
                                   std::function<void(const QString&)> setCaption) {
  // The caption pair is looked up by object name, so the caller must set the name first. With no
  // table entry both texts are null: the caption stays as it is and the hint is empty, and
  // ApplyLanguage skips an empty hint.
  const CaptionPair* p = FindControlCaption(control->objectName());
  RegisterSwappable(control, std::move(caption), std::move(setCaption), p ? p->English : nullptr,
                    p ? p->Chinese : nullptr);
}

void MainWindow::RegisterSwappable(QObject* control, std::function<QString()> caption,
                                   std::function<void(const QString&)> setCaption,
                                   const char* english, const char* chinese) {
  // The English text is shown at once; without one the current caption is written back unchanged.
  // The entry is appended, so SwappableTexts keeps registration order, and its hint is the Chinese
  // text or an empty QString.
  setCaption(english ? QString::fromUtf8(english) : caption());
  SwappableTexts.push_back({control, std::move(caption), std::move(setCaption),
                            chinese ? QString::fromUtf8(chinese) : QString()});
}

void MainWindow::BuildMenus() {
  // Each menu member is paired with the MenuName that the command table uses to file items under
  // it.
  const std::pair<QMenu * MainWindow::*, MenuName> menus[] = {
      {&MainWindow::fileMenu, MenuName::File},
      {&MainWindow::editMenu, MenuName::Edit},
      {&MainWindow::viewMenu, MenuName::View},
      {&MainWindow::helpMenu, MenuName::Help}};
  const char* names[] = {"fileMenu", "editMenu", "viewMenu", "helpMenu"};
  for (int i = 0; i < 4; ++i) {
    // The title starts empty; RegisterSwappable fills it from the caption table entry for the
    // object name set on the next lines.
    QMenu* m = this->*menus[i].first = menuBar()->addMenu(QString());
    m->setObjectName(names[i]);
    m->menuAction()->setObjectName(names[i]);
    RegisterSwappable(
        m, [m] { return m->title(); }, [m](const QString& t) { m->setTitle(t); });
    // Items go into the menu in command table order; entries with no action member are not menu
    // items.
    for (const Command& c : Commands())
      if (c.Action && c.Menu == menus[i].second) AddMenuItem(m, c);
  }
}

void MainWindow::AddMenuItem(QMenu* m, const Command& c) {
  // The separator is added before the early return, so the web link entry can have one too.
  if (c.SeparatorBefore) m->addSeparator();
  if (!c.English) {
    // The web link's caption is the page's address and has no Chinese text.
    QAction* a = this->*c.Action = m->addAction(QString::fromLatin1(WebPageAddress()));
    a->setObjectName(c.ActionName);
    return;
  }
  // The action is owned by the window, not by the menu, so an action that is never put on a menu
  // still has an owner.
  QAction* a = this->*c.Action = new QAction(this);
  a->setObjectName(c.ActionName);
  a->setShortcut(c.Shortcut ? QKeySequence(c.Shortcut) : QKeySequence());
  // WindowShortcut makes the key work whenever any widget of this window has focus.
  a->setShortcutContext(Qt::WindowShortcut);
  if (c.Shown)
    m->addAction(a);
  else
    addAction(a);  // an item that is not shown still answers its shortcut
  RegisterSwappable(
      a, [a] { return a->text(); }, [a](const QString& t) { a->setText(t); }, c.English, c.Chinese);
}

void MainWindow::AddToolButton(QToolBar* bar, const Command& c) {
  if (c.BarSeparatorBefore) bar->addSeparator();
  // Each command that names a Button member gets a button here, even on the Hidden bar, so its
  // member pointer is filled for ApplyWindowEvent and the handlers.
  QToolButton* b = this->*c.Button = new QToolButton(this);
  b->setObjectName(c.ButtonName);
  // The hint is only a tooltip; tool buttons are not registered for the language exchange.
  b->setToolTip(c.Hint);
  if (c.Icon) b->setIcon(ToolIcon(*c.Icon, style()));
  b->setAutoRaise(true);
  if (c.Bar == BarName::Hidden)
    b->hide();
  else
    bar->addWidget(b);
}

QPushButton* MainWindow::AddPageButton(QWidget* page, const Command& c) {
  // The button is registered for the exchange and returned, so BuildDrawLinePage can lay the
  // buttons out in table order.
  QPushButton* b = this->*c.PageButton = new QPushButton(page);
  b->setObjectName(c.PageButtonName);
  RegisterSwappable(
      b, [b] { return b->text(); }, [b](const QString& t) { b->setText(t); }, c.English, c.Chinese);
  return b;
}

void MainWindow::BuildToolBars() {
  mainToolBar = addToolBar(QString());
  mainToolBar->setObjectName("mainToolBar");
  mainToolBar->setMovable(false);
  mainToolBar->setIconSize(QSize(24, 24));
  for (const Command& c : Commands())
    if (c.Bar == BarName::Main || c.Bar == BarName::Hidden) AddToolButton(mainToolBar, c);
  // languageButton exists only once the loop above has made it from its command entry. It starts
  // with the English caption, the one ApplyLanguage writes for LanguageChinese 0.
  languageButton->setText(EnglishTexts().LanguageButton);

  pathToolBar = new QToolBar(this);
  pathToolBar->setObjectName("pathToolBar");
  pathToolBar->setMovable(false);
  pathToolBar->setIconSize(QSize(24, 24));
  // The path tool bar sits under the main bar and is hidden again in SetDefinitionStates.
  addToolBar(Qt::TopToolBarArea, pathToolBar);
  for (const Command& c : Commands())
    if (c.Bar == BarName::Path) AddToolButton(pathToolBar, c);
  // The five tools are one group of check-style buttons; Draw Line shows pressed at start.
  auto* tools = new QButtonGroup(this);
  // Exclusive: checking one tool unchecks the one that was checked before.
  tools->setExclusive(true);
  for (QToolButton* b :
       {drawLineTool, addPointTool, deletePointTool, moveLineTool, movePointTool}) {
    b->setCheckable(true);
    tools->addButton(b);
  }
  drawLineTool->setChecked(true);
}

void MainWindow::ApplyWindowEvent(uint32_t event) {
  // event is a bit mask. For each command the Off masks are tested before the On masks, so a bit
  // found in both leaves the control enabled, and a control with the bit in neither keeps its
  // state.
  for (const Command& c : Commands()) {
    // This tests whether the entry names a member at all, not whether that member's control was
    // created.
    if (c.Action) {
      if (c.ActionOff & event) (this->*c.Action)->setEnabled(false);
      if (c.ActionOn & event) (this->*c.Action)->setEnabled(true);
    }
    if (c.Button) {
      if (c.ButtonOff & event) (this->*c.Button)->setEnabled(false);
      if (c.ButtonOn & event) (this->*c.Button)->setEnabled(true);
    }
    if (c.PageButton) {
      if (c.PageButtonOff & event) (this->*c.PageButton)->setEnabled(false);
      if (c.PageButtonOn & event) (this->*c.PageButton)->setEnabled(true);
    }
  }
}

void MainWindow::BuildPictureArea() {
  // The picture view and the Front label are children of the scroll area's content widget, so they
  // scroll together.
  pictureArea = new ScrollArea(this);
  pictureArea->setObjectName("pictureArea");
  pictureArea->setFrameShape(QFrame::StyledPanel);
  pictureView = new PictureView(pictureArea->Content());
  pictureView->setObjectName("pictureView");
  frontLabel = new QLabel("Front", pictureArea->Content());
  frontLabel->setObjectName("frontLabel");
  QFont f = frontLabel->font();
  f.setPixelSize(32);
  frontLabel->setFont(f);
  frontLabel->setStyleSheet("QLabel { color: red; background: palette(window); }");
  frontLabel->adjustSize();
  // The Front label is placed 32 px down, the same as its 32 px font size, and stays hidden until
  // shown elsewhere.
  frontLabel->move(0, 32);
  frontLabel->hide();

  progressBar = new QProgressBar(this);
  progressBar->setObjectName("progressBar");
  progressBar->setOrientation(Qt::Vertical);
  // The range is 0 to 100; ChangeLayerView reads value() as the base of its own progress.
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  progressBar->setFixedWidth(14);

  // Eleven panels, indexed 0 to 10. Panel 10, 200 px wide, carries the guidance text that
  // ShowStatusText rewrites. Panel 4's "DPI:" is not in the language texts, so it never changes.
  statusPanels = new StatusPanels({120, 90, 75, 120, 40, 55, 50, 55, 55, 45, 200}, this);
  statusPanels->setObjectName("statusPanels");
  setStatusBar(statusPanels);
  statusPanels->SetPanelText(0, EnglishTexts().MakerText);
  statusPanels->SetPanelText(4, "DPI:");
  statusPanels->SetPanelText(10, DefinitionStatusText());

  frameTimer = new QTimer(this);
  frameTimer->setObjectName("frameTimer");
  // A single-shot 50 ms precise timer: it fires once per start and must be started again for each
  // frame.
  frameTimer->setSingleShot(true);
  frameTimer->setTimerType(Qt::PreciseTimer);
  frameTimer->setInterval(50);
}

void MainWindow::BuildRightPanel() {
  rightPanel = new QGroupBox(this);
  rightPanel->setObjectName("rightPanel");
  rightPanel->setFixedWidth(kRightPanelWidth);
  auto* box = new QVBoxLayout(rightPanel);
  box->setContentsMargins(2, 2, 2, 2);
  pageTabs = new QTabWidget(rightPanel);
  pageTabs->setObjectName("pageTabs");
  box->addWidget(pageTabs);
  setLayerPage = new QWidget;
  setLayerPage->setObjectName("setLayerPage");
  drawLinePage = new QWidget;
  drawLinePage->setObjectName("drawLinePage");
  pageTabs->addTab(setLayerPage, QString());
  pageTabs->addTab(drawLinePage, QString());
  for (QWidget* page : {setLayerPage, drawLinePage}) {
    QTabWidget* tabs = pageTabs;
    // The tab text is found through indexOf on every call, so captions still reach the right tab
    // if tabs move.
    RegisterSwappable(
        page, [tabs, page] { return tabs->tabText(tabs->indexOf(page)); },
        [tabs, page](const QString& t) { tabs->setTabText(tabs->indexOf(page), t); });
  }
  BuildSetLayerPage();
  BuildDrawLinePage();
}

void MainWindow::BuildSetLayerPage() {
  auto* page = new QVBoxLayout(setLayerPage);
  page->setContentsMargins(4, 4, 4, 4);
  logoPicture = new PictureView(setLayerPage);
  logoPicture->setObjectName("logoPicture");
  // AlignClient is false and the size is fixed at 222 by 53, so the logo keeps its own size.
  logoPicture->AlignClient = false;
  logoPicture->setFixedSize(222, 53);
  logoPicture->SetPicture(QImage(":/lentora/logo.png"));
  logoPicture->setCursor(Qt::PointingHandCursor);
  page->addWidget(logoPicture, 0, Qt::AlignHCenter);

  layerViewChoice =
      new RadioChoice(QString(), {EnglishTexts().ViewAll, EnglishTexts().ViewOne}, 2, setLayerPage);
  layerViewChoice->setObjectName("layerViewChoice");
  RegisterSwappable(
      layerViewChoice, [this] { return layerViewChoice->title(); },
      [this](const QString& t) { layerViewChoice->setTitle(t); });
  // Item 0 shows all layers; ChangeLayerView and SelectLayerRow treat any other index as one layer
  // shown alone.
  layerViewChoice->SetItemIndex(0);
  page->addWidget(layerViewChoice);

  layerTable = new LayerGrid(3, setLayerPage);
  layerTable->setObjectName("layerTable");
  layerTable->SetCells(0, 0, EnglishTexts().LayerHeader);
  layerTable->SetCells(1, 0, EnglishTexts().GroupHeader);
  layerTable->SetCells(2, 0, EnglishTexts().OffsetHeader);
  layerTable->horizontalHeader()->resizeSection(0, 70);
  layerTable->horizontalHeader()->resizeSection(1, 60);
  // Only the header row exists before an import. Row r stands for layer LayerCount - r, so row 1
  // is layer LayerCount - 1, and the layer handlers ignore row 0.
  layerTable->SetRowCount(1);
  page->addWidget(layerTable, 1);

  settingsTabs = new QTabWidget(setLayerPage);
  settingsTabs->setObjectName("settingsTabs");
  depthSettingsPage = new QWidget;
  depthSettingsPage->setObjectName("depthSettingsPage");
  outputSettingsPage = new QWidget;
  outputSettingsPage->setObjectName("outputSettingsPage");
  settingsTabs->addTab(depthSettingsPage, QString());
  settingsTabs->addTab(outputSettingsPage, QString());
  for (QWidget* p : {depthSettingsPage, outputSettingsPage}) {
    QTabWidget* tabs = settingsTabs;
    RegisterSwappable(
        p, [tabs, p] { return tabs->tabText(tabs->indexOf(p)); },
        [tabs, p](const QString& t) { tabs->setTabText(tabs->indexOf(p), t); });
  }
  page->addWidget(settingsTabs);
  BuildParameterPages();
}

void MainWindow::BuildParameterPages() {
  // The label parameter is a reference to the member pointer, so the new label is stored straight
  // into that member; the caption lambdas hold the label pointer itself.
  auto label = [this](QLabel*& l, const char* name, QWidget* parent) {
    l = new QLabel(parent);
    l->setObjectName(name);
    QLabel* ll = l;
    RegisterSwappable(
        l, [ll] { return ll->text(); }, [ll](const QString& t) { ll->setText(t); });
  };
  auto edit = [this](QLineEdit*& e, const char* name, QWidget* parent, const QString& text, int max,
                     const QString& hint) {
    e = new QLineEdit(parent);
    // The starting text is written before the validator is attached, and each one fits its limit:
    // "42.4775" has 7 characters against 8.
    SetFieldText(e, text);
    e->setObjectName(name);
    e->setValidator(new TypingLimit(max, e));
    e->setToolTip(hint);
    e->setFixedWidth(90);
  };
  auto* g3 = new QGridLayout(depthSettingsPage);
  label(lpiLabel, "lpiLabel", depthSettingsPage);
  edit(lpiField, "lpiField", depthSettingsPage, "42.4775", 8, "lenticular total in 1 inch");
  label(anglesLabel, "anglesLabel", depthSettingsPage);
  edit(anglesField, "anglesField", depthSettingsPage, "7", 3, "angle total");
  label(focusLayerLabel, "focusLayerLabel", depthSettingsPage);
  edit(focusLayerField, "focusLayerField", depthSettingsPage, "1", 3, "focus layer index");
  label(depthLabel, "depthLabel", depthSettingsPage);
  edit(depthField, "depthField", depthSettingsPage, "1.0", 7, "3D depth");
  const std::pair<QLabel*, QLineEdit*> rows3[] = {{lpiLabel, lpiField},
                                                  {anglesLabel, anglesField},
                                                  {focusLayerLabel, focusLayerField},
                                                  {depthLabel, depthField}};
  for (int r = 0; r < 4; ++r) {
    g3->addWidget(rows3[r].first, r, 0);
    g3->addWidget(rows3[r].second, r, 1);
  }
  // Column 2 takes the spare width, so each label and field pair stays packed on the left.
  g3->setColumnStretch(2, 1);

  auto* g4 = new QGridLayout(outputSettingsPage);
  label(outputDpiLabel, "outputDpiLabel", outputSettingsPage);
  outputDpiBox = new QComboBox(outputSettingsPage);
  outputDpiBox->setObjectName("outputDpiBox");
  outputDpiBox->setEditable(true);
  // The box is editable, so a DPI not in the list can be typed; index 0, "(Auto)", is chosen at
  // start.
  outputDpiBox->addItems({"(Auto)", "360", "720", "1200", "1440", "2400", "2880"});
  outputDpiBox->setCurrentIndex(0);
  outputDpiBox->setToolTip("DPI of printer");
  outputDpiBox->setFixedWidth(90);
  label(outputWidthLabel, "outputWidthLabel", outputSettingsPage);
  edit(outputWidthField, "outputWidthField", outputSettingsPage, "21", 8, "output width");
  label(widthUnitLabel, "widthUnitLabel", outputSettingsPage);
  label(outputHeightLabel, "outputHeightLabel", outputSettingsPage);
  edit(outputHeightField, "outputHeightField", outputSettingsPage, "5", 8, "output height");
  label(heightUnitLabel, "heightUnitLabel", outputSettingsPage);
  label(verticalScaleLabel, "verticalScaleLabel", outputSettingsPage);
  edit(verticalScaleField, "verticalScaleField", outputSettingsPage, "1", 2, "Vertical compress");
  g4->addWidget(outputDpiLabel, 0, 0);
  g4->addWidget(outputDpiBox, 0, 1);
  g4->addWidget(outputWidthLabel, 1, 0);
  g4->addWidget(outputWidthField, 1, 1);
  g4->addWidget(widthUnitLabel, 1, 2);
  g4->addWidget(outputHeightLabel, 2, 0);
  g4->addWidget(outputHeightField, 2, 1);
  g4->addWidget(heightUnitLabel, 2, 2);
  g4->addWidget(verticalScaleLabel, 3, 0);
  g4->addWidget(verticalScaleField, 3, 1);
  // Column 3 stretches, keeping the unit labels in column 2 right beside their fields.
  g4->setColumnStretch(3, 1);
  // Never shown: the output colour option and the vertical DPI.
  label(colourLabel, "colourLabel", outputSettingsPage);
  colourLabel->hide();
  colourModeBox = new QComboBox(outputSettingsPage);
  colourModeBox->setObjectName("colourModeBox");
  colourModeBox->addItems({"1bit x 4", "Gray X 4 ", "Color", "4bit"});
  // Index 2 is "Color".
  colourModeBox->setCurrentIndex(2);
  colourModeBox->setToolTip("color mode");
  // NoFocus keeps the hidden box out of the tab order.
  colourModeBox->setFocusPolicy(Qt::NoFocus);
  colourModeBox->hide();
  label(verticalDpiLabel, "verticalDpiLabel", outputSettingsPage);
  verticalDpiLabel->hide();
  verticalDpiBox = new QComboBox(outputSettingsPage);
  verticalDpiBox->setObjectName("verticalDpiBox");
  verticalDpiBox->setEditable(true);
  verticalDpiBox->addItems({"300", "600", "800", "1200", "1600", "2400"});
  // Index 1 is "600".
  verticalDpiBox->setCurrentIndex(1);
  verticalDpiBox->setToolTip("vertical DPI");
  verticalDpiBox->hide();
}

void MainWindow::BuildDrawLinePage() {
  auto* page = new QVBoxLayout(drawLinePage);
  page->setContentsMargins(4, 4, 4, 4);
  levelPanel = new QFrame(drawLinePage);
  levelPanel->setObjectName("levelPanel");
  levelPanel->setFixedSize(280, 440);
  page->addWidget(levelPanel);

  QStringList levels;
  for (int i = 1; i <= kDepthLevels; ++i) levels << QString::number(i);
  // The list ends with one empty item after the kDepthLevels numbered levels.
  levels << QString();
  orderChoice = new RadioChoice("Order", levels, 1, levelPanel);
  orderChoice->setObjectName("orderChoice");
  // The height 44 + 22 * 16 = 396 px gives 16 rows of 22 px below a 44 px top.
  orderChoice->setGeometry(4, 0, 64, 44 + 22 * 16);
  orderChoice->SetFixedPitch(33, 22);
  orderChoice->SetItemIndex(0);
  orderMarker = new QFrame(levelPanel);
  orderMarker->setObjectName("orderMarker");
  // A 4 px strip at y 44, the top of the first order row, painted in the highlight colour.
  orderMarker->setGeometry(70, 44, 64, 4);
  orderMarker->setAutoFillBackground(true);
  QPalette marker = orderMarker->palette();
  marker.setColor(QPalette::Window, palette().color(QPalette::Highlight));
  orderMarker->setPalette(marker);

  viewHeader = new QLabel(levelPanel);
  viewHeader->setObjectName("viewHeader");
  viewHeader->setText("View");
  viewHeader->setGeometry(140, 8, 50, 20);
  viewHeader->setFrameShape(QFrame::Panel);
  viewHeader->setAlignment(Qt::AlignCenter);
  levelViewPanel = new QFrame(levelPanel);
  levelViewPanel->setObjectName("levelViewPanel");
  // One 22 px row per depth level plus 4 px; each check box sits at y 3 + 22 * i and starts
  // checked.
  levelViewPanel->setGeometry(140, 30, 50, 22 * kDepthLevels + 4);
  for (int i = 0; i < kDepthLevels; ++i) {
    levelViewBoxes[i] = new QCheckBox(levelViewPanel);
    levelViewBoxes[i]->setObjectName(QString("levelViewBox%1").arg(i + 1));
    levelViewBoxes[i]->setChecked(true);
    levelViewBoxes[i]->setGeometry(16, 3 + 22 * i, 22, 22);
  }
  backLabel = new QLabel(levelPanel);
  backLabel->setObjectName("backLabel");
  // The label sits 2 px below orderChoice, whose bottom is at 44 + 352 = 396.
  backLabel->setGeometry(4, 44 + 22 * 16 + 2, 64, 20);
  backLabel->setAlignment(Qt::AlignCenter);
  RegisterSwappable(
      backLabel, [this] { return backLabel->text(); },
      [this](const QString& t) { backLabel->setText(t); });

  baseLevelBox = new QGroupBox("Layer0", levelPanel);
  baseLevelBox->setObjectName("baseLevelBox");
  baseLevelBox->setGeometry(200, 8, 72, 22 * kDepthLevels + 30);
  baseLevelBox->setToolTip("basic layer select");
  baseLevelSlider = new QSlider(Qt::Vertical, baseLevelBox);
  baseLevelSlider->setObjectName("baseLevelSlider");
  // Range 0 to 15 starting at 7; inverted appearance puts 0 at the top.
  baseLevelSlider->setRange(0, 15);
  baseLevelSlider->setValue(7);
  baseLevelSlider->setInvertedAppearance(true);
  baseLevelSlider->setTickPosition(QSlider::TicksRight);
  baseLevelSlider->setToolTip("basic layer select");
  baseLevelSlider->setGeometry(16, 22, 40, 22 * kDepthLevels);

  auto* bottom = new QGridLayout;
  layerDepthLabel = new QLabel(drawLinePage);
  layerDepthLabel->setObjectName("layerDepthLabel");
  RegisterSwappable(
      layerDepthLabel, [this] { return layerDepthLabel->text(); },
      [this](const QString& t) { layerDepthLabel->setText(t); });
  layerDepthField = new QLineEdit("1.0", drawLinePage);
  layerDepthField->setObjectName("layerDepthField");
  layerDepthField->setFixedWidth(70);
  smoothLabel = new QLabel(drawLinePage);
  smoothLabel->setObjectName("smoothLabel");
  RegisterSwappable(
      smoothLabel, [this] { return smoothLabel->text(); },
      [this](const QString& t) { smoothLabel->setText(t); });
  smoothSlider = new QSlider(Qt::Horizontal, drawLinePage);
  smoothSlider->setObjectName("smoothSlider");
  // Smoothing runs 1 to 9 and starts at 5.
  smoothSlider->setRange(1, 9);
  smoothSlider->setValue(5);
  smoothSlider->setTickPosition(QSlider::TicksBelow);
  std::vector<QPushButton*> buttons;
  for (const Command& c : Commands())
    if (c.PageButton) buttons.push_back(AddPageButton(drawLinePage, c));
  bottom->addWidget(layerDepthLabel, 0, 0);
  bottom->addWidget(layerDepthField, 0, 1);
  bottom->addWidget(smoothLabel, 1, 0);
  bottom->addWidget(smoothSlider, 1, 1, 1, 2);
  // The tab's command buttons stand in one row, in table order.
  for (int column = 0; column < static_cast<int>(buttons.size()); ++column)
    bottom->addWidget(buttons[column], 2, column);
  page->addLayout(bottom);
  page->addStretch(1);
}

void MainWindow::BuildHiddenControls() {
  // A hidden box that parents the hidden value labels and the speed slider.
  InfoBox = new QGroupBox("Info", this);
  InfoBox->setObjectName("InfoBox");
  InfoBox->hide();
  auto hidden = [this](QLabel*& l, const char* name, const QString& text) {
    l = new QLabel(text, InfoBox);
    l->setObjectName(name);
  };
  // The colour mode label starts as "RGB"; the other value labels start empty.
  hidden(colourModeInfo, "colourModeInfo", "RGB");
  hidden(layerCountInfo, "layerCountInfo", "");
  hidden(dpiInfo, "dpiInfo", "");
  hidden(widthCmInfo, "widthCmInfo", "");
  hidden(heightCmInfo, "heightCmInfo", "");
  // The preview speed; never shown.
  previewSpeedSlider = new QSlider(Qt::Horizontal, InfoBox);
  previewSpeedSlider->setObjectName("previewSpeedSlider");
  previewSpeedSlider->setRange(1, 11);
  // Range 1 to 11, starting at 6.
  previewSpeedSlider->setValue(6);
}

void MainWindow::SetDefinitionStates() {
  // kEventStart is applied first; the six controls below are then disabled whatever its masks say.
  ApplyWindowEvent(kEventStart);
  for (QWidget* w : std::initializer_list<QWidget*>{rightPanel, settingsTabs, layerTable,
                                                    pictureView, anglesField, outputHeightField})
    w->setEnabled(false);
  pathToolBar->hide();
  pageTabs->setCurrentIndex(0);
  // shownPage_ records the page made current here, which is setLayerPage at index 0.
  shownPage_ = setLayerPage;
}

std::string MainWindow::SettingsFilePath() const {
  // The settings file sits directly in the program folder, joined with "/".
  return ProgramFolder() + "/" + kSettingsFileName;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // While Export tiff works the window is disabled, and a disabled window cannot be closed: the
  // work folder it would empty holds the views the interlacer is reading.
  if (!isEnabled()) {
    e->ignore();
    return;
  }
  // closed_ makes ShutDown run only once, even if another close event arrives later.
  if (!closed_) {
    closed_ = true;
    RunHandler([this] { ShutDown(); });
    // The help windows and about boxes belong to this window and end with it.
    for (const QPointer<QWidget>& w : OwnedWindows)
      if (w) w->close();
  }
  e->accept();
}

}  // namespace lentora
