/*
 * Judges a zip entry by its declared data alone, without reading its contents: refusalReason runs
 * the checks in turn and answers with the first that applies, so an entry failing several of them
 * still gives one reason.
 */
#include "custom/zipentryguard.h"

#include <QRegularExpression>
#include <QStringList>

#include <quazip/quazipfileinfo.h>

namespace {

constexpr quint64 kRatioFloorBytes = 1024 * 1024;
// With 2,000 bytes compressed the limit is 2,000,000, so a declared 2 MiB (2,097,152) is refused;
// 2,098 compressed bytes would let it pass.
constexpr quint64 kMaxRatio = 1000;
// A mode of 0120777 masked with this leaves 0120000, a link; 0100644 leaves 0100000 and passes.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixSymbolicLink = 0120000;

bool isAbsoluteZipEntryName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

bool hasParentFolderComponent(const QString &name)
{
    // Compiled once: a pack can hold tens of thousands of entries.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Whole components are compared, so "a\..\b" is refused while "a..b/c" passes.
    return name.split(separators).contains(QStringLiteral(".."));
}

bool isSymbolicLinkEntry(const QuaZipFileInfo64 &info)
{
    // The Unix mode in the external attributes' upper half, whatever host
    // the archive claims.
    return ((info.externalAttr >> 16) & kUnixTypeMask) == kUnixSymbolicLink;
}

} // namespace

namespace ZipEntryGuard {

QString refusalReason(const QuaZipFileInfo64 &info)
{
    const QString &name = info.name;
    if (name.contains(QChar(0)))
        return QStringLiteral("name holds NUL");
    if (isAbsoluteZipEntryName(name))
        return QStringLiteral("absolute name");
    if (hasParentFolderComponent(name))
        return QStringLiteral("parent folder in name");
    if (isSymbolicLinkEntry(info))
        return QStringLiteral("symbolic link");
    if (info.uncompressedSize > kRatioFloorBytes
        && info.uncompressedSize > kMaxRatio * info.compressedSize)
        return QStringLiteral("compression ratio");
    return QString();
}

} // namespace ZipEntryGuard
