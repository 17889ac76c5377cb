// The version check's windows: the new-version dialog per release and
// language, the search popup at one, three and six dots, and the boxes the
// check shows.
#include "basedialogex.h"
#include "core/commonfun.h"
#include "dialogs/updateissearching.h"
#include "dialogs/upgradedialog.h"
#include "gallery.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

namespace {

const char kUpgradeChangeLog[] = "1. 新增消息已读回执，发送后可查看对方是否已读\n"
                                 "2. 优化大文件传输速度\n3. 修复了部分已知问题";

// Writes the language and returns the value it replaced, so handing that result back later
// restores the setting. If there was none, the result is a null QVariant, and passing it in
// removes the key instead of storing an empty value.
QVariant setUpgradeLanguage(const QVariant &language)
{
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    const QVariant before = settings.value(QStringLiteral("languageSetting/language"));
    if (language.isNull())
        settings.remove(QStringLiteral("languageSetting/language"));
    else
        settings.setValue(QStringLiteral("languageSetting/language"), language);
    // Puts the change on disk now, so code that opens the ini file on its own reads the new
    // language.
    settings.sync();
    return before;
}

// Builds a new dialog for each picture, so nothing carries over from one to the next. A forced
// update hides both ways to put it off: the close button and the choice not to be reminded.
void saveUpgradeDialog(GalleryWriter &writer, int mode, const QString &name, bool forced,
                       const QString &changeLog = QString::fromUtf8(kUpgradeChangeLog))
{
    UpgradeDialog dialog(mode);
    dialog.setVersion(QStringLiteral("5.45.0.0"));
    dialog.setUpdateSize(12345678);
    dialog.setDescription(changeLog);
    if (forced) {
        dialog.setCloseButtonVisible(false);
        dialog.setNoRemindVisible(false);
    }
    writer.save(&dialog, name);
}

// The title and button are keys looked up in the given context, but the text must arrive
// translated, since some callers add a character to it. A null button leaves the box with the
// buttons its flags give it.
void saveUpgradeBox(GalleryWriter &writer, const char *context, const char *title,
                    const QString &text, int flags, int icon, const char *button,
                    const QString &name)
{
    BaseDialogEx box(nullptr, QCoreApplication::translate(context, title), text, 180, flags, icon);
    if (button) {
        // The same number must go to both calls, as it says which button gets the text and becomes
        // the default.
        box.setButtonText(8, QCoreApplication::translate(context, button), QSize(70, 30));
        box.setDefaultButton(8);
    }
    writer.save(&box, name);
}

} // namespace

int galleryUpgrade(GalleryWriter &writer)
{
    // The earlier language is kept for the last step, which puts it back.
    const QVariant language = setUpgradeLanguage(QStringLiteral("zh_CN"));

    saveUpgradeDialog(writer, 0, QStringLiteral("dialog-normal"), false);
    saveUpgradeDialog(writer, 1, QStringLiteral("dialog-gray"), false);
    saveUpgradeDialog(writer, 2, QStringLiteral("dialog-beta"), false);
    saveUpgradeDialog(writer, 0, QStringLiteral("dialog-forced"), true);
    // Twelve numbered lines, to show the dialog with far more text than the usual three.
    QString longLog;
    for (int line = 1; line <= 12; ++line)
        longLog += QStringLiteral("%1. 改进了会话列表、通讯录和工作台在高分辨率屏幕上的显示效果\n")
                       .arg(line);
    saveUpgradeDialog(writer, 0, QStringLiteral("dialog-longlog"), false, longLog);

    UpdateIsSearching popup;
    popup.showPopup();
    // With the timer stopped, only the calls below add dots. A tick in between would make the
    // number in a picture's name wrong.
    popup.dotTimer()->stop();
    // Each call advances the popup one step, so all six are needed although only steps 1, 3 and 6
    // are saved.
    for (int dots = 1; dots <= 6; ++dots) {
        popup.slot_changeLineWord();
        if (dots == 1 || dots == 3 || dots == 6)
            writer.save(&popup, QStringLiteral("searching-%1").arg(dots));
    }
    popup.closePopup();

    const char *context = "upGrade";
    saveUpgradeBox(writer, context, "update",
                   QCoreApplication::translate(context, "versionupdated"), 10, 2, "sure",
                   QStringLiteral("box-latest"));
    // The full-width exclamation mark is added after the translation and is not part of the key.
    saveUpgradeBox(writer, context, "update",
                   QCoreApplication::translate(context, "versionqueryfailed") + QChar(0xFF01), 10,
                   5, "close", QStringLiteral("box-queryfailed"));
    saveUpgradeBox(writer, context, "tip",
                   QCoreApplication::translate(context, "serviceUnavailableTryAgainLater"), 14, 0,
                   nullptr, QStringLiteral("box-unavailable"));
    saveUpgradeBox(writer, context, "tip",
                   QCoreApplication::translate(context, "versiondetectedfailed") + QChar(0xFF01),
                   14, 0, nullptr, QStringLiteral("box-detectionfailed"));
    saveUpgradeBox(writer, context, "tip",
                   QCoreApplication::translate(context, "upgradeStartFailed"), 10, 5, "sure",
                   QStringLiteral("box-startfailed"));

    // Only the other language's catalogue, as the program loads it: a key
    // that one leaves empty shows as it stands.
    QCoreApplication::removeTranslator(galleryChineseCatalogue());
    for (const char *other : { "ja", "uk" }) {
        // Changed before the dialogs are built, so that setting and catalogue agree when they read
        // them.
        setUpgradeLanguage(QString::fromLatin1(other));
        QTranslator translator;
        // If the catalogue does not load, no translator is installed; the dialogs are still saved,
        // with their keys as text, and the removal below does nothing.
        if (translator.load(QStringLiteral("Resources/Language/IM_%1.qm").arg(other)))
            QCoreApplication::installTranslator(&translator);
        for (int mode = 0; mode <= 2; ++mode)
            saveUpgradeDialog(writer, mode, QStringLiteral("dialog-%1-%2").arg(other).arg(mode),
                              false);
        // Taken out before the next round, or the Japanese texts could fill in for keys the
        // Ukrainian catalogue lacks.
        QCoreApplication::removeTranslator(&translator);
    }
    // Undoes the two changes that outlast this function, the removed catalogue and the language in
    // the ini file.
    QCoreApplication::installTranslator(galleryChineseCatalogue());
    setUpgradeLanguage(language);
    return writer.failures();
}
