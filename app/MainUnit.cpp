// The main window: its form (controls, placement, texts, bindings), creation, the Esc key,
// the status display and destruction.
#include "MainUnit.h"
#include "ScreenReaderNames.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QStyle>
#include <algorithm>
#include <initializer_list>

#include "kelvora/Version.h"
#include "platform/DecimalSeparator.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Animate.h"
#include "qtplatform/Application.h"
#include "qtplatform/ColumnSplitter.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Fonts.h"
#include "qtplatform/GroupBox.h"
#include "qtplatform/Hint.h"
#include "qtplatform/Label.h"
#include "qtplatform/Panel.h"
#include "qtplatform/Resources.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StatusBar.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

// The resources live in a static library: register them before the first lookup.
static void InitKelvoraResources() {
  Q_INIT_RESOURCE(resources);
}

namespace kelvora {

TfrmMain* frmMain = nullptr;

namespace {

// The client area at start and at the minimum; the window manager adds the frame.
constexpr QSize kClientSize(662, 443);
const QColor kMoneyGreen(192, 220, 192);

const TGridOptions kLineOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;

// The columns' handles: the left one keeps both of its columns 100 pixels wide at least, the
// right one 147 (the width of the weights' column).
constexpr int kLeftHandleLimit = 100;
constexpr int kRightHandleLimit = 147;

// Places a control at its designed position and size in its parent. Controls that follow
// their parent's size are laid out afterwards; these keep their pixels until then.
template <class T>
T* Place(T* control, const char* name, QRect geometry) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(geometry);
  return control;
}

// A column of controls filling `container` inside `inset`, touching one another as the
// form's controls do.
QVBoxLayout* Stack(QWidget* container, QMargins inset, std::initializer_list<QWidget*> controls) {
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(inset);
  layout->setSpacing(0);
  for (QWidget* control : controls) layout->addWidget(control);
  return layout;
}

void Describe(QWidget* control, const QString& accessibleName, const QString& hint,
              bool tooltip = false) {
  if (!accessibleName.isEmpty()) control->setAccessibleName(accessibleName);
  if (!hint.isEmpty()) {
    SetHint(control, hint);
    control->setAccessibleDescription(hint);
  }
  SetShowHint(control, tooltip);
}

void SetUpList(TValueListEditor* list, const QString& valueTitle, TGridOptions options) {
  list->SetTitleCaptions(QStringLiteral("Бумага"), valueTitle);
  list->SetDefaultRowHeight(15);
  list->SetColWidth(0, 49);
  list->SetColWidth(1, 94);
  list->SetOptions(options);
}

QColor WindowColor() {
  return QGuiApplication::palette().color(QPalette::Base);
}
QColor InfoColor() {
  return QGuiApplication::palette().color(QPalette::ToolTipBase);
}

}  // namespace

TfrmMain::TfrmMain(TMainServices services, QWidget* parent)
    : TForm(parent), FRun(std::make_unique<RunController>(std::move(services.calculatorFactory))) {
  SetReporter(services.reporter);
  InitKelvoraResources();
  CreateControls();
  NameForScreenReaders(*this);
  DoCreate();
}

TfrmMain::~TfrmMain() {
  // Nothing of a window being destroyed is saved any more.
  TApplication::SetExceptionRescue({});
  hide();
  DoDestroy();
  // From here on no notification of a calculation may reach the window: the worker, no longer
  // served, ends within one stop check, and the run controller, destroyed before the
  // controls, waits for it.
  Synchronizer::StopServing();
}

void TfrmMain::CreateControls() {
  CreateDesign();
  LayOut();
}

void TfrmMain::CreateDesign() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Kelvora"));
  setWindowIcon(LoadIconResource(QStringLiteral("MAINICON")));
  setFont(SansFont(11));
  setMinimumSize(kClientSize);
  resize(kClientSize);

  pnMain = Place(new TPanel(this), "pnMain", QRect(QPoint(0, 0), kClientSize));
  splColumns = Place(new ColumnSplitter(pnMain), "splColumns", {0, 0, 662, 353});
  splColumns->setHandleWidth(2);
  CreateParamsPanel();
  CreateTables();

  sbStatus = Place(new TStatusBar(this), "sbStatus", {0, 423, 662, 20});
  Describe(sbStatus, QString(), QStringLiteral("Статус"));
  sbStatus->SetAutoHint(true);
  sbStatus->Panels(2)->SetText(
      QStringLiteral("Kelvora %1 — портфель минимального риска").arg(QLatin1String(kVersion)));

  CreateResultColumn();
  CreateImportButton();
  CreateAnalysisButton();
  CreateLimitsButton();
  SetTabOrder();
  BindEvents();
  CentreOnDesktop();
}

