// Placement of the controls, resizing, the splitters, the grid's column widths, pointers,
// tooltips, the hint line and the Tab order.

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextItem>
#include <climits>

#include "CutText.h"
#include "WindowFixture.h"
#include "qtplatform/ColumnSplitter.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Hint.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StatusBar.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A paint device that keeps the texts painted on it, as the painter hands them on: what a
// cell really shows, ellipsis included.
class DrawnTexts : public QPaintDevice {
 public:
  QStringList texts;

  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
        return 1000;
      case PdmWidthMM:
      case PdmHeightMM:
        return 264;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDevicePixelRatio:
        return 1;
      default:
        return QPaintDevice::metric(metric);
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), texts_(texts) {}
    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& /*state*/) override {}
    void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
    void drawPath(const QPainterPath& /*path*/) override {}
    void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
    void drawTextItem(const QPointF& /*p*/, const QTextItem& item) override {
      texts_ << item.text();
    }
    Type type() const override { return User; }

   private:
    QStringList& texts_;
  };
  mutable Engine engine_{texts};
};

// The text that cell (col, row) of the grid shows, drawn by its delegate.
QString ShownText(const TStringGrid* grid, int col, int row) {
  DrawnTexts device;
  {
    QPainter painter(&device);
    CellDelegate(grid)->paint(&painter, CellOption(grid, col, row), GridIndex(grid, col, row));
  }
  return device.texts.join(QString());
}

