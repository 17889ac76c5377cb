// The face scan window: the capture page with a synthetic frame in an empty,
// half and full ring and each hint, the first-use page with the password
// hidden and shown, and a notice; in the default skin and in ThemeBlue.
#include "gallery.h"

#include "camera/syntheticface.h"
#include "core/commonfun.h"
#include "engine/tovanefacedetect.h"
#include "manager/cfacedetectmgr.h"
#include "noticewidgetwithicon.h"
#include "records/account/sysuidata.h"
#include "scan/programmerface.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <opencv2/core.hpp>

namespace {

// All capture steps share this one picture. cv::Mat takes rows before columns, so the frame is 320
// wide and 240 high; it is mirrored before it becomes a pixmap.
QPixmap galleryFaceFrame()
{
    cv::Mat frame(240, 320, CV_8UC3);
    SyntheticFace::drawFrame(frame, 1, 15);
    return QPixmap::fromImage(TovaneFaceDetect::matToQImage(TovaneFaceDetect::mirrorFrame(frame)));
}

// Takes every picture of one skin and ends each picture name with the skin's name, so skins with
// different names do not overwrite each other.
void galleryFaceWindow(GalleryWriter &writer, const QString &skin)
{
    ProgrammerFace *window = ProgrammerFace::instance();
    const QPixmap frame = galleryFaceFrame();
    window->slot_initModels(0, true);
    struct Step
    {
        const char *name;
        int angle;
        int clarity;
        int status;
    };
    const Step steps[] = { { "capture-empty-move", 0, 9, 0 },
                           { "capture-half-move", 4, 9, 0 },
                           { "capture-blink", 6, 9, 0 },
                           { "capture-full-recognition", 7, 9, 1 },
                           { "capture-light", 7, 2, 0 } };
    // Each step feeds the window by hand: "capture-half-move" passes angle 4, clarity 9 and status
    // 0 and is saved as face-capture-half-move- plus the skin.
    for (const Step &step : steps) {
        window->slot_sendCatchImage(step.angle, step.clarity, 0, frame, step.status);
        writer.save(window, QStringLiteral("face-%1-%2").arg(QLatin1String(step.name), skin));
    }

    window->slot_compareingroupFinish(true, 17, QString(), QString(), 0, 0.5f);
    auto *edit = window->findChild<QLineEdit *>(QStringLiteral("accountLineEdit"));
    edit->setText(QStringLiteral("secret"));
    writer.save(window, QStringLiteral("face-password-hidden-%1").arg(skin));
    // The first call shows the typed text and the second hides it again, so the window, which is
    // only hidden between skins, is not left with a readable password.
    window->slot_showCheckPasswordContent();
    writer.save(window, QStringLiteral("face-password-shown-%1").arg(skin));
    window->slot_showCheckPasswordContent();

    // The check must run on an empty field to bring up the notice. The notice is looked up
    // afterwards, and without one its picture is left out.
    edit->clear();
    window->slot_checkPassword();
    if (auto *notice = window->findChild<NoticeWidgetWithIcon *>())
        writer.save(notice, QStringLiteral("face-notice-%1").arg(skin));
    window->hide();
}

} // namespace

int galleryFace(GalleryWriter &writer)
{
    const SysUIData blue = galleryBlueTheme();
    // Copied before the loop, because the loop itself changes the current skin.
    const SysUIData defaults = CommonFun::getCurrentSkin();
    for (const SysUIData &skin : { defaults, blue }) {
        CommonFun::setCurrentSkin(skin);
        galleryFaceWindow(writer, skin.themeName);
    }
    delete ProgrammerFace::instance();
    // The face thread ends before the program does.
    QThread *thread = CFaceDetectMgr::instance()->workerThread();
    // quit() only asks the thread's event loop to return; wait() blocks until the thread has
    // really ended.
    thread->quit();
    thread->wait();
    return writer.failures();
}