void TfrmMain::CreateParamsPanel() {
  pnParams = Place(new TPanel(pnMain), "pnParams", {0, 353, 662, 70});
  pnParams->SetBevel(TBevel::bvLowered);
  pnParams->SetColor(WindowColor());

  btnGo = Place(new TSpeedButton(pnParams), "btnGo", {60, 15, 40, 40});
  btnGo->SetFlat(true);
  Describe(btnGo, QStringLiteral("Начать/прервать вычисления"),
           QStringLiteral("Начать/прервать вычисления (F9, Ctrl+Enter)"), true);

  btnClear = Place(new TSpeedButton(pnParams), "btnClear", {10, 15, 40, 40});
  btnClear->SetFlat(true);
  btnClear->SetGlyph(LoadBitmapResource(QStringLiteral("glyphClear")), 2);
  Describe(btnClear, QStringLiteral("Очистить таблицы"),
           QStringLiteral("Очистить таблицы (Ctrl+Shift+Delete)"), true);

  Label1 = Place(new TLabel(QStringLiteral("Число ценных бумаг:"), pnParams), "Label1",
                 {243, 16, 108, 13});
  lbER = Place(new TLabel(QStringLiteral("Доходность:"), pnParams), "lbER", {113, 16, 64, 13});

  btnDepend = Place(new TSpeedButton(pnParams), "btnDepend", {365, 34, 20, 22});
  btnDepend->SetFlat(true);
  // Stays down until clicked again: a toggle of its own, in no exclusive group.
  btnDepend->setCheckable(true);
  btnDepend->setChecked(true);
  btnDepend->SetGlyph(LoadBitmapResource(QStringLiteral("glyphDepend")), 1);
  Describe(btnDepend, QStringLiteral("Изменить режим автоустановки"),
           QStringLiteral("Изменить режим автоустановки (Ctrl+M)"), true);

  sePn = Place(new TCSpinEdit(pnParams), "sePn", {240, 34, 120, 22});
  sePn->setCursor(Qt::SizeVerCursor);
  sePn->SetEditorEnabled(false);
  sePn->SetMinValue(2);
  sePn->SetMaxValue(100);
  sePn->SetValue(3);
  Describe(sePn, QStringLiteral("Число ценных бумаг"),
           QStringLiteral("Число ценных бумаг в портфеле"));
  Label1->setBuddy(sePn);

  pnAnimate = Place(new TPanel(pnParams), "pnAnimate", {616, 1, 45, 68});
  pnAnimate->SetColor(WindowColor());
  animCalc = Place(new TAnimate(pnAnimate), "animCalc", {0, 0, 45, 68});
  animCalc->SetClip(QStringLiteral("aviFindFile"));
  Describe(animCalc, QStringLiteral("Состояние вычислений"), QStringLiteral("Остановлен"), true);

  btnOpen = Place(new TSpeedButton(pnParams), "btnOpen", {392, 20, 30, 30});
  btnOpen->SetFlat(true);
  btnOpen->SetIconGlyph(QIcon::fromTheme(QStringLiteral("document-open"),
                                         style()->standardIcon(QStyle::SP_DialogOpenButton)),
                        {22, 22});
  Describe(btnOpen, QStringLiteral("Открыть задачу…"),
           QStringLiteral("Открыть задачу… (Ctrl+O; последнюю — Ctrl+Shift+O)"), true);
  btnSave = Place(new TSpeedButton(pnParams), "btnSave", {424, 20, 30, 30});
  btnSave->SetFlat(true);
  btnSave->SetIconGlyph(QIcon::fromTheme(QStringLiteral("document-save"),
                                         style()->standardIcon(QStyle::SP_DialogSaveButton)),
                        {22, 22});
  Describe(btnSave, QStringLiteral("Сохранить задачу…"),
           QStringLiteral("Сохранить задачу… (Ctrl+S)"), true);

  edEE = Place(new TEdit(pnParams), "edEE", {110, 35, 121, 19});
  Describe(edEE, QStringLiteral("Доходность"), QString());
  lbER->setBuddy(edEE);
}