// Sends one mouse event with the left button to the title row's sections at `at`.
void SendToTitles(QHeaderView* titles, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QWidget* sections = titles->viewport();
  QMouseEvent event(type, at, sections->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(sections, &event);
}

// A point on the right border of column `col` (counted with the fixed column) in its title.
QPoint TitleBorder(const TStringGrid* grid, int col) {
  const QHeaderView* titles = GridView(grid)->horizontalHeader();
  const int section = col - 1;
  return {titles->sectionViewportPosition(section) + titles->sectionSize(section) - 1,
          titles->height() / 2};
}

// Drags the title border on the right of column `col` by `dx` pixels.
void DragTitleBorder(const TStringGrid* grid, int col, int dx) {
  QHeaderView* titles = GridView(grid)->horizontalHeader();
  const QPoint border = TitleBorder(grid, col);
  SendToTitles(titles, QEvent::MouseButtonPress, border);
  SendToTitles(titles, QEvent::MouseMove, border + QPoint(dx, 0));
  SendToTitles(titles, QEvent::MouseButtonRelease, border + QPoint(dx, 0));
}

void DoubleClickTitleBorder(const TStringGrid* grid, int col) {
  QHeaderView* titles = GridView(grid)->horizontalHeader();
  const QPoint border = TitleBorder(grid, col);
  SendToTitles(titles, QEvent::MouseButtonPress, border);
  SendToTitles(titles, QEvent::MouseButtonRelease, border);
  SendToTitles(titles, QEvent::MouseButtonDblClick, border);
  SendToTitles(titles, QEvent::MouseButtonRelease, border);
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TfrmMain> window;

  QWidget* Named(const QString& name) const { return window->findChild<QWidget*>(name); }

  // Presses the splitter, moves the pointer by `dx` and reports the column width while the
  // button is still held (the panes follow the pointer), then releases.
  static void Drag(QWidget* splitter, int dx, const std::function<void()>& whileHeld) {
    const QPointF local(1, 100);
    const QPointF global = splitter->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(splitter, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, 0), global + QPointF(dx, 0),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
    whileHeld();
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, 0), global + QPointF(dx, 0),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &release);
  }

 private slots:
  void init() {
    window = ShowMainWindow();
    QVERIFY(window);
  }
  void cleanup() { DestroyMainWindow(window); }

  void PlacementAtTheMinimumSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("pnMain") << "pnMain" << QRect(0, 0, 662, 423);
    QTest::newRow("sbStatus") << "sbStatus" << QRect(0, 423, 662, 20);
    QTest::newRow("pnParams") << "pnParams" << QRect(0, 353, 662, 70);
    QTest::newRow("gbParamsTable") << "gbParamsTable" << QRect(0, 0, 147, 353);
    QTest::newRow("splResizeLC") << "splResizeLC" << QRect(147, 0, 2, 353);
    QTest::newRow("gbCovTable") << "gbCovTable" << QRect(149, 0, 364, 353);
    QTest::newRow("splResizeCR") << "splResizeCR" << QRect(513, 0, 2, 353);
    QTest::newRow("gbResultTable") << "gbResultTable" << QRect(515, 0, 147, 353);
    QTest::newRow("sgCovTable") << "sgCovTable" << QRect(1, 14, 362, 338);
    QTest::newRow("veEffect") << "veEffect" << QRect(1, 14, 145, 338);
    QTest::newRow("pnWeTable") << "pnWeTable" << QRect(1, 14, 145, 282);
    QTest::newRow("veWeigth") << "veWeigth" << QRect(0, 0, 145, 282);
    QTest::newRow("gbMinRisk") << "gbMinRisk" << QRect(1, 296, 145, 56);
    QTest::newRow("stMinRisk") << "stMinRisk" << QRect(10, 23, 120, 19);
    QTest::newRow("pnAnimate") << "pnAnimate" << QRect(616, 1, 45, 68);
    QTest::newRow("animCalc") << "animCalc" << QRect(0, 0, 45, 68);
    QTest::newRow("btnGo") << "btnGo" << QRect(60, 15, 40, 40);
    QTest::newRow("btnClear") << "btnClear" << QRect(10, 15, 40, 40);
    QTest::newRow("btnDepend") << "btnDepend" << QRect(365, 34, 20, 22);
    QTest::newRow("sePn") << "sePn" << QRect(240, 34, 120, 22);
    QTest::newRow("edEE") << "edEE" << QRect(110, 35, 121, 19);
    QTest::newRow("Label1") << "Label1" << QRect(243, 16, 108, 13);
    QTest::newRow("lbER") << "lbER" << QRect(113, 16, 64, 13);
  }

  void PlacementAtTheMinimumSize() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    window->resize(400, 300);  // cannot go below the minimum
    QCOMPARE(window->size(), QSize(662, 443));
    QWidget* control = Named(name);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    QCOMPARE(control->geometry(), geometry);
  }

  void MaximisingWidensOnlyTheMiddleColumn() {
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    window->showMaximized();
    QTRY_VERIFY(window->width() > 662 && window->height() > 443);
    const QSize client = window->size();
    const int columnsHeight = client.height() - 20 - 70;
    QCOMPARE(Named("sbStatus")->geometry(), QRect(0, client.height() - 20, client.width(), 20));
    QCOMPARE(Named("pnParams")->geometry(), QRect(0, columnsHeight, client.width(), 70));
    QCOMPARE(Named("gbParamsTable")->geometry(), QRect(0, 0, 147, columnsHeight));
    QCOMPARE(Named("gbCovTable")->geometry(),
             QRect(149, 0, client.width() - 2 * 147 - 4, columnsHeight));
    QCOMPARE(Named("gbResultTable")->geometry(),
             QRect(client.width() - 147, 0, 147, columnsHeight));
    QCOMPARE(Named("gbMinRisk")->geometry(), QRect(1, columnsHeight - 57, 145, 56));
    QCOMPARE(Named("pnAnimate")->geometry(), QRect(client.width() - 46, 1, 45, 68));
    QCOMPARE(Named("btnGo")->geometry(), QRect(60, 15, 40, 40));
  }

  // Each splitter stops at its minimum on either side; the panes follow while dragging.
  void SplittersStopAtTheirLimits_data() {
    QTest::addColumn<QString>("splitter");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");
    QTest::newRow("left splitter outwards") << "splResizeLC" << -500 << "gbParamsTable" << 100;
    QTest::newRow("left splitter inwards") << "splResizeLC" << 500 << "gbCovTable" << 100;
    QTest::newRow("left splitter a little") << "splResizeLC" << 30 << "gbParamsTable" << 177;
    QTest::newRow("right splitter outwards") << "splResizeCR" << 500 << "gbResultTable" << 147;
    QTest::newRow("right splitter inwards") << "splResizeCR" << -500 << "gbCovTable" << 147;
    QTest::newRow("right splitter a little") << "splResizeCR" << -40 << "gbResultTable" << 187;
  }

  void SplittersStopAtTheirLimits() {
    QFETCH(QString, splitter);
    QFETCH(int, dx);
    QFETCH(QString, column);
    QFETCH(int, width);
    int widthWhileHeld = -1;
    Drag(window->findChild<ColumnSplitterHandle*>(splitter), dx,
         [&] { widthWhileHeld = Named(column)->width(); });
    QCOMPARE(widthWhileHeld, width);
    QCOMPARE(Named(column)->width(), width);
    // The five columns still fill pnMain side by side.
    const int sum = Named("gbParamsTable")->width() + Named("gbCovTable")->width() +
                    Named("gbResultTable")->width() + 4;
    QCOMPARE(sum, 662);
    QCOMPARE(Named("gbCovTable")->x(), Named("gbParamsTable")->width() + 2);
  }

  // The pointer over the free area of each table.
  void TableCursor_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("tableCursor");
    QTest::newRow("sgCovTable") << "sgCovTable" << true;
    QTest::newRow("veEffect") << "veEffect" << true;
    QTest::newRow("veWeigth") << "veWeigth" << false;
  }

  void TableCursor() {
    QFETCH(QString, table);
    QFETCH(bool, tableCursor);
    QWidget* control = Named(table);
    const QPoint free(10, control->height() - 10);
    QWidget* under = window->childAt(control->mapTo(window.get(), free));
    QVERIFY(under != nullptr && control->isAncestorOf(under));
    const QCursor cursor = under->cursor();
    if (tableCursor) {
      QCOMPARE(cursor.shape(), Qt::BitmapCursor);
      QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
      QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    } else {
      QCOMPARE(cursor.shape(), Qt::ArrowCursor);
    }
  }

  // The five original buttons and the new ones: files, import, analysis, limits.
  void TooltipsOnlyOnTheOriginalFiveAndTheNewButtons() {
    QStringList withTooltip;
    for (const QWidget* w : window->findChildren<QWidget*>())
      if (!w->toolTip().isEmpty()) withTooltip << w->objectName();
    withTooltip.sort();
    QCOMPARE(withTooltip,
             QStringList({"animCalc", "btnAnalysis", "btnClear", "btnDepend", "btnGo", "btnImport",
                          "btnLimits", "btnOpen", "btnSave", "stMinRisk"}));
    QVERIFY(window->toolTip().isEmpty());
    QCOMPARE(Named("animCalc")->toolTip(), QStringLiteral("Остановлен"));
  }

  void HintLineFollowsThePointer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");  // inside the control; (-1, -1) for its centre
    QTest::addColumn<QString>("hint");
    const QPoint centre(-1, -1);
    QTest::newRow("btnGo") << "btnGo" << centre << "Начать/прервать вычисления (F9, Ctrl+Enter)";
    QTest::newRow("btnDepend") << "btnDepend" << centre << "Изменить режим автоустановки (Ctrl+M)";
    QTest::newRow("btnImport") << "btnImport" << centre << "Импорт истории цен… (Ctrl+I)";
    QTest::newRow("btnLimits") << "btnLimits" << centre << "Ограничения на доли (Ctrl+L)";
    QTest::newRow("sePn") << "sePn" << QPoint(10, 10) << "Число ценных бумаг в портфеле";
    QTest::newRow("grid cell") << "sgCovTable" << QPoint(10, 10)
                               << "Ковариация между ценными бумагами";
    QTest::newRow("grid free area")
        << "sgCovTable" << QPoint(300, 300) << "Ковариация между ценными бумагами";
    QTest::newRow("veEffect") << "veEffect" << QPoint(10, 300)
                              << "Эффективность отдельных ценных бумаг";
    QTest::newRow("veWeigth") << "veWeigth" << QPoint(10, 200)
                              << "Вычисленные удельные веса ценных бумаг (F6; копировать "
                                 "результат — Ctrl+Shift+C)";
    QTest::newRow("stMinRisk") << "stMinRisk" << centre << "Вычисленный минимальный риск";
    QTest::newRow("animCalc") << "animCalc" << centre << "Остановлен";
    QTest::newRow("status bar") << "sbStatus" << QPoint(400, 10) << "Статус";
    QTest::newRow("label") << "Label1" << centre << "";
    QTest::newRow("edEE") << "edEE" << centre << "";
    QTest::newRow("splitter") << "splResizeLC" << QPoint(1, 100) << "";
    QTest::newRow("group caption") << "gbCovTable" << QPoint(100, 5) << "";
    QTest::newRow("params panel") << "pnParams" << QPoint(500, 30) << "";
  }

  void HintLineFollowsThePointer() {
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QString, hint);
    QWidget* control = Named(name);
    const QPoint local = at == QPoint(-1, -1) ? control->rect().center() : at;
    TStatusPanel* line = window->sbStatus->Panels(0);
    // Start from a control with a hint, so that an empty hint line is a change.
    QTest::mouseMove(window.get(), Named("btnClear")->mapTo(window.get(), QPoint(20, 20)));
    QTRY_COMPARE(line->Text(), QStringLiteral("Очистить таблицы (Ctrl+Shift+Delete)"));
    QTest::mouseMove(window.get(), control->mapTo(window.get(), local));
    QTRY_COMPARE(line->Text(), hint);
  }

  // The focus starts on the count; Tab takes the four inputs and the buttons, nothing else
  // (the weights list, the panels, the status bar never; the walk itself is in the keys'
  // test).
  void TabTakesTheInputsAndTheButtonsOnly() {
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(window->sePn->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(window->edEE->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(window->sgCovTable->hasFocus() ||
            window->sgCovTable->isAncestorOf(QApplication::focusWidget()));
    const QList<const QWidget*> buttons = {window->btnGo,       window->btnClear, window->btnDepend,
                                           window->btnOpen,     window->btnSave,  window->btnImport,
                                           window->btnAnalysis, window->btnLimits};
    for (const QWidget* w : window->findChildren<QWidget*>()) {
      if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window.get())) continue;
      const bool input = w == window->sePn || w == window->edEE || window->sePn->isAncestorOf(w) ||
                         window->sgCovTable->isAncestorOf(w) || w == window->sgCovTable ||
                         w == window->veEffect || window->veEffect->isAncestorOf(w) ||
                         buttons.contains(w);
      QVERIFY2(input, qPrintable(w->objectName() + " " + w->metaObject()->className()));
    }
  }

  // A 100-security result draws every weight whole, a scroll bar and exponent forms
  // notwithstanding (what does not fit beside the keys is scrolled to), and both lists their
  // titles; the key columns keep their designed width.
  void NothingIsCutOff_data() {
    QTest::addColumn<int>("securities");
    QTest::newRow("3") << 3;
    QTest::newRow("19") << 19;
    QTest::newRow("100") << 100;
  }

  void NothingIsCutOff() {
    QFETCH(int, securities);
    window->sePn->SetValue(securities);
    const QChar separator = window->ZeroText().at(1);
    for (int r = 1; r <= securities; ++r)
      window->veWeigth->SetCells(1, r, QStringLiteral("0") + separator + "02833072119");
    window->veWeigth->SetCells(1, securities, QStringLiteral("1") + separator + "234567891E-5");
    QCoreApplication::processEvents();
    for (int r = 1; r <= securities; ++r)
      QVERIFY2(!CellTextIsElided(window->veWeigth, 1, r), qPrintable(QString::number(r)));
    for (TValueListEditor* list : {window->veEffect, window->veWeigth}) {
      const QHeaderView* titles = GridView(list)->horizontalHeader();
      QVERIFY(titles->sectionSize(0) >= titles->sectionSizeHint(0));
      QCOMPARE(list->ColWidth(0), 49);
      if (securities == 3) QCOMPARE(list->ColWidth(1), 94);  // nothing needs more
    }
  }

  // A title border dragged sizes its column alone, wider or narrower.
  void DraggingATitleBorderSizesItsColumn_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("width");
    QTest::newRow("first column wider") << 1 << 40 << 90;
    QTest::newRow("middle column narrower") << 2 << -30 << 20;
    QTest::newRow("last column wider") << 3 << 75 << 125;
  }

  void DraggingATitleBorderSizesItsColumn() {
    QFETCH(int, col);
    QFETCH(int, dx);
    QFETCH(int, width);
    TStringGrid* grid = window->sgCovTable;
    DragTitleBorder(grid, col, dx);
    for (int c = 1; c <= 3; ++c) QCOMPARE(grid->ColWidth(c), c == col ? width : 50);
  }

  // At N = 100 a value with 21 digits is elided at its right end, never cut elsewhere; a
  // double click on its column's title border fits the column to it, and it shows whole.
  void DoubleClickOnATitleBorderFitsTheColumn() {
    window->sePn->SetValue(100);
    TStringGrid* grid = window->sgCovTable;
    const QChar separator = window->ZeroText().at(1);
    const QString value = QStringLiteral("0") + separator + "012345678901234567890";
    grid->SetCells(2, 5, value);
    QCoreApplication::processEvents();
    QVERIFY(CellTextIsElided(grid, 2, 5));
    const QString elided = ShownText(grid, 2, 5);
    QVERIFY2(elided.endsWith(QChar(0x2026)), qPrintable(elided));
    QVERIFY2(elided.size() > 1 && value.startsWith(elided.chopped(1)), qPrintable(elided));
    QCOMPARE(ShownText(grid, 2, 6), window->ZeroText());

    DoubleClickTitleBorder(grid, 2);
    QVERIFY(grid->ColWidth(2) > 50);
    QVERIFY(!CellTextIsElided(grid, 2, 5));
    QCOMPARE(ShownText(grid, 2, 5), value);
    for (int c : {1, 3, 100}) QCOMPARE(grid->ColWidth(c), 50);
  }

  // The weights list, as F6 reaches it: a value too long for the part of its column in sight
  // ends in «…» at the list's edge, never cut mid-number; its tooltip holds it whole, and
  // scrolled to, it shows whole.
  void ALongWeightEndsInAnEllipsisAtTheListsEdge() {
    const QChar separator = window->ZeroText().at(1);
    const QString value = QStringLiteral("0") + separator + "012345678901234567890";
    window->veWeigth->SetCells(1, 1, value);
    window->veWeigth->setFocus(Qt::ShortcutFocusReason);
    QTableView* view = GridView(window->veWeigth);
    QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 0);
    view->horizontalScrollBar()->setValue(0);
    const QString shown = ShownText(window->veWeigth, 1, 1);
    QVERIFY2(shown.endsWith(QChar(0x2026)) && value.startsWith(shown.chopped(1)),
             qPrintable(shown));
    const QRect cell = view->visualRect(GridIndex(window->veWeigth, 1, 1));
    const QPoint at(cell.left() + 4, cell.center().y());
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), value);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCOMPARE(ShownText(window->veWeigth, 1, 1), value);
  }

  // In a list the value column still reaches the list's right edge after a double click on
  // its border, however narrow it was dragged.
  void DoubleClickFitsAListsValueColumnToItsEdge() {
    TValueListEditor* list = window->veWeigth;
    DragTitleBorder(list, 1, -50);
    QCOMPARE(list->ColWidth(1), 44);
    DoubleClickTitleBorder(list, 1);
    QCOMPARE(list->ColWidth(1), 145 - 49 - 2);
  }

  // Widths the user gave stay through a change of N and a clearing of the tables; the
  // columns a larger N adds start at the designed 50 pixels, and the lists' key columns keep
  // their 49.
  void ColumnWidthsThroughResizeAndClear() {
    TStringGrid* grid = window->sgCovTable;
    DragTitleBorder(grid, 1, 40);
    window->sePn->SetValue(10);
    QCOMPARE(grid->ColWidth(1), 90);
    for (int c = 2; c <= 10; ++c) QCOMPARE(grid->ColWidth(c), 50);
    window->btnClear->click();
    QCOMPARE(grid->ColWidth(1), 90);
    window->sePn->SetValue(2);
    window->sePn->SetValue(4);
    QCOMPARE(grid->ColWidth(1), 90);
    for (int c = 2; c <= 4; ++c) QCOMPARE(grid->ColWidth(c), 50);
    for (TValueListEditor* list : {window->veEffect, window->veWeigth})
      QCOMPARE(list->ColWidth(0), 49);
  }

  void AccessibleNamesInRussian() {
    for (const char* name : {"sePn", "edEE", "sgCovTable", "veEffect", "veWeigth", "btnGo",
                             "btnClear", "btnDepend", "btnImport", "btnAnalysis", "btnLimits"})
      QVERIFY2(!Named(name)->accessibleName().isEmpty(), name);
    QCOMPARE(Named("sePn")->accessibleName(), QStringLiteral("Число ценных бумаг"));
    QCOMPARE(Named("edEE")->accessibleName(), QStringLiteral("Доходность"));
    // The minimum risk is read as its value (the accessibility tests follow it).
    QVERIFY(Named("stMinRisk")->accessibleName().isEmpty());
  }
};

KELVORA_WINDOW_TEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
