#include "app/main_window.h"

#include <QAction>
#include <QApplication>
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
  TypingLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int&) const override {
    return input.size() <= max_ ? Acceptable : Invalid;
  }

 private:
  int max_;
};

constexpr int kRightPanelWidth = 300;

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      OpenDialog2(FileDialog::Kind::Open, "", "Photoshop file|*.psd", "*.psd"),
      OpenDialog1(FileDialog::Kind::Open, "", "rimo2;rimo|*.rimo2;*.rimo|rimo2|*.rimo2|rimo|*.rimo",
                  "*.rimo2;*.rimo"),
      SaveDialog1(FileDialog::Kind::Save, "", "rimo2|*.rimo2", "*.rimo2", false),
      SaveDialog2(FileDialog::Kind::Save, "Export  Line Tiff", "Tiff (*.tif)|*.tif", "*.tif", true),
      SaveDialog3(FileDialog::Kind::Save, "Gif save", "Gif|*.gif", "*.Gif", true),
      SaveDialog5(FileDialog::Kind::Save, "Export *.psd", "Photoshop File|*.PSD", "*.psd", true) {
  setObjectName("Form1");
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
  row->addWidget(ScrollBox1, 1);
  row->addWidget(ProgressBar1);
  row->addWidget(GroupBox2);
  setCentralWidget(central);

  SetDefinitionStates();
  BindHandlers();
  // Key preview: the window's key handlers see every key before the focused control does.
  qApp->installEventFilter(this);
  FormCreate(this);
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
}

void TForm1::RegisterSwappable(QObject* control, std::function<QString()> caption,
                               std::function<void(const QString&)> setCaption) {
  const CaptionPair* p = FindCaptionPair(control->objectName());
  const QString english = p ? QString::fromUtf8(p->English) : caption();
  setCaption(english);
  SwappableTexts.push_back({control, std::move(caption), std::move(setCaption),
                            p ? QString::fromUtf8(p->Chinese) : QString()});
}

void TForm1::BuildMenus() {
  auto menu = [this](QMenu*& m, const char* name) {
    m = menuBar()->addMenu(QString());
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    QMenu* mm = m;
    RegisterSwappable(
        m, [mm] { return mm->title(); }, [mm](const QString& t) { mm->setTitle(t); });
  };
  auto item = [this](QMenu* m, QAction*& a, const char* name, const QKeySequence& key = {}) {
    a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    if (m)
      m->addAction(a);
    else
      addAction(a);  // an item that is not shown still answers its shortcut
    QAction* aa = a;
    RegisterSwappable(
        a, [aa] { return aa->text(); }, [aa](const QString& t) { aa->setText(t); });
  };

  menu(N2, "N2");
  item(N2, Openproject1, "Openproject1", QKeySequence("Ctrl+O"));
  item(N2, Saveproject1, "Saveproject1", QKeySequence("Ctrl+S"));
  N2->addSeparator();
  item(N2, N6, "N6", QKeySequence("Ctrl+I"));
  N2->addSeparator();
  item(nullptr, Importdefaultsettings1, "Importdefaultsettings1", QKeySequence("Ctrl+F12"));
  item(N2, N3, "N3", QKeySequence("Ctrl+Alt+I"));
  item(N2, N4, "N4", QKeySequence("Ctrl+Alt+S"));
  N2->addSeparator();
  item(N2, N18, "N18", QKeySequence("F9"));
  item(N2, N25, "N25", QKeySequence("F10"));
  item(N2, N26, "N26", QKeySequence("F11"));
  N2->addSeparator();
  item(N2, N7, "N7", QKeySequence("Ctrl+E"));
  item(N2, PSD1, "PSD1", QKeySequence("Ctrl+Alt+E"));
  item(N2, ExportGif1, "ExportGif1", QKeySequence("Ctrl+G"));
  item(nullptr, PSD2, "PSD2");
  N2->addSeparator();
  item(N2, N9, "N9", QKeySequence("Ctrl+Q"));

  menu(N10, "N10");
  item(N10, N23, "N23", QKeySequence("Ctrl+B"));
  item(N10, N14, "N14", QKeySequence("Ctrl+Z"));
  item(N10, N11, "N11");
  item(N10, N12, "N12");
  item(N10, N13, "N13");
  N10->addSeparator();
  item(N10, DeleteSelect1, "DeleteSelect1", QKeySequence(Qt::Key_Delete));
  item(N10, SelectAll1, "SelectAll1", QKeySequence("Ctrl+A"));
  item(N10, FreeTransform1, "FreeTransform1", QKeySequence("Ctrl+T"));
  N10->addSeparator();
  item(N10, Cut1, "Cut1", QKeySequence("Ctrl+X"));
  item(N10, Copy1, "Copy1", QKeySequence("Ctrl+C"));
  item(N10, Pastup1, "Pastup1", QKeySequence("Ctrl+V"));

  menu(N15, "N15");
  item(N15, N16, "N16", QKeySequence("F3"));
  item(N15, N17, "N17", QKeySequence("F4"));
  item(N15, Showgrouptiff1, "Showgrouptiff1");

  menu(N20, "N20");
  item(N20, N21, "N21", QKeySequence("F1"));
  item(N20, N22, "N22", QKeySequence("F12"));
  // The web link's caption is the page's address and has no Chinese text.
  WebLink1 = N20->addAction(QString::fromLatin1(WebPageAddress()));
  WebLink1->setObjectName("WebLink1");
  item(nullptr, Languages1, "Languages1", QKeySequence("Ctrl+Alt+C"));
}

