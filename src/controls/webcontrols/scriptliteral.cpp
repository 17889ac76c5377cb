/*
 * Builds the literal by letting the compact JSON writer quote the text.
 */
#include "scriptliteral.h"

#include "json/jsonaccess.h"

QString ScriptLiteral::quoted(const QString &text)
{
    return JsonAccess::writeCompact(JsonAccess::fromText(text));
}
