/*
 * Compares the records that ColourThemes::build() returns with tables of the text wanted in their
 * fields, for the green, blue and grey themes. Both tables pair a field's name with a pointer to
 * member, so one loop can read the field from whichever record it is given. slotValues_data()
 * turns each table entry into one row per theme, with the actual value already read, and
 * slotValues() only compares the two texts. identity() checks the names, title and flags of the
 * list built in initTestCase(). A field new to SysUIData is not covered until a table entry or a
 * check names it.
 */
#include "records/account/sysuidata.h"
#include "skinchange/colourthemes.h"
#include "testmain.h"

namespace {

using Field = QString SysUIData::*;

// One field with the value it should have in each theme. `green` must not be null, as it is also
// what the other two fall back on.
struct Slot
{
    const char *name;
    Field field;
    const char *green;
    const char *blue; // nullptr: as ThemeGreen
    const char *grey; // nullptr: as ThemeGreen
};

// Gives the first two initialisers of an entry: F(color4) becomes "color4", &SysUIData::color4.
// Name and pointer thus cannot drift apart, and a field that has been renamed stops the build.
#define F(member) #member, &SysUIData::member

// %1 is the theme's name and %2 the file. ThemeBlue with icon_contact.png gives
// :/MainWindow/Resources/NewThemes/ThemeBlue/icon_contact.png, a path in Qt's resource system.
const QString kIcon = QStringLiteral(":/MainWindow/Resources/NewThemes/%1/%2");

// The texts are compared character by character, so the tabs, spaces and letter case within the
// style sheets count. Neighbouring literals are joined by the compiler, and a line break between
// them adds nothing to the value.
const Slot kSlots[] = {
    { F(skinText3), "", nullptr, nullptr },
    { F(color4), "#34BB9C", "#2b83fd", "#41B24E" },
    { F(skinText5), "", "#2b83fd", "#34BB9C" },
    { F(color6), "#34BB9C", "#2b83fd", "#3c3d40" },
    { F(color7), "#34BB9C", "#2b83fd", "#3c3d40" },
    { F(color8), "#f7f7f7", nullptr, nullptr },
    { F(color9), "#ffffff", nullptr, nullptr },
    { F(color10), "#f7f7f7", nullptr, nullptr },
    { F(color11), "#f2f2f2", nullptr, nullptr },
    { F(color12), "#eeeff1", nullptr, nullptr },
    { F(color13), "#e1e2e1", nullptr, nullptr },
    { F(skinText14), "", nullptr, nullptr },
    { F(color15), "#ffffff", nullptr, nullptr },
    { F(color16), "#ffffff", nullptr, nullptr },
    { F(color17), "#7c7c7c", nullptr, nullptr },
    { F(color18), "#ebfaeb", "#d8ebfb", "#ebfaeb" },
    { F(color19), "#34BB9C", "#2b83fd", "#34BB9C" },
    { F(skinText20), "", nullptr, nullptr },
    { F(skinText21), "", nullptr, nullptr },
    { F(skinText22), "", nullptr, nullptr },
    { F(skinText23), "", nullptr, nullptr },
    { F(leftBubbleImage),
      "url(images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png) 22 3 3 9 fill stretch stretch",
      nullptr, nullptr },
    { F(leftBubbleMargin), "22px 3px 3px 9px", nullptr, nullptr },
    { F(leftBubblePadding), "", nullptr, nullptr },
    { F(rightBubbleImage),
      "url(images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png) 22 9 3 3 fill stretch stretch",
      "url(images/Bubbles/bg_chat_bubble_default_right_blue_22_9_3_3.png) 22 9 3 3 fill stretch "
      "stretch",
      nullptr },
    { F(rightBubbleMargin), "22px 9px 3px 3px", nullptr, nullptr },
    { F(rightBubblePadding), "", nullptr, nullptr },
    { F(color42), "#e0e0e0", nullptr, nullptr },
    { F(color43), "#ffffff", nullptr, nullptr },
    { F(color44), "#34BB9C", "#2b83fd", "#34BB9C" },
    { F(color45), "#ffffff", nullptr, nullptr },
    { F(color46), "#333333", nullptr, nullptr },
    { F(color47), "#ffffff", nullptr, nullptr },
    { F(color48), "#999999", nullptr, nullptr },
    { F(color49), "#34BB9C", "#2b83fd", "#34BB9C" },
    { F(color50), "#34BB9C", "#2b83fd", "#34BB9C" },
    { F(color51), "#c8c8c8", nullptr, nullptr },
    { F(color52), "#ffffff", nullptr, nullptr },
    { F(color53), "#7c7c7c", nullptr, nullptr },
    { F(color54), "#34BB9C", "#2b83fd", "#34BB9C" },
    { F(color55), "#7c7c7c", nullptr, nullptr },
    { F(color56), "#e0e0e0", nullptr, nullptr },
    { F(color57), "#e6513d", nullptr, nullptr },
    { F(color58), "#c8c8c8", nullptr, nullptr },
    { F(color59), "#eeeff1", nullptr, nullptr },
    { F(color60), "#e0e0e0", nullptr, nullptr },
    { F(color61), "#34BB9C", "#2b83fd", "#34BB9C" },
    { F(color62), "#e0e0e0", nullptr, nullptr },
    { F(skinText63), "", nullptr, nullptr },
    { F(checkBoxStyle),
      "QCheckBox{color:#333333;spacing: 10px;}\tQCheckBox::indicator{width: 16px;height: 16px;}"
      "QCheckBox::indicator:unchecked{border-image: url(Resources/images/icon/btn_checkbox_normal.png);}",
      nullptr, nullptr },
    { F(checkBoxUncheckedHoverStyle),
      "QCheckBox::indicator:unchecked:hover{border-image: "
      "url(Resources/images/icon/btn_checkbox_normal_hover.png);}",
      nullptr, nullptr },
    { F(checkBoxCheckedStyle),
      "QCheckBox::indicator:checked {border-image: url(Resources/images/icon/btn_checkbox_pressed.png);}",
      "QCheckBox::indicator:checked {border-image: "
      "url(Resources/images/icon/btn_checkbox_pressed_02.png);}",
      nullptr },
    { F(checkBoxCheckedHoverStyle),
      "QCheckBox::indicator:checked:hover {border-image: "
      "url(Resources/images/icon/btn_checkbox_pressed_hover.png);}",
      "QCheckBox::indicator:checked:hover {border-image: "
      "url(Resources/images/icon/btn_checkbox_pressed_hover_02.png);}",
      nullptr },
    { F(checkBoxDisabledStyle),
      "QCheckBox::indicator:disabled {border-image: "
      "url(Resources/images/icon/btn_checkbox_disable.png);color:#333333;}",
      nullptr, nullptr },
    { F(radioButtonStyle),
      "QRadioButton{font: 12px '\xe5\xbe\xae\xe8\xbd\xaf\xe9\x9b\x85\xe9\xbb\x91';color:#333333;}"
      "QRadioButton::indicator{width: 16px;height: 16px;}QRadioButton::indicator:unchecked{"
      "border-image: url(Resources/images/icon/btn_radio_normal.png);\t}",
      nullptr, nullptr },
    { F(radioUncheckedHoverStyle),
      "QRadioButton::indicator:unchecked:hover{border-image: "
      "url(Resources/images/icon/btn_radio_hover.png);}",
      nullptr, nullptr },
    { F(radioCheckedStyle),
      "QRadioButton::indicator:checked{border-image: url(Resources/images/icon/btn_radio_pressed.png);}",
      "QRadioButton::indicator:checked{border-image: "
      "url(Resources/images/icon/btn_radio_pressed_02.png);}",
      nullptr },
    { F(radioCheckedHoverStyle),
      "QRadioButton::indicator:checked:hover{border-image: "
      "url(Resources/images/icon/btn_radio_pressed_hover.png);}",
      "QRadioButton::indicator:checked:hover{border-image: "
      "url(Resources/images/icon/btn_radio_pressed_hover_02.png);}",
      nullptr },
    { F(radioDisabledStyle),
      "QRadioButton::indicator:disabled{border-image: "
      "url(Resources/images/icon/btn_radio_disable.png);color:#333333;}",
      nullptr, nullptr },
};

// A field that holds the path of a picture. Only the file name is stored, because the paths of the
// three themes differ in the folder alone, which kIcon fills in.
struct Picture
{
    const char *name;
    Field field;
    const char *file;
};

// Letter case matters and is not uniform: icon_appmanage.png stands beside icon_appNew.png.
const Picture kPictures[] = {
    { F(previewImage), "bg_preview.png" },
    { F(iconMessage), "icon_message.png" },
    { F(iconMessageHover), "icon_message_hover.png" },
    { F(iconContact), "icon_contact.png" },
    { F(iconContactHover), "icon_contact_hover.png" },
    { F(iconAppManage), "icon_appmanage.png" },
    { F(iconAppManageHover), "icon_appmanage_hover.png" },
    { F(iconDynamic), "icon_dynamic.png" },
    { F(iconDynamicHover), "icon_dynamic_hover.png" },
    { F(iconAppNew), "icon_appNew.png" },
    { F(iconAppNewHover), "icon_appNew_hover.png" },
};

#undef F

// The order has to be that of the list from ColourThemes::build(), since one index is used for
// both. The names also serve as folder names in the picture paths and as the source texts of the
// titles.
const char *const kThemes[] = { "ThemeGreen", "ThemeBlue", "ThemeGrey" };

} // namespace

class TestColourThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void slotValues_data();
    void slotValues();
    void identity_data();
    void identity();

private:
    // Built once and read by identity(); slotValues_data() builds a list of its own.
    QList<SysUIData> m_themes;
};

void TestColourThemes::initTestCase()
{
    m_themes = ColourThemes::build();
    // Qt Test runs no test function once initTestCase() has failed, so the fixed indexes 0 to 2
    // used below stay within the list.
    QCOMPARE(m_themes.size(), 3);
}

// Each entry of the two tables gives three rows, tagged like "ThemeBlue color4", so a failure
// names both the theme and the field.
void TestColourThemes::slotValues_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const QList<SysUIData> themes = ColourThemes::build();
    for (int theme = 0; theme < 3; ++theme) {
        for (const Slot &slot : kSlots) {
            // For color4 theme 0 gives #34BB9C, theme 1 #2b83fd and theme 2 #41B24E. For
            // rightBubbleImage theme 1 has a text of its own, while theme 2 meets a null pointer
            // and falls through to the green one.
            const char *value = theme == 1 && slot.blue ? slot.blue
                : theme == 2 && slot.grey                ? slot.grey
                                                         : slot.green;
            // The operator .* binds tighter than <<, so the field is read from the record first
            // and its text is then streamed into the row. The wanted text is read as UTF-8 because
            // radioButtonStyle holds bytes outside ASCII.
            QTest::addRow("%s %s", kThemes[theme], slot.name)
                << theme << QString::fromLatin1(slot.name) << themes.at(theme).*slot.field
                << QString::fromUtf8(value);
        }
        for (const Picture &picture : kPictures) {
            QTest::addRow("%s %s", kThemes[theme], picture.name)
                << theme << QString::fromLatin1(picture.name) << themes.at(theme).*picture.field
                << kIcon.arg(QLatin1String(kThemes[theme]), QLatin1String(picture.file));
        }
    }
}

void TestColourThemes::slotValues()
{
    // The theme and field columns are not fetched, as the row's tag already carries both.
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestColourThemes::identity_data()
{
    QTest::addColumn<int>("theme");
    for (int theme = 0; theme < 3; ++theme)
        QTest::newRow(kThemes[theme]) << theme;
}

void TestColourThemes::identity()
{
    QFETCH(int, theme);
    const SysUIData &record = m_themes.at(theme);
    const QString name = QLatin1String(kThemes[theme]);
    QCOMPARE(record.themeName, name);
    QCOMPARE(record.iconThemeName, name);
    // translate() returns its source text when no translation is installed, and the title wanted
    // is then the theme's plain name.
    QCOMPARE(record.themeTitle, QCoreApplication::translate("QObject", kThemes[theme]));
    QVERIFY(!record.skinFlag1);
    QVERIFY(!record.skinFlag2);
}

// No widget is created here, so QCoreApplication is enough and the test needs no display.
TOVANE_TEST_MAIN(TestColourThemes, QCoreApplication)
#include "tst_colour_themes.moc"
