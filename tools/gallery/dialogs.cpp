// The dialog buttons, edits, generic and notice dialogs, code-input row,
// timed notices and waiting window, in the default skin and in ThemeBlue.
#include "basedialogex.h"
#include "clineeditex.h"
#include "core/commonfun.h"
#include "cpushbttonwithmenu.h"
#include "cpushbuttoniconex.h"
#include "csearchlineeditex.h"
#include "cwaitloading.h"
#include "errormessage.h"
#include "gallery.h"
#include "inputbox.h"
#include "noticewidget.h"
#include "noticewidgetwithicon.h"
#include "pushbuttonex.h"
#include "records/account/sysuidata.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Saves the prompt that `run` opens modally, then closes it.
void saveModal(GalleryWriter &writer, const QString &name, const std::function<void()> &run)
{
    // The timer is queued before run() blocks, and fires inside the modal dialog's own event loop.
    // Closing the dialog ends that loop, which lets run() return. The name is copied into the
    // lambda, while the writer is held by reference and outlives the call.
    QTimer::singleShot(0, [&writer, name] {
        if (QWidget *running = QApplication::activeModalWidget()) {
            writer.save(running, name);
            running->close();
        }
    });
    run();
}

// Saves 23 pictures for each skin: 3 types by 3 states, 3 types by 4 states, and 2 menu buttons.
// Each combination gets a new widget, so no state carries over from the one before.
void pushButtons(GalleryWriter &writer, const QString &skin)
{
    const char *const states[] = {"rest", "checked", "disabled"};
    for (int type : {0, 1, 2}) {
        for (const char *state : states) {
            PushButtonEx button;
            button.setText(QStringLiteral("确定"));
            button.resize(CommonFun::scaleSizeByDpi(QSize(70, 30)));
            button.setStyleType(type);
            if (QLatin1String(state) == QLatin1String("checked")) {
                // The order matters: Qt ignores setChecked() on a button that is not checkable.
                button.setCheckable(true);
                button.setChecked(true);
            } else if (QLatin1String(state) == QLatin1String("disabled")) {
                button.setEnabled(false);
            }
            // The type fills the first place, then state and skin fill the other two together:
            // type 2 checked becomes "pushbutton-type2-checked-" and the skin's name.
            writer.save(&button, QStringLiteral("pushbutton-type%1-%2-%3").arg(type).arg(state, skin));
        }
    }

    const char *const iconStates[] = {"rest", "hover", "checked", "disabled"};
    for (int type : {0, 1, 2}) {
        for (const char *state : iconStates) {
            CPushButtonIconEx button;
            button.resize(CommonFun::scaleSizeByDpi(QSize(120, 30)));
            button.setCheckable(true);
            // The glyph is a private-use code point that follows the type: 0xE615 for type 2,
            // 0xE629 for types 0 and 1.
            const QString glyph(QChar(type == 2 ? 0xE615 : 0xE629));
            // The checked state belongs to the QPushButton inside this widget, hence the search
            // for the child. It is set before setIconText, so the icon and text are applied to a
            // button that is already checked.
            if (QLatin1String(state) == QLatin1String("checked"))
                button.findChild<QPushButton *>()->setChecked(true);
            button.setIconText(glyph, QStringLiteral("Search"), type);
            if (QLatin1String(state) == QLatin1String("hover")) {
                // Hover is made by sending an Enter event straight to the inner button, so the
                // picture does not depend on where the mouse pointer is.
                QEvent enter(QEvent::Enter);
                QApplication::sendEvent(button.findChild<QPushButton *>(), &enter);
            } else if (QLatin1String(state) == QLatin1String("disabled")) {
                button.setEnabled(false);
            }
            writer.save(&button, QStringLiteral("iconbutton-type%1-%2-%3").arg(type).arg(state, skin));
        }
    }

    for (const bool enabled : {true, false}) {
        CPushBttonWithMenu button;
        button.setText(QStringLiteral("More"));
        button.addMenuAction(QStringLiteral("Copy"));
        button.resize(CommonFun::scaleSizeByDpi(QSize(80, 30)));
        // The state is set after the text and the menu action, so both pictures differ only in
        // being enabled or not.
        button.setEnabled(enabled);
        writer.save(&button, QStringLiteral("menubutton-%1-%2").arg(enabled ? "rest" : "disabled", skin));
    }
}

