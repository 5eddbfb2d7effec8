// The thin control adaptations the window relies on: key order of the spin edit, the edit's
// character filter, the speed button's group rules and glyph cells, the animation's rest
// frame.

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
  std::unique_ptr<TForm> form;
  TCSpinEdit* spin = nullptr;
  TEdit* edit = nullptr;
  QStringList log;

 private slots:
  void init() {
    log.clear();
    form = std::make_unique<TForm>();
    spin = new TCSpinEdit(form.get());
    spin->SetMinValue(2);
    spin->SetMaxValue(100);
    spin->SetValue(3);
    spin->SetEditorEnabled(false);
    edit = new TEdit(form.get());
    edit->move(0, 40);
    form->SetKeyPreview(true);
    form->OnKeyDown = [this](TObject*, int& key, Qt::KeyboardModifiers) {
      log << QStringLiteral("preview %1").arg(key == Qt::Key_Up ? "Up" : "other");
      if (key == Qt::Key_F2) key = 0;  // consumed by the window
    };
    spin->OnChange = [this](TObject*) { log << QStringLiteral("change %1").arg(spin->Value()); };
    spin->OnKeyDown = [this](TObject*, int& key, Qt::KeyboardModifiers) {
      log << QStringLiteral("keydown %1").arg(spin->Value());
      if (key == Qt::Key_Home) key = 0;
    };
    spin->OnKeyPress = [this](TObject*, QChar& key) {
      log << QStringLiteral("keypress %1").arg(key.unicode());
      key = QChar(0);
    };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void cleanup() { form.reset(); }

  // Window first, then the spin edit's own step, then its OnKeyDown.
  void SpinKeyOrder() {
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(log, QStringList({"preview Up", "change 4", "keydown 4"}));
    QCOMPARE(spin->Value(), 4);
  }

  void SpinKeyConsumedByTheWindowNeverArrives() {
    QTest::keyClick(spin, Qt::Key_F2);
    QCOMPARE(log, QStringList({"preview other"}));
  }

  // Two presses are two previews, even when the second reuses the first one's memory and
  // timestamp and goes to a parent of the first one's receiver (a press sent to the window
  // after the control that had the focus was disabled). Only Qt's passing of one press on
  // to the parents is previewed once.
  void EachPressIsPreviewedOnceEvenInTheSameMemory() {
    for (const Qt::Key key : {Qt::Key_F2, Qt::Key_F3}) {  // consumed by the window, or not
      log.clear();
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(edit, &press);
      QApplication::sendEvent(form.get(), &press);
      QCOMPARE(log, QStringList({"preview other", "preview other"}));
    }
  }

  // Page keys are left to OnKeyDown: no step of the spin edit's own.
  void SpinHasNoPageSteps() {
    QTest::keyClick(spin, Qt::Key_PageUp);
    QTest::keyClick(spin, Qt::Key_PageDown);
    QCOMPARE(spin->Value(), 3);
  }

  void SpinEditorOffRefusesCharactersBeforeOnKeyPress() {
    QTest::keyClicks(spin, "7a");
    QCOMPARE(spin->text(), QStringLiteral("3"));
    QVERIFY(!log.join(' ').contains("keypress"));
    spin->SetEditorEnabled(true);
    QTest::keyClicks(spin, "7");
    QCOMPARE(spin->text(), QStringLiteral("3"));  // refused by OnKeyPress
    QVERIFY(log.contains(QStringLiteral("keypress %1").arg(int('7'))));
  }

  void EditKeyPressRefusesAndReplaces() {
    edit->OnKeyPress = [](TObject*, QChar& key) {
      if (key == u'x') key = QChar(0);
      if (key == u'.') key = QChar(u',');
    };
    QTest::keyClicks(edit, "1x.2");
    QCOMPARE(edit->text(), QStringLiteral("1,2"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1,"));
  }

  void ToggleButtonFlipsOnEachClick() {
    auto* toggle = new TSpeedButton(form.get());
    toggle->setGeometry(100, 0, 20, 22);
    toggle->show();
    toggle->SetGroupIndex(1);
    toggle->SetAllowAllUp(true);
    toggle->SetDown(true);
    int clicks = 0;
    toggle->OnClick = [&clicks](TObject*) { ++clicks; };
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!toggle->Down());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->Down());
    toggle->Click();
    QVERIFY(!toggle->Down());
    QCOMPARE(clicks, 3);
  }

  void GroupedButtonsAreExclusive() {
    auto* a = new TSpeedButton(form.get());
    auto* b = new TSpeedButton(form.get());
    for (TSpeedButton* button : {a, b}) button->SetGroupIndex(2);
    a->Click();
    b->Click();
    QVERIFY(!a->Down());
    QVERIFY(b->Down());
    b->Click();  // without AllowAllUp the down button stays down
    QVERIFY(b->Down());
  }

  // The second cell while disabled; the bottom-left colour is transparent.
  void DisabledButtonShowsTheSecondCell() {
    auto* button = new TSpeedButton(form.get());
    const QImage bitmap = LoadBitmapResource("bmpBtnStop");
    button->SetGlyph(bitmap, 2);
    QVERIFY(GlyphShowsCell(button->CurrentGlyph(), bitmap, 0));
    button->setEnabled(false);
    QVERIFY(GlyphShowsCell(button->CurrentGlyph(), bitmap, 1));
  }

  void AnimationRestsOnTheFirstFrame() {
    auto* anim = new TAnimate(form.get());
    anim->SetClip("aviFindFile");
    QVERIFY(anim->FrameCount() > 1);
    QVERIFY(!anim->Active());
    QCOMPARE(anim->CurrentFrame(), 0);
    anim->SetActive(true);
    QVERIFY(anim->Active());
    anim->SetActive(false);
    QCOMPARE(anim->CurrentFrame(), 0);
    QVERIFY_THROWS_EXCEPTION(kelvora::Exception, anim->SetClip("noSuchClip"));
  }
};

KELVORA_WINDOW_TEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