void TfrmMain::CreateTables() {
  gbCovTable = Place(new TGroupBox(QStringLiteral(" Ковариационная матрица "), splColumns),
                     "gbCovTable", {149, 0, 364, 353});
  sgCovTable = Place(new TStringGrid(gbCovTable), "sgCovTable", {1, 14, 362, 338});
  sgCovTable->SetColCount(4);
  sgCovTable->SetRowCount(4);
  sgCovTable->SetFixedCols(1);
  sgCovTable->SetFixedRows(1);
  sgCovTable->SetDefaultColWidth(50);
  sgCovTable->SetDefaultRowHeight(20);
  // Sizable columns, which the long values of a large problem need; they start 50 pixels wide,
  // and so do the columns that a larger N adds.
  sgCovTable->SetOptions(kLineOptions | goRangeSelect | goColSizing | goEditing | goTabs);
  Describe(sgCovTable, QStringLiteral("Ковариационная матрица"),
           QStringLiteral("Ковариация между ценными бумагами"));

  gbParamsTable = Place(new TGroupBox(QStringLiteral(" Эффективность бумаг "), splColumns),
                        "gbParamsTable", {0, 0, 147, 353});
  veEffect = Place(new TValueListEditor(gbParamsTable), "veEffect", {1, 14, 145, 338});
  SetUpList(veEffect, QStringLiteral("Эффективность"),
            kLineOptions | goDrawFocusSelected | goColSizing | goEditing | goTabs |
                goAlwaysShowEditor | goThumbTracking);
  Describe(veEffect, QStringLiteral("Эффективность бумаг"),
           QStringLiteral("Эффективность отдельных ценных бумаг"));
}

void TfrmMain::CreateResultColumn() {
  gbResultTable = Place(new TGroupBox(QStringLiteral(" Веса ценных бумаг "), splColumns),
                        "gbResultTable", {515, 0, 147, 353});
  pnWeTable = Place(new TPanel(gbResultTable), "pnWeTable", {1, 14, 145, 282});
  veWeigth = Place(new TValueListEditor(pnWeTable), "veWeigth", {0, 0, 145, 282});
  SetUpList(veWeigth, QStringLiteral("Удельный вес"),
            kLineOptions | goColSizing | goAlwaysShowEditor | goThumbTracking);
  veWeigth->SetTabStop(false);
  QPalette infoPalette = veWeigth->palette();
  infoPalette.setColor(QPalette::Base, InfoColor());
  veWeigth->setPalette(infoPalette);
  Describe(veWeigth, QStringLiteral("Веса ценных бумаг"),
           QStringLiteral("Вычисленные удельные веса ценных бумаг (F6; копировать результат — "
                          "Ctrl+Shift+C)"));

  gbMinRisk = Place(new TGroupBox(QStringLiteral(" Минимальный риск "), gbResultTable), "gbMinRisk",
                    {1, 296, 145, 56});
  gbMinRisk->SetColor(InfoColor());
  stMinRisk =
      Place(new TStaticText(QStringLiteral("0"), gbMinRisk), "stMinRisk", {10, 23, 120, 19});
  stMinRisk->SetColor(kMoneyGreen);
  stMinRisk->setFont(SansFont(13, true));
  // No name of its own: a screen reader reads the value itself, inside its titled box.
  Describe(stMinRisk, QString(), QStringLiteral("Вычисленный минимальный риск"), true);
}

// What follows the window's size. Top to bottom: the three columns over the parameters panel
// (70 pixels), over the status bar (20), spanning the whole window. Left to right: the
// returns' and the weights' columns keep their width and the covariances' column takes the
// rest; the handles between them are 2 pixels wide. The weights' column holds the minimum
// risk's box (56 pixels) at its foot; the animation keeps the parameters panel's right end
// (45 pixels). Controls that keep their place whatever the size are placed, not laid out.
void TfrmMain::LayOut() {
  Stack(this, {}, {pnMain, sbStatus});
  sbStatus->setFixedHeight(20);
  Stack(pnMain, pnMain->ClientInset(), {splColumns, pnParams});
  pnParams->setFixedHeight(70);
  auto* params = new QHBoxLayout(pnParams);
  params->setContentsMargins(pnParams->ClientInset());
  params->addStretch();
  params->addWidget(pnAnimate);
  pnAnimate->setFixedWidth(45);
  Stack(pnAnimate, pnAnimate->ClientInset(), {animCalc});

  LayOutColumns();
  Stack(gbParamsTable, TGroupBox::ClientInset(), {veEffect});
  Stack(gbCovTable, TGroupBox::ClientInset(), {sgCovTable});
  Stack(gbResultTable, TGroupBox::ClientInset(), {pnWeTable, gbMinRisk});
  gbMinRisk->setFixedHeight(56);
  Stack(pnWeTable, pnWeTable->ClientInset(), {veWeigth});
}

