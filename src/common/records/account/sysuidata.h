#pragma once

#include <QColor>
#include <QString>

// One skin: the colours every window paints with, the navigation pictures, the
// chat-bubble pictures with their margins and paddings, and the check-box and
// radio-button style sheets. Two flags and 73 texts, in an order the plug-ins
// share. A skin without a theme name counts as empty.
class SysUIData
{
public:
    SysUIData();
    SysUIData(const SysUIData &other);
    SysUIData &operator=(const SysUIData &other);
    ~SysUIData();

    void copyFrom(const SysUIData &other);
    bool isEmpty() const;

    // The picture's file name ends in its four stretch margins,
    // "<name>_<left>_<top>_<right>_<bottom>.<ext>"; they give the border-image
    // and margin texts. A name without four margins leaves both unchanged.
    void setLeftBubbleImage(const QString &fileName);
    void setRightBubbleImage(const QString &fileName);

    // The bubble's padding less the bubble picture's margins (the margin text
    // its image setter wrote), as "<l>px <t>px <r>px <b>px". A padding or
    // margin text of fewer than four numbers is stored as given.
    void setLeftBubblePadding(const QString &padding);
    void setRightBubblePadding(const QString &padding);

    // "RRGGBBAA" in hexadecimal digits; alpha 255 for an empty text.
    static QColor hexToColor(const QString &hex);
    // "#RRGGBB" (the "#" optional) as "R,G,B" in decimal.
    static QString hexToRgbText(const QString &hex);

    // Writes the built-in green skin into exactly the members it defines and
    // flag 2; every other member keeps its value.
    void fillDefaultSkin();

    bool skinFlag1 = false;
    bool skinFlag2 = false;
    QString themeName;
    QString themeTitle;
    QString skinText3;
    QString color4;
    QString skinText5;
    QString color6;
    QString color7;
    QString color8;
    QString color9;
    QString color10;
    QString color11;
    QString color12;
    QString color13;
    QString skinText14;
    QString color15;
    QString color16;
    QString color17;
    QString color18;
    QString color19;
    QString skinText20;
    QString skinText21;
    QString skinText22;
    QString skinText23;
    QString previewImage;
    QString leftBubbleImage;
    QString leftBubbleMargin;
    QString leftBubblePadding;
    QString rightBubbleImage;
    QString rightBubbleMargin;
    QString rightBubblePadding;
    QString iconThemeName;
    QString iconMessage;
    QString iconMessageHover;
    QString iconContact;
    QString iconContactHover;
    QString iconAppManage;
    QString iconAppManageHover;
    QString iconDynamic;
    QString iconDynamicHover;
    QString iconAppNew;
    QString iconAppNewHover;
    QString color42;
    QString color43;
    QString color44;
    QString color45;
    QString color46;
    QString color47;
    QString color48;
    QString color49;
    QString color50;
    QString color51;
    QString color52;
    QString color53;
    QString color54;
    QString color55;
    QString color56;
    QString color57;
    QString color58;
    QString color59;
    QString color60;
    QString color61;
    QString color62;
    QString skinText63;
    QString checkBoxStyle;
    QString checkBoxUncheckedHoverStyle;
    QString checkBoxCheckedStyle;
    QString checkBoxCheckedHoverStyle;
    QString checkBoxDisabledStyle;
    QString radioButtonStyle;
    QString radioUncheckedHoverStyle;
    QString radioCheckedStyle;
    QString radioCheckedHoverStyle;
    QString radioDisabledStyle;
};
