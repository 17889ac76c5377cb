/*
 * Puts the skin record through its default skin, its bubble setters, its colour conversions and
 * its copies. The whole-record tests start from RecordKit's filled, which gives the members values
 * chosen by a seed, and turn records into lines with dumpOf, so a change to a member that no check
 * names still shows. The bubble setters work in sequence: setting an image derives the margin from
 * the file name, and setting a padding afterwards subtracts the margin held at that moment. The
 * left and right sides go through the same rows, and the tests also look at the opposite side to
 * catch a setter that writes to the wrong one.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/account/bubblepackdata.h"
#include "records/account/sysuidata.h"

#include <QtTest>

using namespace RecordKit;

// The skin record: the built-in green skin, the bubble pictures and paddings
// and the two colour conversions; copies keep every member.
class TestRecordsSkin : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordIsEmpty();
    void defaultSkinWritesItsSlotsOnly();
    void bubbleImage_data();
    void bubbleImage();
    void bubblePadding_data();
    void bubblePadding();
    void hexToColor_data();
    void hexToColor();
    void hexToRgbText_data();
    void hexToRgbText();
    void copiesKeepEveryMember();
};

namespace {

// The four numbers that end the name, 22 3 3 9 here and 22 9 3 3 below, are the source of the
// expected image and margin texts; renaming a picture changes both.
const char *const kLeftBubble = "images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png";
const char *const kRightBubble = "images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png";

// Builds a line in the form dumpOf gives a text member, with the value in quotes; flags have none,
// as in skinFlag2=false. Both values go into one arg call, so a value holding "%1" would not be
// expanded again.
QString line(const char *member, const QString &value)
{
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(member), value);
}

} // namespace

void TestRecordsSkin::defaultRecordIsEmpty()
{
    const SysUIData skin;
    QVERIFY(skin.isEmpty());
    QVERIFY(!skin.skinFlag1);
    QVERIFY(!skin.skinFlag2);
    QCOMPARE(nonNullDefaultTexts(typeName<SysUIData>()), QStringList());
    // Pins the number of members RecordKit knows for this record. Adding or removing one fails
    // here, a reminder to look at the default skin and the copies as well.
    QCOMPARE(findRecord(typeName<SysUIData>())->members.size(), 75);
}

void TestRecordsSkin::defaultSkinWritesItsSlotsOnly()
{
    // Every member holds a value of its own first; the default skin writes
    // the listed slots and flag 2 and leaves all others as they were.
    SysUIData skin = filled<SysUIData>(3);
    // Both flags start as true: flag 2 must then show up as changed to false, and flag 1 must stay
    // true to the end.
    skin.skinFlag1 = true;
    skin.skinFlag2 = true;
    // The other members are still filled, yet the record now reports itself as empty, so the theme
    // name is what isEmpty goes by here.
    skin.themeName.clear();
    QVERIFY(skin.isEmpty());
    // Taken after the flags and the name are prepared, so that just the work of fillDefaultSkin
    // counts as a change.
    const QStringList before = dumpOf(skin);
    skin.fillDefaultSkin();
    QVERIFY(!skin.isEmpty());

    const QString green = QStringLiteral("#34BB9C");
    const QString icon = QStringLiteral("Resources/NewThemes/ThemeGreen/%1");
    // The complete set of changes allowed against the snapshot. The style sheet texts must match
    // to the character, tabs and spaces included, and the title is expected in its translated
    // form.
    const QStringList expected = {
        "skinFlag2=false",
        line("themeName", "ThemeGreen"),
        line("themeTitle", QObject::tr("ThemeGreen")),
        line("color4", green),
        line("color6", green),
        line("color7", green),
        line("color8", "#f7f7f7"),
        line("color9", "#ffffff"),
        line("color10", "#f7f7f7"),
        line("color11", "#f2f2f2"),
        line("color12", "#eeeff1"),
        line("color13", "#e1e2e1"),
        line("color15", "#ffffff"),
        line("color16", "#ffffff"),
        line("color17", "#7c7c7c"),
        line("color18", "#ebfaeb"),
        line("color19", green),
        line("previewImage", "Resources/NewThemes/ColorGreen/bg_preview.png"),
        line("leftBubbleImage",
             QStringLiteral("url(%1) 22 3 3 9 fill stretch stretch").arg(kLeftBubble)),
        line("leftBubbleMargin", "22px 3px 3px 9px"),
        line("rightBubbleImage",
             QStringLiteral("url(%1) 22 9 3 3 fill stretch stretch").arg(kRightBubble)),
        line("rightBubbleMargin", "22px 9px 3px 3px"),
        line("iconThemeName", "ThemeGreen"),
        line("iconMessage", icon.arg("icon_message.png")),
        line("iconMessageHover", icon.arg("icon_message_hover.png")),
        line("iconContact", icon.arg("icon_contact.png")),
        line("iconContactHover", icon.arg("icon_contact_hover.png")),
        line("iconAppManage", icon.arg("icon_appmanage.png")),
        line("iconAppManageHover", icon.arg("icon_appmanage_hover.png")),
        line("iconDynamic", icon.arg("icon_dynamic.png")),
        line("iconDynamicHover", icon.arg("icon_dynamic_hover.png")),
        line("iconAppNew", icon.arg("icon_appNew.png")),
        line("iconAppNewHover", icon.arg("icon_appNew_hover.png")),
        line("color42", "#e0e0e0"),
        line("color43", "#ffffff"),
        line("color44", green),
        line("color45", "#ffffff"),
        line("color46", "#333333"),
        line("color47", "#ffffff"),
        line("color48", "#999999"),
        line("color49", green),
        line("color50", green),
        line("color51", "#c8c8c8"),
        line("color52", "#ffffff"),
        line("color53", "#7c7c7c"),
        line("color54", green),
        line("color55", "#7c7c7c"),
        line("color56", "#e0e0e0"),
        line("color57", "#e6513d"),
        line("color58", "#c8c8c8"),
        line("color59", "#eeeff1"),
        line("color60", "#e0e0e0"),
        line("color61", green),
        line("color62", "#e0e0e0"),
        line("checkBoxStyle",
             "QCheckBox{color:#333333;spacing: 10px;}\tQCheckBox::indicator{width: 16px;height: "
             "16px;}QCheckBox::indicator:unchecked{border-image: "
             "url(Resources/images/icon/btn_checkbox_normal.png);}"),
        line("checkBoxUncheckedHoverStyle",
             "QCheckBox::indicator:unchecked:hover{border-image: "
             "url(Resources/images/icon/btn_checkbox_normal_hover.png);}"),
        line("checkBoxCheckedStyle",
             "QCheckBox::indicator:checked {border-image: "
             "url(Resources/images/icon/btn_checkbox_pressed.png);}"),
        line("checkBoxCheckedHoverStyle",
             "QCheckBox::indicator:checked:hover {border-image: "
             "url(Resources/images/icon/btn_checkbox_pressed_hover.png);}"),
        line("checkBoxDisabledStyle",
             "QCheckBox::indicator:unchecked:disabled {border-image: "
             "url(Resources/images/icon/btn_checkbox_disable.png);color:#333333;}"
             "QCheckBox::indicator:checked:disabled {border-image: "
             "url(Resources/images/icon/checkbox_disableChecked.png);}"),
        line("radioButtonStyle",
             QString::fromUtf8("QRadioButton{font: 12px '微软雅黑';color:#333333;}"
                               "QRadioButton::indicator{width: 16px;height: 16px;}"
                               "QRadioButton::indicator:unchecked{border-image: "
                               "url(Resources/images/icon/btn_radio_normal.png);\t}")),
        line("radioUncheckedHoverStyle",
             "QRadioButton::indicator:unchecked:hover{border-image: "
             "url(Resources/images/icon/btn_radio_hover.png);}"),
        line("radioCheckedStyle",
             "QRadioButton::indicator:checked{border-image: "
             "url(Resources/images/icon/btn_radio_pressed.png);}"),
        line("radioCheckedHoverStyle",
             "QRadioButton::indicator:checked:hover{border-image: "
             "url(Resources/images/icon/btn_radio_pressed_hover.png);}"),
        line("radioDisabledStyle",
             "QRadioButton::indicator:disabled{border-image: "
             "url(Resources/images/icon/btn_radio_disable.png);color:#333333;}"),
    };
    // Compares the record after the call with the snapshot and the expected lines. An empty result
    // means no deviation; otherwise the text becomes the failure message.
    const QString diff = differences(dumpOf(skin), before, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Flag 1 and the texts without a default kept their values.
    QVERIFY(skin.skinFlag1);
    // The same seed gives the same values again, so a freshly filled record stands for what the
    // member held before the call.
    QCOMPARE(skin.skinText3, filled<SysUIData>(3).skinText3);
    QCOMPARE(skin.leftBubblePadding, filled<SysUIData>(3).leftBubblePadding);
}

void TestRecordsSkin::bubbleImage_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("margin");

    // The setter takes the last four parts between underscores once the extension is cut:
    // "bg_chat_bubble_default_left_22_3_3_9.png" gives 22, 3, 3 and 9. The image text holds them
    // as bare numbers, the margin text with px, and the url keeps the full name.
    QTest::newRow("default left")
        << kLeftBubble << QStringLiteral("url(%1) 22 3 3 9 fill stretch stretch").arg(kLeftBubble)
        << "22px 3px 3px 9px";
    QTest::newRow("default right")
        << kRightBubble << QStringLiteral("url(%1) 22 9 3 3 fill stretch stretch").arg(kRightBubble)
        << "22px 9px 3px 3px";
    QTest::newRow("no extension") << "a_1_2_3_4"
                                  << "url(a_1_2_3_4) 1 2 3 4 fill stretch stretch"
                                  << "1px 2px 3px 4px";
    // Just the last extension is cut, so "40.9.png" leaves 40.9 as the fourth number, and the dot
    // in the folder name cuts nothing. The parts are carried over as text and not rounded.
    QTest::newRow("dots in the folder") << "x.y/b_10_20_30_40.9.png"
                                        << "url(x.y/b_10_20_30_40.9.png) 10 20 30 40.9 fill "
                                           "stretch stretch"
                                        << "10px 20px 30px 40.9px";
    // Not valid input: the slots keep what they held.
    QTest::newRow("three parts") << "b_1_2.png"
                                 << "old image"
                                 << "old margin";
    QTest::newRow("empty") << ""
                           << "old image"
                           << "old margin";
}

void TestRecordsSkin::bubbleImage()
{
    QFETCH(QString, fileName);
    QFETCH(QString, image);
    QFETCH(QString, margin);

    SysUIData skin;
    // Both sides start with the same marker texts. A rejected file name must leave them standing,
    // and a setter that touched the opposite image would replace its marker.
    skin.leftBubbleImage = skin.rightBubbleImage = QStringLiteral("old image");
    skin.leftBubbleMargin = skin.rightBubbleMargin = QStringLiteral("old margin");
    const SysUIData untouched = skin;
    skin.setLeftBubbleImage(fileName);
    QCOMPARE(skin.leftBubbleImage, image);
    QCOMPARE(skin.leftBubbleMargin, margin);
    QCOMPARE(skin.rightBubbleImage, untouched.rightBubbleImage);

    // Starts again from the copy made before the left setter ran, so the right side is tested
    // without traces of the left.
    SysUIData right = untouched;
    right.setRightBubbleImage(fileName);
    QCOMPARE(right.rightBubbleImage, image);
    QCOMPARE(right.rightBubbleMargin, margin);
    QCOMPARE(right.leftBubbleImage, untouched.leftBubbleImage);
}

void TestRecordsSkin::bubblePadding_data()
{
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("padding");
    QTest::addColumn<QString>("stored");

    // The stored padding is the given one less the margin, place by place: 30-22=8, 10-3=7, 10-3=7
    // and 15-9=6.
    QTest::newRow("less the margin") << "22px 3px 3px 9px"
                                     << "30px 10px 10px 15px"
                                     << "8px 7px 7px 6px";
    // The difference is not held at 0: 10-22 gives -12px, and an equal pair such as 9 and 9 gives
    // 0px.
    QTest::newRow("below the margin") << "22px 9px 3px 3px"
                                      << "10px 9px 0px 1px"
                                      << "-12px 0px -3px -2px";
    QTest::newRow("numbers without px") << "22px 3px 3px 9px"
                                        << "30 10 10 15"
                                        << "8px 7px 7px 6px";
    // The list still has four entries, so it is valid, and the unreadable one enters the
    // subtraction as 0: 0-22=-22.
    QTest::newRow("a word counts 0") << "22px 3px 3px 9px"
                                     << "apx 10px 10px 10px"
                                     << "-22px 7px 7px 1px";
    // 2147483647 less -2147483648 is 4294967295, which overflows a 32-bit int, so the subtraction
    // has to be done in 64 bits.
    QTest::newRow("large numbers") << "-2147483648px 0px 0px 0px"
                                   << "2147483647px 0px 0px 0px"
                                   << "4294967295px 0px 0px 0px";
    // Not valid input: stored as given.
    QTest::newRow("three numbers") << "22px 3px 3px 9px"
                                   << "30px 10px 10px"
                                   << "30px 10px 10px";
    QTest::newRow("empty padding") << "22px 3px 3px 9px"
                                   << ""
                                   << "";
    // Without four margin numbers there is nothing to subtract. A caller must therefore set the
    // image or margin before the padding; the stored text is not corrected when the margin arrives
    // later.
    QTest::newRow("no margin yet") << ""
                                   << "30px 10px 10px 15px"
                                   << "30px 10px 10px 15px";
}

void TestRecordsSkin::bubblePadding()
{
    QFETCH(QString, margin);
    QFETCH(QString, padding);
    QFETCH(QString, stored);

    SysUIData skin;
    skin.leftBubbleMargin = margin;
    // The opposite side gets a different margin, so a setter reading the wrong one would fail:
    // "30px 10px 10px 15px" would be stored as "29px 9px 9px 14px".
    skin.rightBubbleMargin = QStringLiteral("1px 1px 1px 1px");
    skin.setLeftBubblePadding(padding);
    QCOMPARE(skin.leftBubblePadding, stored);
    QVERIFY(skin.rightBubblePadding.isNull());

    SysUIData right;
    right.rightBubbleMargin = margin;
    right.leftBubbleMargin = QStringLiteral("1px 1px 1px 1px");
    right.setRightBubblePadding(padding);
    QCOMPARE(right.rightBubblePadding, stored);
    QVERIFY(right.leftBubblePadding.isNull());
}

// Red, green and blue come from the first three pairs of characters and alpha from the last two.
// For "#34BB9CFF" the pairs are "#3", which does not read and gives 0, "4B" = 75 and "B9" = 185,
// with "FF" = 255 as alpha.
void TestRecordsSkin::hexToColor_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QColor>("color");

    QTest::newRow("opaque") << "34BB9CFF" << QColor(52, 187, 156, 255);
    QTest::newRow("half transparent") << "34bb9c80" << QColor(52, 187, 156, 128);
    // An empty text gives opaque black, while eight unreadable characters give black with alpha 0,
    // so the two cases stay apart.
    QTest::newRow("empty") << "" << QColor(0, 0, 0, 255);
    // The text is read by place, as eight digits; a "#" takes a place.
    QTest::newRow("with #") << "#34BB9CFF" << QColor(0, 75, 185, 255);
    // With six digits the last pair is used twice: 9C is 156 as blue and again as alpha, so such a
    // colour comes out partly transparent.
    QTest::newRow("six digits: the last two are alpha") << "34BB9C" << QColor(52, 187, 156, 156);
    QTest::newRow("not hexadecimal") << "zzzzzzzz" << QColor(0, 0, 0, 0);
}

void TestRecordsSkin::hexToColor()
{
    QFETCH(QString, hex);
    QFETCH(QColor, color);
    QCOMPARE(SysUIData::hexToColor(hex), color);
    QCOMPARE(SysUIData::hexToColor(hex).alpha(), color.alpha());
}

void TestRecordsSkin::hexToRgbText_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");

    QTest::newRow("with #") << "#34BB9C"
                            << "52,187,156";
    QTest::newRow("without #") << "34BB9C"
                               << "52,187,156";
    QTest::newRow("lower case") << "#ffffff"
                                << "255,255,255";
    // Short forms are not widened as in style sheets, where #fff is white. The first pair "ff"
    // gives 255, a single "f" remains for the second place and gives 15, and the last two
    // characters "ff" give 255 again.
    QTest::newRow("short") << "#fff"
                           << "255,15,255";
    QTest::newRow("empty") << ""
                           << "0,0,0";
}

void TestRecordsSkin::hexToRgbText()
{
    QFETCH(QString, hex);
    QFETCH(QString, text);
    QCOMPARE(SysUIData::hexToRgbText(hex), text);
}

void TestRecordsSkin::copiesKeepEveryMember()
{
    SysUIData source = filled<SysUIData>(5);
    // The flags are set to the opposite of their defaults, so a copy that forgot one would come
    // out false in a new record.
    source.skinFlag1 = true;
    source.skinFlag2 = true;
    const QStringList all = dumpOf(source);

    QCOMPARE(dumpOf(SysUIData(source)), all);
    SysUIData assigned;
    assigned = source;
    QCOMPARE(dumpOf(assigned), all);
    // The target is filled from another seed first: a text or number that copyFrom skipped would
    // keep its old value and differ, where a default target would only show a null or 0.
    SysUIData applied = filled<SysUIData>(6);
    applied.copyFrom(source);
    QCOMPARE(dumpOf(applied), all);

    const BubblePackData pack = filled<BubblePackData>(7);
    QCOMPARE(dumpOf(BubblePackData(pack)), dumpOf(pack));
}

TOVANE_TEST_MAIN(TestRecordsSkin, QCoreApplication)
#include "tst_records_skin.moc"