void edits(GalleryWriter &writer, const QString &skin)
{
    CLineEditEx plain;
    plain.resize(CommonFun::scaleSizeByDpi(QSize(200, 30)));
    plain.setText(QStringLiteral("A line of text 中文"));
    writer.save(&plain, QStringLiteral("lineedit-text-%1").arg(skin));

    CLineEditEx deleting;
    deleting.resize(CommonFun::scaleSizeByDpi(QSize(200, 30)));
    deleting.setText(QStringLiteral("Choice one"));
    // The delete button joins an edit that already holds text, so the picture shows it beside a
    // filled line.
    deleting.addDeleteButton();
    writer.save(&deleting, QStringLiteral("lineedit-delete-%1").arg(skin));

    // The same password is saved twice, masked and readable, with the eye button in its matching
    // state. The mode and the button are set up before the visibility is chosen.
    for (const bool visible : {false, true}) {
        CLineEditEx password;
        password.resize(CommonFun::scaleSizeByDpi(QSize(200, 30)));
        password.setPasswordMode();
        password.addDisplayButton();
        password.setText(QStringLiteral("secret"));
        password.setPasswordVisible(visible);
        writer.save(&password, QStringLiteral("lineedit-eye-%1-%2").arg(visible ? "shown" : "hidden", skin));
    }

    // Four pictures: search types 1 and 2, each empty with its placeholder and filled with a
    // query.
    for (int type : {1, 2}) {
        for (const bool filled : {false, true}) {
            CSearchLineEditEx search;
            search.resize(CommonFun::scaleSizeByDpi(QSize(200, 30)));
            search.setPlaceholderText(QStringLiteral("Search"));
            search.setSearchType(type);
            if (filled)
                search.setText(QStringLiteral("query"));
            writer.save(&search, QStringLiteral("search-type%1-%2-%3").arg(type).arg(filled ? "filled" : "empty", skin));
        }
    }

    InputBox code;
    // The whole configuration is filled in before init() receives it; the countdown value and the
    // text are set on the finished box afterwards.
    InputBoxConfig codeConfig;
    codeConfig.placeholder = QStringLiteral("请输入验证码");
    codeConfig.maxLength = 6;
    codeConfig.pattern = QStringLiteral("[0-9]*");
    codeConfig.showVerifyCodeButton = true;
    codeConfig.showCountdown = true;
    code.init(codeConfig);
    code.resize(CommonFun::scaleSizeByDpi(QSize(320, 40)));
    // A fixed value keeps the picture the same from run to run.
    code.setCountdown(59);
    writer.save(&code, QStringLiteral("inputbox-code-%1").arg(skin));
    // The same box is saved a second time, so everything but the code button's state is carried
    // over from the first picture.
    code.setVerifyCodeDisabled(true);
    writer.save(&code, QStringLiteral("inputbox-code-disabled-%1").arg(skin));

    InputBox password;
    InputBoxConfig passwordConfig;
    passwordConfig.password = true;
    passwordConfig.showLeftLabel = true;
    // The label is a single private-use glyph, the same code point as on the icon buttons, and not
    // readable text.
    passwordConfig.leftLabelText = QString(QChar(0xE629));
    password.init(passwordConfig);
    password.resize(CommonFun::scaleSizeByDpi(QSize(320, 40)));
    password.setText(QStringLiteral("secret"));
    writer.save(&password, QStringLiteral("inputbox-password-%1").arg(skin));
}

// Builds each dialog from a table row, saves it without running it modally, and deletes it before
// the next. To add a case, add a row with a name of its own, because the name becomes part of the
// picture's file name.
void baseDialogs(GalleryWriter &writer, const QString &skin)
{
    // Type, flags and icon go to the BaseDialogEx constructor unchanged. The name does double
    // duty: it labels the picture and also picks the row whose size is adjusted.
    struct Row
    {
        int type;
        int flags;
        int icon;
        const char *name;
        QString content;
    };
    const QString longPrompt = QStringLiteral(
        "The local database may be damaged. Repairing it keeps your messages; the program "
        "restarts when the repair has finished.");
    // The flags are sums of single bits: 14 is 2 + 4 + 8, 14 | 32 is 46, and 2 | 16 | 64 is 82.
    // Rows of the same type can thus differ by flags alone, as the three of type 180 do.
    const Row rows[] = {
        {180, 14, 0, "prompt", QCoreApplication::translate("QObject", "sqlnotexist")},
        {180, 14 | 32, 0, "prompt-noremind", QStringLiteral("Leave the group?")},
        {180, 2 | 16 | 64, 0, "prompt-repair", longPrompt},
        {190, 6, 2, "notes", QStringLiteral("1. Faster start-up\n2. Fixes")},
        {200, 14, 0, "modify", QCoreApplication::translate("GroupNamePrompt", "groupNameColon")},
        {260, 14, 0, "notes-large", QStringLiteral("1. Faster start-up\n2. Fixes\n3. New skins")},
        {275, 14, 0, "set", QStringLiteral("回复内容(100字以内)：")},
    };
    for (const Row &row : rows) {
        auto *dialog
            = new BaseDialogEx(nullptr, QCoreApplication::translate("CMainWindowNew", "tip"),
                               row.content, row.type, row.flags, row.icon);
        // Type 200 is the row with an edit field to fill; the others show their content alone.
        if (row.type == 200)
            dialog->setEditText(QStringLiteral("Team"));
        // The long prompt is fitted after construction and before saving, so the picture has the
        // adjusted size. Renaming this row in the table means changing the name here as well.
        if (QLatin1String(row.name) == QLatin1String("prompt-repair"))
            dialog->adjustPromptSize();
        writer.save(dialog, QStringLiteral("basedialog-%1-%2").arg(QLatin1String(row.name), skin));
        // The dialog has no parent, so nothing else would free it.
        delete dialog;
    }
}