void TForm1::BuildToolBars() {
  ToolBar1 = addToolBar(QString());
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setIconSize(QSize(24, 24));
  auto button = [this](QToolBar* bar, QToolButton*& b, const char* name, const QString& hint,
                       ToolPicture pic) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(ToolIcon(pic, style()));
    b->setAutoRaise(true);
    if (bar)
      bar->addWidget(b);
    else
      b->hide();
  };
  button(ToolBar1, SpeedButton12, "SpeedButton12", "Open project", ToolPicture::OpenProject);
  button(ToolBar1, SpeedButton15, "SpeedButton15", "Save project", ToolPicture::SaveProject);
  button(ToolBar1, SpeedButton1, "SpeedButton1", "Import psd", ToolPicture::ImportPsd);
  ToolBar1->addSeparator();
  button(ToolBar1, SpeedButton9, "SpeedButton9", "Preview", ToolPicture::Preview);
  button(ToolBar1, SpeedButton2, "SpeedButton2", "Stop", ToolPicture::Stop);
  button(ToolBar1, SpeedButton5, "SpeedButton5", "Red/blue glasses preview", ToolPicture::Glasses);
  button(ToolBar1, SpeedButton29, "SpeedButton29", "Export tiff", ToolPicture::ExportTiff);
  ToolBar1->addSeparator();
  button(ToolBar1, SpeedButton3, "SpeedButton3", "Zoom in", ToolPicture::ZoomIn);
  button(ToolBar1, SpeedButton4, "SpeedButton4", "Zoom out", ToolPicture::ZoomOut);
  ToolBar1->addSeparator();
  button(ToolBar1, SpeedButton13, "SpeedButton13", "Begin Line", ToolPicture::BeginLine);
  button(ToolBar1, SpeedButton10, "SpeedButton10", "Delete point", ToolPicture::DeletePoint);
  button(ToolBar1, SpeedButton6, "SpeedButton6", "delete line", ToolPicture::DeleteLine);
  button(ToolBar1, SpeedButton7, "SpeedButton7", "delete layer", ToolPicture::DeleteLevel);
  button(ToolBar1, SpeedButton8, "SpeedButton8", "delete all", ToolPicture::DeleteAll);
  button(nullptr, SpeedButton11, "SpeedButton11", "", ToolPicture::StereoPair);
  button(nullptr, SpeedButton14, "SpeedButton14", "", ToolPicture::OpenProject);
  SpeedButton14->setIcon(QIcon());
  SpeedButton14->setText(EnglishTexts().LanguageButton);

  ToolBar2 = new QToolBar(this);
  ToolBar2->setObjectName("ToolBar2");
  ToolBar2->setMovable(false);
  ToolBar2->setIconSize(QSize(24, 24));
  addToolBar(Qt::TopToolBarArea, ToolBar2);
  button(ToolBar2, ToolButton1, "ToolButton1", "Draw Line", ToolPicture::DrawLine);
  button(ToolBar2, ToolButton2, "ToolButton2", "Add Point", ToolPicture::AddPoint);
  button(ToolBar2, ToolButton3, "ToolButton3", "Delete Point", ToolPicture::RemovePoint);
  button(ToolBar2, ToolButton4, "ToolButton4", "Move Line", ToolPicture::MoveLine);
  button(ToolBar2, ToolButton5, "ToolButton5", "Move Point", ToolPicture::MovePoint);
  ToolBar2->addSeparator();
  button(ToolBar2, ToolButton7, "ToolButton7", "Move to up layer", ToolPicture::LevelUp);
  button(ToolBar2, ToolButton8, "ToolButton8", "Move to down Layer", ToolPicture::LevelDown);
  ToolBar2->addSeparator();
  button(ToolBar2, ToolButton9, "ToolButton9", "Cut", ToolPicture::Cut);
  button(ToolBar2, ToolButton12, "ToolButton12", "", ToolPicture::Copy);
  button(ToolBar2, ToolButton10, "ToolButton10", "Pastup", ToolPicture::Paste);
  // The five tools are one group of check-style buttons; Draw Line shows pressed at start.
  auto* tools = new QButtonGroup(this);
  tools->setExclusive(true);
  for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5}) {
    b->setCheckable(true);
    tools->addButton(b);
  }
  ToolButton1->setChecked(true);
}

