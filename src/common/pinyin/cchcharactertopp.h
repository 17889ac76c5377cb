#pragma once

#include <QByteArray>
#include <QString>

// Chinese texts to pinyin, for matching names against what users type in
// Latin letters. Each character is encoded in GBK; its GB2312 zone and
// position give the code that the syllable table maps to one reading.
class CChCharacterToPP
{
public:
    // The one converter, made on first use.
    static CChCharacterToPP *instance();

    // The lower-case pinyin of the text, the syllables run together; Latin
    // letters, digits and punctuation pass through lower-cased. With
    // `firstCharOnly`, of the first character alone.
    static QString toPinyin(const QString &text, bool firstCharOnly);
    // One lower-case letter per character: the first letter of its syllable,
    // or the character itself when it is ASCII.
    static QString toPinyinInitials(const QString &text);

    virtual ~CChCharacterToPP();

private:
    CChCharacterToPP() = default;
};

// The upper-case syllable of a GB2312 code (zone x 100 + position); "?" for a
// code the table has no entry for.
QByteArray pinyinSyllableForCode(unsigned code);
