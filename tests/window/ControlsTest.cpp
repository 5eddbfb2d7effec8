// The thin control adaptations the window relies on: the spin edit's keys, the edit's
// character filter, the speed button's toggle and glyph cells, the animation's rest frame.

#include <QTest>

#include "WindowFixture.h"
#include "platform/Exceptions.h"
#include "qtplatform/Animate.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Form.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"

using namespace kelvora;
using namespace kelvora::testing;

class ControlsTest : public QObject {
  Q_OBJECT

 private:
  // The form is the Qt parent of spin, edit and every control a test adds, so resetting it in
  // cleanup deletes them all and leaves spin and edit dangling until the next init.
  std::unique_ptr<TForm> form;
  TCSpinEdit* spin = nullptr;
  TEdit* edit = nullptr;
  // Value changes and filter calls in the order they happened, so a test can compare the whole
  // sequence.
  QStringList log;

 private slots:
  void init() {
    log.clear();
    form = std::make_unique<TForm>();
    spin = new TCSpinEdit(form.get());
    spin->SetMinValue(2);
    spin->SetMaxValue(100);
    spin->SetValue(3);
    // Starts with the editor off, which SpinEditorOffRefusesCharactersBeforeTheFilter relies on.
    spin->SetEditorEnabled(false);
    edit = new TEdit(form.get());
    edit->move(0, 40);
    QObject::connect(spin, &QSpinBox::valueChanged,
                     [this](int value) { log << QStringLiteral("change %1").arg(value); });
    // Logs every character it is offered and returns QChar(0), which refuses it: with the editor
    // on, typing 7 leaves the text at 3.
    spin->SetCharFilter([this](QChar key) {
      log << QStringLiteral("keypress %1").arg(key.unicode());
      return QChar(0);
    });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void cleanup() { form.reset(); }

  void SpinKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("up") << 3 << Qt::Key_Up << QStringList({"change 4"});
    // An empty list means no valueChanged at all: Down at the minimum 2, and Return, leave the
    // value as it is.
    QTest::newRow("down at the minimum") << 2 << Qt::Key_Down << QStringList();
    QTest::newRow("page up by ten") << 3 << Qt::Key_PageUp << QStringList({"change 13"});
    // 95 plus ten would be 105, so the step stops at 100; likewise 11 minus ten would be 1 and
    // stops at the minimum 2.
    QTest::newRow("page up stops at the maximum")
        << 95 << Qt::Key_PageUp << QStringList({"change 100"});
    QTest::newRow("page down stops at the minimum")
        << 11 << Qt::Key_PageDown << QStringList({"change 2"});
    QTest::newRow("home") << 50 << Qt::Key_Home << QStringList({"change 2"});
    QTest::newRow("end") << 50 << Qt::Key_End << QStringList({"change 100"});
    QTest::newRow("return") << 50 << Qt::Key_Return << QStringList();
  }

  // One change per key, emitted before the key returns; no key steps past a bound.
  void SpinKeys() {
    QFETCH(int, start);
    QFETCH(Qt::Key, key);
    QFETCH(QStringList, changes);
    spin->SetValue(start);
    // Cleared after SetValue so that setting the start value, which may emit its own change, is
    // not counted against the key.
    log.clear();
    QTest::keyClick(spin, key);
    QCOMPARE(log, changes);
  }

  void SpinEditorOffRefusesCharactersBeforeTheFilter() {
    QTest::keyClicks(spin, "7a");
    QCOMPARE(spin->text(), QStringLiteral("3"));
    QVERIFY(!log.join(' ').contains("keypress"));
    spin->SetEditorEnabled(true);
    QTest::keyClicks(spin, "7");
    QCOMPARE(spin->text(), QStringLiteral("3"));  // refused by the filter
    QVERIFY(log.contains(QStringLiteral("keypress %1").arg(int('7'))));
  }

  void EditKeyPressRefusesAndReplaces() {
    edit->SetCharFilter([](QChar key) {
      if (key == u'x') return QChar(0);
      if (key == u'.') return QChar(u',');
      return key;
    });
    // x is refused and '.' becomes ',', so the four keys leave 1,2; Backspace still removes the
    // last character.
    QTest::keyClicks(edit, "1x.2");
    QCOMPARE(edit->text(), QStringLiteral("1,2"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1,"));
  }

  void ToggleButtonFlipsOnEachClick() {
    auto* toggle = new TSpeedButton(form.get());
    toggle->setGeometry(100, 0, 20, 22);
    toggle->show();
    toggle->setCheckable(true);
    // Down follows the checked state: from checked, two mouse clicks give off then on, and click()
    // turns it off again; all three emit clicked.
    toggle->setChecked(true);
    int clicks = 0;
    QObject::connect(toggle, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!toggle->Down());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->Down());
    toggle->click();
    QVERIFY(!toggle->Down());
    QCOMPARE(clicks, 3);
  }

  // A speed button never takes the focus from the control being typed into.
  void ClickLeavesTheFocusWhereItWas() {
    auto* button = new TSpeedButton(form.get());
    button->setGeometry(100, 0, 20, 22);
    button->show();
    // The focus only moves inside the active window, so the check would say nothing before the
    // form is active.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    edit->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
  }

  // The second cell while disabled; the bottom-left colour is transparent.
  void DisabledButtonShowsTheSecondCell() {
    auto* button = new TSpeedButton(form.get());
    const QImage bitmap = LoadBitmapResource("bmpBtnStop");
    // The bitmap is split into two cells: cell 0 shows while enabled, cell 1 once disabled.
    button->SetGlyph(bitmap, 2);
    QVERIFY(GlyphShowsCell(button->CurrentGlyph(), bitmap, 0));
    button->setEnabled(false);
    QVERIFY(GlyphShowsCell(button->CurrentGlyph(), bitmap, 1));
  }

  void AnimationRestsOnTheFirstFrame() {
    auto* anim = new TAnimate(form.get());
    anim->SetClip("aviFindFile");
    // More than one frame, so resting on frame 0 after running is not trivially true.
    QVERIFY(anim->FrameCount() > 1);
    QVERIFY(!anim->Active());
    QCOMPARE(anim->CurrentFrame(), 0);
    anim->SetActive(true);
    QVERIFY(anim->Active());
    anim->SetActive(false);
    QCOMPARE(anim->CurrentFrame(), 0);
    // An unknown clip name is reported with kelvora::Exception.
    QVERIFY_THROWS_EXCEPTION(kelvora::Exception, anim->SetClip("noSuchClip"));
  }
};

KELVORA_WINDOW_TEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