void TForm1::BuildPictureArea() {
  ScrollBox1 = new TScrollBox(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setFrameShape(QFrame::StyledPanel);
  Image1 = new TImage(ScrollBox1->Content());
  Image1->setObjectName("Image1");
  Label24 = new QLabel("Front", ScrollBox1->Content());
  Label24->setObjectName("Label24");
  QFont f = Label24->font();
  f.setPixelSize(32);
  Label24->setFont(f);
  Label24->setStyleSheet("QLabel { color: red; background: palette(window); }");
  Label24->adjustSize();
  Label24->move(0, 32);
  Label24->hide();

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setOrientation(Qt::Vertical);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFixedWidth(14);

  StatusBar1 = new TStatusBar({120, 90, 75, 120, 40, 55, 50, 55, 55, 45, 200}, this);
  StatusBar1->setObjectName("StatusBar1");
  setStatusBar(StatusBar1);
  StatusBar1->SetPanelText(0, EnglishTexts().MakerText);
  StatusBar1->SetPanelText(4, "DPI:");
  StatusBar1->SetPanelText(10, DefinitionStatusText());

  for (auto [sender, name] : {std::pair{&BitBtn1, "BitBtn1"}, std::pair{&BitBtn2, "BitBtn2"},
                              std::pair{&BitBtn3, "BitBtn3"}}) {
    *sender = new QObject(this);
    (*sender)->setObjectName(name);
  }
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(50);
}

void TForm1::BuildRightPanel() {
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setFixedWidth(kRightPanelWidth);
  auto* box = new QVBoxLayout(GroupBox2);
  box->setContentsMargins(2, 2, 2, 2);
  PageControl1 = new QTabWidget(GroupBox2);
  PageControl1->setObjectName("PageControl1");
  box->addWidget(PageControl1);
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  PageControl1->addTab(TabSheet1, QString());
  PageControl1->addTab(TabSheet2, QString());
  for (QWidget* page : {TabSheet1, TabSheet2}) {
    QTabWidget* tabs = PageControl1;
    RegisterSwappable(
        page, [tabs, page] { return tabs->tabText(tabs->indexOf(page)); },
        [tabs, page](const QString& t) { tabs->setTabText(tabs->indexOf(page), t); });
  }
  BuildSetLayerPage();
  BuildDrawLinePage();
}

void TForm1::BuildSetLayerPage() {
  auto* page = new QVBoxLayout(TabSheet1);
  page->setContentsMargins(4, 4, 4, 4);
  Image2 = new TImage(TabSheet1);
  Image2->setObjectName("Image2");
  Image2->AlignClient = false;
  Image2->setFixedSize(222, 53);
  Image2->SetPicture(QImage(":/lentora/logo.png"));
  Image2->setCursor(Qt::PointingHandCursor);
  page->addWidget(Image2, 0, Qt::AlignHCenter);

  RadioGroup1 =
      new TRadioGroup(QString(), {EnglishTexts().ViewAll, EnglishTexts().ViewOne}, 2, TabSheet1);
  RadioGroup1->setObjectName("RadioGroup1");
  RegisterSwappable(
      RadioGroup1, [this] { return RadioGroup1->title(); },
      [this](const QString& t) { RadioGroup1->setTitle(t); });
  RadioGroup1->SetItemIndex(0);
  page->addWidget(RadioGroup1);

  StringGrid1 = new TStringGrid(3, TabSheet1);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->SetCells(0, 0, EnglishTexts().LayerHeader);
  StringGrid1->SetCells(1, 0, EnglishTexts().GroupHeader);
  StringGrid1->SetCells(2, 0, EnglishTexts().OffsetHeader);
  StringGrid1->horizontalHeader()->resizeSection(0, 70);
  StringGrid1->horizontalHeader()->resizeSection(1, 60);
  StringGrid1->SetRowCount(1);
  page->addWidget(StringGrid1, 1);

  PageControl2 = new QTabWidget(TabSheet1);
  PageControl2->setObjectName("PageControl2");
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName("TabSheet3");
  TabSheet4 = new QWidget;
  TabSheet4->setObjectName("TabSheet4");
  PageControl2->addTab(TabSheet3, QString());
  PageControl2->addTab(TabSheet4, QString());
  for (QWidget* p : {TabSheet3, TabSheet4}) {
    QTabWidget* tabs = PageControl2;
    RegisterSwappable(
        p, [tabs, p] { return tabs->tabText(tabs->indexOf(p)); },
        [tabs, p](const QString& t) { tabs->setTabText(tabs->indexOf(p), t); });
  }
  page->addWidget(PageControl2);
  BuildParameterPages();
}

void TForm1::BuildParameterPages() {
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
    SetFieldText(e, text);
    e->setObjectName(name);
    e->setValidator(new TypingLimit(max, e));
    e->setToolTip(hint);
    e->setFixedWidth(90);
  };
  auto* g3 = new QGridLayout(TabSheet3);
  label(Label7, "Label7", TabSheet3);
  edit(Edit5, "Edit5", TabSheet3, "42.4775", 8, "lenticular total in 1 inch");
  label(Label5, "Label5", TabSheet3);
  edit(Edit4, "Edit4", TabSheet3, "7", 3, "angle total");
  label(Label1, "Label1", TabSheet3);
  edit(Edit2, "Edit2", TabSheet3, "1", 3, "focus layer index");
  label(Label2, "Label2", TabSheet3);
  edit(Edit3, "Edit3", TabSheet3, "1.0", 7, "3D depth");
  const std::pair<QLabel*, QLineEdit*> rows3[] = {
      {Label7, Edit5}, {Label5, Edit4}, {Label1, Edit2}, {Label2, Edit3}};
  for (int r = 0; r < 4; ++r) {
    g3->addWidget(rows3[r].first, r, 0);
    g3->addWidget(rows3[r].second, r, 1);
  }
  g3->setColumnStretch(2, 1);

  auto* g4 = new QGridLayout(TabSheet4);
  label(Label25, "Label25", TabSheet4);
  ComboBox2 = new QComboBox(TabSheet4);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setEditable(true);
  ComboBox2->addItems({"(Auto)", "360", "720", "1200", "1440", "2400", "2880"});
  ComboBox2->setCurrentIndex(0);
  ComboBox2->setToolTip("DPI of printer");
  ComboBox2->setFixedWidth(90);
  label(Label26, "Label26", TabSheet4);
  edit(Edit9, "Edit9", TabSheet4, "21", 8, "output width");
  label(Label28, "Label28", TabSheet4);
  label(Label27, "Label27", TabSheet4);
  edit(Edit10, "Edit10", TabSheet4, "5", 8, "output height");
  label(Label29, "Label29", TabSheet4);
  label(Label31, "Label31", TabSheet4);
  edit(Edit11, "Edit11", TabSheet4, "1", 2, "Vertical compress");
  g4->addWidget(Label25, 0, 0);
  g4->addWidget(ComboBox2, 0, 1);
  g4->addWidget(Label26, 1, 0);
  g4->addWidget(Edit9, 1, 1);
  g4->addWidget(Label28, 1, 2);
  g4->addWidget(Label27, 2, 0);
  g4->addWidget(Edit10, 2, 1);
  g4->addWidget(Label29, 2, 2);
  g4->addWidget(Label31, 3, 0);
  g4->addWidget(Edit11, 3, 1);
  g4->setColumnStretch(3, 1);
  // Never shown: the output colour option and the vertical DPI.
  label(Label30, "Label30", TabSheet4);
  Label30->hide();
  ComboBox1 = new QComboBox(TabSheet4);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"1bit x 4", "Gray X 4 ", "Color", "4bit"});
  ComboBox1->setCurrentIndex(2);
  ComboBox1->setToolTip("color mode");
  ComboBox1->setFocusPolicy(Qt::NoFocus);
  ComboBox1->hide();
  label(Label23, "Label23", TabSheet4);
  Label23->hide();
  ComboBox3 = new QComboBox(TabSheet4);
  ComboBox3->setObjectName("ComboBox3");
  ComboBox3->setEditable(true);
  ComboBox3->addItems({"300", "600", "800", "1200", "1600", "2400"});
  ComboBox3->setCurrentIndex(1);
  ComboBox3->setToolTip("vertical DPI");
  ComboBox3->hide();
}

