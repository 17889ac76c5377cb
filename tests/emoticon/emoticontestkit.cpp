/*
 * Builds what the emoticon tests run on: a signed-in user, pictures and zips made in memory or on
 * disk, and clicks on a window's controls. An Environment has to outlive the code under test,
 * because CommonFun and the application context hold plain pointers to objects it owns. The file
 * helpers report failure through their return value, so a test has to check it.
 */
#include "emoticontestkit.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/emoticonpaths.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"

#include "ciconbuttonex.h"
#include "pushbuttonex.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace EmoticonTestKit {

Environment::Environment(const QString &userId)
    : m_context(std::make_unique<AppContext>())
    , m_account(std::make_unique<LoginUserInfo>())
{
    // The id goes in first, since userFolder() reads it from the account when the folder is made
    // at the end.
    m_account->userId = userId;
    m_context->setLoginUserInfo(m_account.get());
    MyProfileData profile;
    profile.card.userId = userId;
    m_context->setMyProfile(profile);
    CommonFun::setAppContext(m_context.get());
    QDir().mkpath(userFolder());
}

Environment::~Environment()
{
    // Runs before the members are destroyed, so CommonFun drops its pointer while the context
    // still exists.
    CommonFun::setAppContext(nullptr);
}

QString Environment::userFolder() const
{
    return EmoticonPaths::userFolder(m_account->userId);
}

QByteArray pngBytes(int seed)
{
    QImage image(4, 4, QImage::Format_RGB32);
    // The top 24 bits of the 32-bit product become the colour: seed 1 gives 0x9e3779b1 and so the
    // fill 0x9e3779. The first pixel then holds the seed's low 24 bits themselves, which keeps two
    // seeds apart even if their fills were alike.
    image.fill(QColor::fromRgb(QRgb(0xff000000u | quint32(seed * 2654435761u) >> 8)));
    image.setPixel(0, 0, qRgb(seed & 0xff, (seed >> 8) & 0xff, (seed >> 16) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString workerText(const char *key)
{
    return QCoreApplication::translate("CImageThread", key);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both come back as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePicture(const QString &path, int seed)
{
    return writeFile(path, pngBytes(seed));
}

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            return false;
        file.write(entry.second);
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

bool clickControl(QWidget *window, const char *name)
{
    const QString objectName = QLatin1String(name);
    // The lookup goes by type, so a plain button of the same name is reached only when neither
    // styled kind has it. A styled control without an inner push button ends the search with
    // false.
    if (auto *glyph = window->findChild<CIconButtonEx *>(objectName)) {
        auto *inner = glyph->findChild<QPushButton *>();
        if (!inner)
            return false;
        QTest::mouseClick(inner, Qt::LeftButton);
        return true;
    }
    if (auto *styled = window->findChild<PushButtonEx *>(objectName)) {
        auto *inner = styled->findChild<QPushButton *>();
        if (!inner)
            return false;
        inner->click();
        return true;
    }
    if (auto *button = window->findChild<QAbstractButton *>(objectName)) {
        button->click();
        return true;
    }
    return false;
}

} // namespace EmoticonTestKit
