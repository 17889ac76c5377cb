#pragma once

#include <QString>

// Text from outside on its way into a page script: a JSON string literal, so
// the page receives exactly the text and nothing in it runs.
class ScriptLiteral
{
public:
    static QString quoted(const QString &text);
};
