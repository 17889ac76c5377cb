// A download's file takes the target's place by name, and a local writer may
// exchange the ".tmp" with a file of its own between the check of the name and
// the rename. The program interposes the rename calls to make that exchange at
// exactly that moment: whatever the race, the file that was at the target
// stays until the download's own file is proven in its place, and nothing the
// download cannot prove its own is removed.
#include "testmain.h"
#include "transfer/exclusivedownloadfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The exchange a local writer makes: the download's file goes aside and the
// decoy takes its name, once, just before the rename of `watched` runs.
struct NameExchange
{
    QByteArray watched;
    QByteArray aside;
    QByteArray decoy;
    bool armed = false;
    int made = 0;
};

NameExchange &exchange()
{
    static NameExchange state;
    return state;
}

using RenameCall = int (*)(const char *, const char *);
using RenameAtCall = int (*)(int, const char *, int, const char *);
using RenameAt2Call = int (*)(int, const char *, int, const char *, unsigned int);

RenameCall systemRename()
{
    static const auto call = reinterpret_cast<RenameCall>(::dlsym(RTLD_NEXT, "rename"));
    return call;
}

RenameAtCall systemRenameAt()
{
    static const auto call = reinterpret_cast<RenameAtCall>(::dlsym(RTLD_NEXT, "renameat"));
    return call;
}

RenameAt2Call systemRenameAt2()
{
    static const auto call = reinterpret_cast<RenameAt2Call>(::dlsym(RTLD_NEXT, "renameat2"));
    return call;
}

// Whether `from` names the watched file (whole, or its name in a folder).
bool namesWatched(const char *from)
{
    const QByteArray name(from);
    const QByteArray &watched = exchange().watched;
    return name == watched || (!name.contains('/') && watched.endsWith('/' + name));
}

void exchangeBeforeRename(const char *from)
{
    NameExchange &state = exchange();
    if (!state.armed || !namesWatched(from))
        return;
    state.armed = false;
    if (systemRename()(state.watched.constData(), state.aside.constData()) == 0
        && systemRename()(state.decoy.constData(), state.watched.constData()) == 0)
        ++state.made;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int rename(const char *from, const char *to) noexcept
{
    exchangeBeforeRename(from);
    return systemRename()(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    exchangeBeforeRename(from);
    return systemRenameAt()(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags) noexcept
{
    exchangeBeforeRename(from);
    return systemRenameAt2()(fromFolder, from, toFolder, to, flags);
}

class TestTransferRenameRace : public QObject
{
    Q_OBJECT

private slots:
    void moveOnto_data();
    void moveOnto();
};

void TestTransferRenameRace::moveOnto_data()
{
    QTest::addColumn<bool>("targetThere"); // a file the user has at the target
    QTest::addColumn<bool>("raced"); // the names exchanged just before the rename

    QTest::newRow("over a file") << true << false;
    QTest::newRow("to a free name") << false << false;
    QTest::newRow("over a file, the names exchanged") << true << true;
    QTest::newRow("to a free name, the names exchanged") << false << true;
}

void TestTransferRenameRace::moveOnto()
{
    QFETCH(bool, targetThere);
    QFETCH(bool, raced);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("picture.png"));
    const QString temporary = target + QStringLiteral(".tmp");
    const QString aside = folder.filePath(QStringLiteral("aside"));
    const QString decoy = folder.filePath(QStringLiteral("decoy"));
    if (targetThere)
        QVERIFY(writeFile(target, "the user's file"));
    QVERIFY(writeFile(decoy, "the decoy"));

    ExclusiveDownloadFile download(temporary);
    QCOMPARE(download.open(0), ExclusiveDownloadFile::Opening::Opened);
    QCOMPARE(download.file()->write("the download"), qint64(12));

    NameExchange &state = exchange();
    state = NameExchange();
    state.watched = QFile::encodeName(temporary);
    state.aside = QFile::encodeName(aside);
    state.decoy = QFile::encodeName(decoy);
    state.armed = raced;
    const bool moved = download.moveOnto(target);
    state.armed = false;
    QCOMPARE(state.made, raced ? 1 : 0);

    if (!raced) {
        QVERIFY2(moved, qPrintable(download.errorString()));
        QCOMPARE(fileBytes(target), QByteArray("the download"));
        QVERIFY(!QFileInfo::exists(temporary));
        QCOMPARE(download.path(), target);
        return;
    }
    QVERIFY(!moved);
    QVERIFY(!download.errorString().isEmpty());
    // The user's file is at the target still; with none there, nothing the
    // download did not write is reported as its file.
    if (targetThere)
        QCOMPARE(fileBytes(target), QByteArray("the user's file"));
    // Nothing was removed that was not the download's: the decoy and the
    // download's own file are both somewhere in the folder.
    QStringList contents;
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
        contents << QString::fromLatin1(fileBytes(folder.filePath(name)));
    contents.sort();
    QStringList expected { QStringLiteral("the decoy"), QStringLiteral("the download") };
    if (targetThere)
        expected << QStringLiteral("the user's file");
    expected.sort();
    QCOMPARE(contents, expected);
}

TOVANE_TEST_MAIN(TestTransferRenameRace, QCoreApplication)
#include "tst_transfer_rename_race.moc"
