#pragma once

#include <QString>

// Text from outside (a message, a card) placed as a CSS value into a page's
// style: each is kept only when it is of the kind it is placed as, so it can
// neither end its declaration nor add others (a background fetched from a
// sender's address, an overlay). An empty result means "leave it out".
class CssValue
{
public:
    // A font family name: letters, digits, spaces, "-", "_" and ".", 1 to 50
    // of them; trimmed.
    static QString fontFamily(const QString &text);
    // A length without its unit: a positive number of up to three digits and
    // two decimals; trimmed.
    static QString number(const QString &text);
    // A colour: "#" with three or six hexadecimal digits, or a colour's name.
    static QString colour(const QString &text);
    // Any address as a quoted url() whose text stays one string.
    static QString url(const QString &address);
};