// Each handle stops where either column beside it would become narrower than its limit. The
// columns' own minimums are the smaller limits of the handles beside them, so that only the
// handles stop a drag.
void TfrmMain::LayOutColumns() {
  gbParamsTable->setMinimumWidth(kLeftHandleLimit);
  gbCovTable->setMinimumWidth(std::min(kLeftHandleLimit, kRightHandleLimit));
  gbResultTable->setMinimumWidth(kRightHandleLimit);
  for (QWidget* column : {gbParamsTable, gbCovTable, gbResultTable}) splColumns->addWidget(column);
  splColumns->setStretchFactor(1, 1);
  splColumns->setSizes({147, 364, 147});
  splResizeLC = splColumns->Handle(1);
  splResizeLC->setObjectName(QStringLiteral("splResizeLC"));
  splResizeLC->SetMinSize(kLeftHandleLimit);
  splResizeCR = splColumns->Handle(2);
  splResizeCR->setObjectName(QStringLiteral("splResizeCR"));
  splResizeCR->SetMinSize(kRightHandleLimit);
}

// Tab goes round sePn, edEE, sgCovTable, veEffect, then the buttons (OrderKeyboardFocus).
void TfrmMain::SetTabOrder() {
  QWidget::setTabOrder(sePn, edEE);
  QWidget::setTabOrder(edEE, sgCovTable);
  QWidget::setTabOrder(sgCovTable, veEffect);
  sePn->setFocus();
}

void TfrmMain::BindEvents() {
  connect(this, &TForm::created, this, &TfrmMain::FormCreate);
  connect(this, &TForm::destroying, this, &TfrmMain::FormDestroy);

  connect(sePn, &QSpinBox::valueChanged, this, &TfrmMain::sePnChange);
  sePn->SetCharFilter([this](QChar key) { return sePnKeyPress(key); });
  // btnGo and btnClear share one handler, which tells them apart by the button clicked.
  auto* runButtons = new QButtonGroup(this);
  runButtons->setExclusive(false);
  runButtons->addButton(btnGo);
  runButtons->addButton(btnClear);
  connect(runButtons, &QButtonGroup::buttonClicked, this, &TfrmMain::btnClick);
  edEE->SetCharFilter([this](QChar key) { return edEEKeyPress(key); });
  sgCovTable->SetEditMasks([this](int col, int row) { return sgCovTableGetEditMask(col, row); });
  connect(sgCovTable, &TStringGrid::editTextSet, this, &TfrmMain::sgCovTableSetEditText);
  veEffect->SetEditMasks([this](int col, int row) { return veEffectGetEditMask(col, row); });
  BindWindowKeys();
  BindRunEvents();
  BindFileEvents();
  BindClipboardEvents();
}

void TfrmMain::FormCreate() {
  FZeroText = QStringLiteral("0") + QLatin1Char(DecimalSeparator()) + QStringLiteral("00000");
  sgCovTable->SetCells(0, 0, QStringLiteral("Бумаги"));
  sgCovTable->SetColCount(sgCovTable->RowCount());
  sePn->SetValue(sgCovTable->RowCount() - 1);

  // A missing cursor leaves the default arrow; creation goes on.
  if (const auto cursor = LoadCursorResource(QStringLiteral("curTable"))) {
    sgCovTable->setCursor(*cursor);
    veEffect->setCursor(*cursor);
  }

  for (int k = 1; k < sgCovTable->RowCount(); ++k) {
    const QString number = QString::number(k);
    sgCovTable->SetCells(0, k, number);
    sgCovTable->SetCells(k, 0, number);
    veWeigth->InsertRow(number, QString(), true);
    veEffect->InsertRow(number, QString(), true);
  }

  SetStatus(QStringLiteral("Остановлен"));
  btnGo->SetGlyph(LoadBitmapResource(QStringLiteral("bmpBtnRun")), 2);
  btnClear->click();
}

void TfrmMain::SetStatus(const QString& text) {
  sbStatus->Panels(1)->SetText(text);
  SetHint(animCalc, text);
}

void TfrmMain::FormDestroy() {
  FRun->Stop();
}

}  // namespace kelvora
