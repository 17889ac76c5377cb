#pragma once

#include <QByteArray>
#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringRef>
#include <QStringView>

// How a piece of a log message becomes text, the same for the shared stream of
// CLogManger and for a statement's own buffer: text unchanged, "const char *"
// and byte arrays read as UTF-8 (a null pointer adds nothing), integers in
// decimal, floating-point values with six significant digits, a bool as 0 or 1
// and a pointer in hexadecimal with "0x", as a default QTextStream writes them.
namespace LogText {

inline void append(QString &text, const char *piece)
{
    if (piece)
        text += QString::fromUtf8(piece);
}
inline void append(QString &text, const QString &piece)
{
    text += piece;
}
inline void append(QString &text, QLatin1String piece)
{
    text += piece;
}
inline void append(QString &text, const QStringRef &piece)
{
    text += piece;
}
inline void append(QString &text, QStringView piece)
{
    text.append(piece);
}
inline void append(QString &text, const QByteArray &piece)
{
    text += QString::fromUtf8(piece);
}
inline void append(QString &text, QChar piece)
{
    text += piece;
}
inline void append(QString &text, char piece)
{
    text += QChar::fromLatin1(piece);
}
inline void append(QString &text, bool piece)
{
    text += QLatin1Char(piece ? '1' : '0');
}
inline void append(QString &text, short piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, unsigned short piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, int piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, unsigned int piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, long piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, unsigned long piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, long long piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, unsigned long long piece)
{
    text += QString::number(piece);
}
inline void append(QString &text, float piece)
{
    text += QString::number(double(piece), 'g', 6);
}
inline void append(QString &text, double piece)
{
    text += QString::number(piece, 'g', 6);
}
inline void append(QString &text, const void *piece)
{
    text += QLatin1String("0x") + QString::number(reinterpret_cast<quintptr>(piece), 16);
}

} // namespace LogText
