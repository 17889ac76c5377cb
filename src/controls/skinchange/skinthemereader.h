#pragma once

#include <QList>
#include <QString>

class SysUIData;

// Reads the personality themes of a theme file: UTF-8 JSON, with or without a
// byte-order mark, whose "theme-configs" / "theme-config" array holds one
// object per theme. Each theme starts as a copy of the base theme (ThemeGreen)
// and has every field its keys feed overwritten: a missing key, or a leaf that
// is not a text, empties the field.
class SkinThemeReader
{
public:
    SkinThemeReader() = delete;

    // False when the bytes are not UTF-8 JSON (the list is left alone); a JSON text of
    // another shape gives no theme.
    static bool readThemes(const QByteArray &fileBytes, const SysUIData &base,
                           QList<SysUIData> *themes);
};