// The six message and input dialogs block while open and go through saveModal. Each lives in its
// own block, so it is destroyed before the next opens and saveModal finds the right active modal
// widget.
void errorMessages(GalleryWriter &writer, const QString &skin)
{
    {
        ErrorMessage dialog;
        saveModal(writer, QStringLiteral("errormessage-message-%1").arg(skin), [&] {
            dialog.showMessage(
                QCoreApplication::translate("SystemTrayManager", "tip"),
                QCoreApplication::translate("SystemTrayManager", "linkServerTimeoutRetry"));
        });
    }
    {
        // The labels for the sure and cancel buttons are given at construction, already
        // translated.
        ErrorMessage dialog(QCoreApplication::translate("QObject", "sure"),
                            QCoreApplication::translate("QObject", "cancel"));
        saveModal(writer, QStringLiteral("errormessage-confirm-%1").arg(skin), [&] {
            dialog.showConfirmMessage(
                QCoreApplication::translate("CMainWindowNew", "tip"),
                QCoreApplication::translate("QObject", "localDatabseMayError"));
        });
    }
    {
        ErrorMessage dialog(QCoreApplication::translate("QObject", "sure"),
                            QCoreApplication::translate("QObject", "cancel"));
        saveModal(writer, QStringLiteral("errormessage-text-%1").arg(skin),
                  [&] { dialog.showTextInput(QStringLiteral("Auto reply"), QStringLiteral("I am away.")); });
    }
    {
        ErrorMessage dialog(QCoreApplication::translate("QObject", "sure"),
                            QCoreApplication::translate("QObject", "cancel"));
        saveModal(writer, QStringLiteral("errormessage-line-%1").arg(skin),
                  [&] { dialog.showLineInput(QStringLiteral("New group")); });
    }
    {
        ErrorMessage dialog(QCoreApplication::translate("QObject", "sure"),
                            QCoreApplication::translate("QObject", "cancel"));
        saveModal(writer, QStringLiteral("errormessage-tag-%1").arg(skin),
                  [&] { dialog.showTagInput(QStringLiteral("New tag")); });
    }
    {
        ErrorMessage dialog;
        saveModal(writer, QStringLiteral("errormessage-keyword-%1").arg(skin), [&] { dialog.showKeywordTip(); });
    }
    for (int kind : {0, 1, 2}) {
        ErrorMessage dialog;
        // This call returns with the dialog open, unlike those above, so the picture is taken
        // directly and the dialog closed by hand.
        dialog.showHotKeyConflict(
            QCoreApplication::translate("CMainWindowNew", "hotkeyConflict"), kind);
        writer.save(&dialog, QStringLiteral("errormessage-hotkey%1-%2").arg(kind).arg(skin));
        dialog.close();
    }
}

void notices(GalleryWriter &writer, const QString &skin)
{
    // No parent is given here, so the notice is deleted by hand once saved.
    auto *pill = new NoticeWidget;
    pill->setNotice(QCoreApplication::translate("VoteWidget", "deleteSuccess"), 60);
    writer.save(pill, QStringLiteral("notice-pill-%1").arg(skin));
    delete pill;

    // The owner on the stack is the parent of the notice with the icon and deletes it when the
    // function ends; a delete here is not needed.
    QWidget owner;
    auto *withIcon = new NoticeWidgetWithIcon(&owner);
    withIcon->setFontSize(14, 12);
    withIcon->setNoticeSize(220, 36);
    withIcon->setNoticeInfo(QString(QChar(0xF657)),
                            QCoreApplication::translate("QObject", "verifyCodeErrorInputAgain"),
                            60, true);
    writer.save(withIcon, QStringLiteral("notice-icon-%1").arg(skin));

    // Lives on the stack and is saved without a modal loop, so nothing has to end the wait.
    CWaitLoading waiting;
    waiting.setWindowTitleText(QCoreApplication::translate("QObject", "checkDatabase"));
    waiting.setText(QCoreApplication::translate("QObject", "waitMonmentForDatabaseCheck"));
    writer.save(&waiting, QStringLiteral("waitloading-%1").arg(skin));
}

} // namespace

int galleryDialogs(GalleryWriter &writer)
{
    const SysUIData blue = galleryBlueTheme();
    // The current skin is copied before the loop changes it, so the first pass really uses the
    // defaults.
    const SysUIData defaults = CommonFun::getCurrentSkin();
    for (const SysUIData &skin : {defaults, blue}) {
        // The skin is switched before any widget of the pass is built. The theme's name ends each
        // picture's name, so the second pass does not overwrite the first. The blue skin is still
        // current on return.
        CommonFun::setCurrentSkin(skin);
        pushButtons(writer, skin.themeName);
        edits(writer, skin.themeName);
        baseDialogs(writer, skin.themeName);
        errorMessages(writer, skin.themeName);
        notices(writer, skin.themeName);
    }
    return writer.failures();
}