void TForm1::BuildDrawLinePage() {
  auto* page = new QVBoxLayout(TabSheet2);
  page->setContentsMargins(4, 4, 4, 4);
  Panel2 = new QFrame(TabSheet2);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedSize(280, 440);
  page->addWidget(Panel2);

  QStringList levels;
  for (int i = 1; i <= kDepthLevels; ++i) levels << QString::number(i);
  levels << QString();
  RadioGroup2 = new TRadioGroup("Order", levels, 1, Panel2);
  RadioGroup2->setObjectName("RadioGroup2");
  RadioGroup2->setGeometry(4, 0, 64, 44 + 22 * 16);
  RadioGroup2->SetFixedPitch(33, 22);
  RadioGroup2->SetItemIndex(0);
  Panel4 = new QFrame(Panel2);
  Panel4->setObjectName("Panel4");
  Panel4->setGeometry(70, 44, 64, 4);
  Panel4->setAutoFillBackground(true);
  QPalette marker = Panel4->palette();
  marker.setColor(QPalette::Window, palette().color(QPalette::Highlight));
  Panel4->setPalette(marker);

  Panel3 = new QLabel(Panel2);
  Panel3->setObjectName("Panel3");
  Panel3->setText("View");
  Panel3->setGeometry(140, 8, 50, 20);
  Panel3->setFrameShape(QFrame::Panel);
  Panel3->setAlignment(Qt::AlignCenter);
  Panel5 = new QFrame(Panel2);
  Panel5->setObjectName("Panel5");
  Panel5->setGeometry(140, 30, 50, 22 * kDepthLevels + 4);
  for (int i = 0; i < kDepthLevels; ++i) {
    CheckBoxes[i] = new QCheckBox(Panel5);
    CheckBoxes[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
    CheckBoxes[i]->setChecked(true);
    CheckBoxes[i]->setGeometry(16, 3 + 22 * i, 22, 22);
  }
  Panel6 = new QLabel(Panel2);
  Panel6->setObjectName("Panel6");
  Panel6->setGeometry(4, 44 + 22 * 16 + 2, 64, 20);
  Panel6->setAlignment(Qt::AlignCenter);
  RegisterSwappable(
      Panel6, [this] { return Panel6->text(); }, [this](const QString& t) { Panel6->setText(t); });

  GroupBox5 = new QGroupBox("Layer0", Panel2);
  GroupBox5->setObjectName("GroupBox5");
  GroupBox5->setGeometry(200, 8, 72, 22 * kDepthLevels + 30);
  GroupBox5->setToolTip("basic layer select");
  TrackBar3 = new QSlider(Qt::Vertical, GroupBox5);
  TrackBar3->setObjectName("TrackBar3");
  TrackBar3->setRange(0, 15);
  TrackBar3->setValue(7);
  TrackBar3->setInvertedAppearance(true);
  TrackBar3->setTickPosition(QSlider::TicksRight);
  TrackBar3->setToolTip("basic layer select");
  TrackBar3->setGeometry(16, 22, 40, 22 * kDepthLevels);

  auto* bottom = new QGridLayout;
  Label22 = new QLabel(TabSheet2);
  Label22->setObjectName("Label22");
  RegisterSwappable(
      Label22, [this] { return Label22->text(); },
      [this](const QString& t) { Label22->setText(t); });
  Edit1 = new QLineEdit("1.0", TabSheet2);
  Edit1->setObjectName("Edit1");
  Edit1->setFixedWidth(70);
  Label21 = new QLabel(TabSheet2);
  Label21->setObjectName("Label21");
  RegisterSwappable(
      Label21, [this] { return Label21->text(); },
      [this](const QString& t) { Label21->setText(t); });
  TrackBar2 = new QSlider(Qt::Horizontal, TabSheet2);
  TrackBar2->setObjectName("TrackBar2");
  TrackBar2->setRange(1, 9);
  TrackBar2->setValue(5);
  TrackBar2->setTickPosition(QSlider::TicksBelow);
  BitBtn5 = new QPushButton(TabSheet2);
  BitBtn5->setObjectName("BitBtn5");
  RegisterSwappable(
      BitBtn5, [this] { return BitBtn5->text(); },
      [this](const QString& t) { BitBtn5->setText(t); });
  BitBtn6 = new QPushButton(TabSheet2);
  BitBtn6->setObjectName("BitBtn6");
  RegisterSwappable(
      BitBtn6, [this] { return BitBtn6->text(); },
      [this](const QString& t) { BitBtn6->setText(t); });
  bottom->addWidget(Label22, 0, 0);
  bottom->addWidget(Edit1, 0, 1);
  bottom->addWidget(Label21, 1, 0);
  bottom->addWidget(TrackBar2, 1, 1, 1, 2);
  bottom->addWidget(BitBtn5, 2, 0);
  bottom->addWidget(BitBtn6, 2, 1);
  page->addLayout(bottom);
  page->addStretch(1);
}

void TForm1::BuildHiddenControls() {
  InfoBox = new QGroupBox("Info", this);
  InfoBox->setObjectName("InfoBox");
  InfoBox->hide();
  auto hidden = [this](QLabel*& l, const char* name, const QString& text) {
    l = new QLabel(text, InfoBox);
    l->setObjectName(name);
  };
  hidden(Label20, "Label20", "RGB");
  hidden(Label18, "Label18", "");
  hidden(Label17, "Label17", "");
  hidden(Label8, "Label8", "");
  hidden(Label12, "Label12", "");
  // The preview speed; never shown.
  TrackBar1 = new QSlider(Qt::Horizontal, InfoBox);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(1, 11);
  TrackBar1->setValue(6);
}

void TForm1::SetDefinitionStates() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           SpeedButton15, SpeedButton9,  SpeedButton2,  SpeedButton5, SpeedButton29, SpeedButton3,
           SpeedButton4,  SpeedButton13, SpeedButton10, SpeedButton6, SpeedButton7,  SpeedButton8,
           SpeedButton11, ToolButton10,  BitBtn6,       GroupBox2,    PageControl2,  StringGrid1,
           Image1,        Edit4,         Edit10})
    w->setEnabled(false);
  for (QAction* a : {Saveproject1, N3, N4, N7, PSD1, ExportGif1, PSD2}) a->setEnabled(false);
  ToolBar2->hide();
  PageControl1->setCurrentIndex(0);
  shownPage_ = TabSheet1;
}

std::string TForm1::SettingsFilePath() const {
  return ProgramFolder() + "/" + kSettingsFileName;
}

void TForm1::closeEvent(QCloseEvent* e) {
  // While Export tiff works the window is disabled, and a disabled window cannot be closed: the
  // work folder it would empty holds the views the interlacer is reading.
  if (!isEnabled()) {
    e->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    RunHandler([this] { FormClose(this); });
    // The help windows and about boxes belong to this window and end with it.
    for (const QPointer<QWidget>& w : OwnedWindows)
      if (w) w->close();
  }
  e->accept();
}

}  // namespace lentora
