/*
 * Shows a campaign page in a frameless window and carries messages between the page and the face
 * scan. The page's call startFaceCompare brings up the ProgrammerFace window, whose signals for
 * the camera and the result come back to the two slot_callJsMethod overloads and run scripts in
 * the page. In the other direction, signal_close reaches the scan's slot_close. Whether a close
 * request really closes the window depends on m_closeGuard, which closeEvent checks first.
 */
#include "programmersdaywebpage.h"
#include "ui_programmersdaywebpage.h"

#include "camera/ccamerads.h"
#include "core/commonfun.h"
#include "json/jsonaccess.h"
#include "log/clogmanger.h"
#include "qcefview/pageviewsupport.h"
#include "records/account/sysuidata.h"
#include "scan/programmerface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <json/json.h>

namespace {

// These code points lie in Unicode's private use area: they show as symbols only in an icon font
// that defines them.
const QString kCampaignMinGlyph(QChar(0xE62A));
const QString kCampaignMaxGlyph(QChar(0xE62B));
const QString kCampaignRestoreGlyph(QChar(0xE635));
const QString kCampaignCloseGlyph(QChar(0xE62C));

} // namespace

ProgrammersDayWebPage::ProgrammersDayWebPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ProgrammersDayWebPage)
    , m_embedded(embedded)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    // An accepted close deletes the object, so it must be created with new, and plain pointers to
    // it end there. A close that closeEvent ignores deletes nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setWindowTitle(tr("ProgrammersDayWebPage"));

    // The painted band covers the title bar, 30 px. (The frame's own height
    // is no measure here: the form has given it a size before any layout.)
    ui->bgWidget->setTitleHeight(ui->titleWidget->minimumHeight());
    ui->bgWidget->setSkinData(CommonFun::getCurrentSkin());

    // Only a window of its own needs the title bar's buttons; an embedded page hides the whole bar
    // and gives up the margins.
    if (!m_embedded) {
        connect(ui->btnClose, &CIconButtonEx::clicked, this, &ProgrammersDayWebPage::slot_close);
        connect(ui->btnMax, &CIconButtonEx::clicked, this, &ProgrammersDayWebPage::slot_max);
        connect(ui->btnMin, &CIconButtonEx::clicked, this, &ProgrammersDayWebPage::slot_min);
        ui->btnMin->setIconText(kCampaignMinGlyph, 12, 2);
        ui->btnMin->setToolTip(tr("min"));
        ui->btnMax->setIconText(kCampaignMaxGlyph, 12, 2);
        ui->btnMax->setToolTip(tr("max"));
        ui->btnClose->setIconText(kCampaignCloseGlyph, 12, 3);
        ui->btnClose->setToolTip(tr("close"));
        for (CIconButtonEx *button : { ui->btnMin, ui->btnMax, ui->btnClose })
            button->setFlat(true);
        ui->btnClose->setIconSize(QSize(18, 18));
        ui->btnClose->setCheckable(true);
        ui->btnClose->setAutoDefault(true);
        ui->macMinMaxWidget->hide();
    } else {
        ui->titleWidget->hide();
        ui->bgWidget->layout()->setContentsMargins(0, 0, 0, 0);
    }

    connect(ui->webEngineView, &QCommCefView::loadFinished, this,
            &ProgrammersDayWebPage::slot_loadFinished);
    // A page the engine could not fetch at all (no answer, no such file) ends
    // in loadError alone here: it shows the error page as well.
    connect(ui->webEngineView, &QCommCefView::loadError, this,
            [this] { slot_loadFinished(false); });
    // qOverload chooses between the two slots of one name: the compare result with its id, or the
    // camera's state alone.
    ProgrammerFace *face = ProgrammerFace::instance();
    connect(face, &ProgrammerFace::signal_faceCompareResult, this,
            qOverload<bool, QString>(&ProgrammersDayWebPage::slot_callJsMethod));
    connect(face, &ProgrammerFace::signal_cameraOpen, this,
            qOverload<bool>(&ProgrammersDayWebPage::slot_callJsMethod));
    // Every emission of signal_close below therefore also reaches the scan.
    connect(this, &ProgrammersDayWebPage::signal_close, face, &ProgrammerFace::slot_close);

    CommonFun::scaleWidgetByDpi(this);
    // The path is relative, so it is found from the process's working directory; if the picture
    // does not load, the label stays as the form made it.
    const QPixmap failed(QStringLiteral("Resources/images/FriendDetail/failed.png"));
    if (!failed.isNull())
        ui->lbErrorPic->setPixmap(failed.scaled(ui->lbErrorPic->size(), Qt::KeepAspectRatio));
}

ProgrammersDayWebPage::~ProgrammersDayWebPage()
{
    delete ui;
}

void ProgrammersDayWebPage::loadUrl(QString url)
{
    ui->webEngineView->loadUrl(true, url);
}

void ProgrammersDayWebPage::setTitle(QString title)
{
    setWindowTitle(title);
    ui->lblTitle->setText(title);
}

// Clears the guard before closing; otherwise closeEvent would ignore the close and only emit
// signal_closeWidget.
void ProgrammersDayWebPage::slot_close()
{
    m_closeGuard = false;
    close();
}

void ProgrammersDayWebPage::slot_max()
{
    // The state is kept in a flag of its own, because the window is placed with setGeometry and Qt
    // does not regard it as maximised.
    if (!m_maximised) {
        m_maximised = true;
        // Saved before the move, as the restore branch returns to exactly this rectangle.
        m_normalGeometry = frameGeometry();
        QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
        // No screen is found when the window's centre lies outside all of them, for instance after
        // being dragged partly off the edge.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        // The rectangle reaches past the work area on each side: with a margin of 2, an area of
        // 1920 x 1040 at (0, 0) asks for 1924 x 1044 at (-2, -2).
        const int margin = CommonFun::scaleByDpi(2);
        // The fixed size holds: the window only moves to the area's corner.
        setGeometry(area.x() - margin, area.y() - margin, area.width() + 2 * margin,
                    area.height() + 2 * margin);
        ui->btnMax->setIconText(kCampaignRestoreGlyph, CommonFun::scaleByDpi(12), 2);
        ui->btnMax->setToolTip(tr("restore"));
    } else {
        m_maximised = false;
        setGeometry(m_normalGeometry);
        ui->btnMax->setIconText(kCampaignMaxGlyph, CommonFun::scaleByDpi(12), 2);
        ui->btnMax->setToolTip(tr("max"));
    }
}

void ProgrammersDayWebPage::slot_min()
{
    showMinimized();
}

// True as soon as one device has a readable name that does not contain the screen recorder's. A
// machine with only that virtual device counts as having no camera.
bool ProgrammersDayWebPage::hasUsableCamera()
{
    const int count = CCameraDS::cameraCount();
    for (int index = 0; index < count; ++index) {
        char name[1024] = {};
        if (CCameraDS::cameraName(index, name, int(sizeof name))
            && !QByteArray(name).contains("screen-capture-recorder"))
            return true;
    }
    return false;
}

void ProgrammersDayWebPage::runScript(const QString &script)
{
    ui->webEngineView->runJsProc(script);
}

// ProgrammersDayCefView calls this by its name as text, without arguments. Renaming it, adding a
// parameter or making it an ordinary method would break the page's call with no error from the
// compiler.
void ProgrammersDayWebPage::startFaceCompare()
{
    // The page hears at once that there is no camera, and signal_close ends a scan that may still
    // be open before the new one starts.
    if (!hasUsableCamera()) {
        runScript(QStringLiteral("isHaveCamera('0')"));
        emit signal_close();
    }
    // The scan starts all the same; its failed camera start says '0' again.
    ProgrammerFace *face = ProgrammerFace::instance();
    face->slot_faceDetectLogin();
    // Also brings the scan window back if it was minimised.
    face->showNormal();
}

void ProgrammersDayWebPage::slot_loadFinished(bool ok)
{
    // Page 0 of the stack holds the web view, page 1 the error display.
    ui->stackedWidget->setCurrentIndex(ok ? 0 : 1);
}

void ProgrammersDayWebPage::slot_callJsMethod(bool bResult, QString strObjectId)
{
    Json::Value result(Json::objectValue);
    result["success"] = bResult;
    // The page gets the id as a picture's file name: "42" becomes "42.jpg".
    result["objectId"] = JsonAccess::fromText(strObjectId + QStringLiteral(".jpg"));
    QString text = JsonAccess::writeStyled(result);
    // The styled writer spreads the JSON over several lines, and a raw line break inside a
    // single-quoted JavaScript string is a syntax error.
    text.remove(QLatin1Char('\n'));
    // The id is the service's text: it reaches the page as a string literal.
    runScript(QStringLiteral("startFaceCompareResult('%1')")
                  .arg(PageViewSupport::escapeForSingleQuotes(text)));
    // The result ends the scan, whether the comparison succeeded or not.
    emit signal_close();
}

// An opened camera is only reported and the scan goes on; a failed one is reported as '0' and ends
// the scan.
void ProgrammersDayWebPage::slot_callJsMethod(bool isOpen)
{
    if (isOpen) {
        runScript(QStringLiteral("isHaveCamera('1')"));
        return;
    }
    runScript(QStringLiteral("isHaveCamera('0')"));
    emit signal_close();
}

// The page's call to finish, also reached by its name as text. It ends the scan and asks for a
// close but leaves the guard alone, so closeEvent still decides. If the close is accepted,
// signal_close goes out a second time from there.
void ProgrammersDayWebPage::callbackToMoblieMethod()
{
    IMLOG_ERROR << "Entry Func callbackToMoblieMethod！";
    emit signal_close();
    close();
}

void ProgrammersDayWebPage::closeEvent(QCloseEvent *event)
{
    // With the guard set the window stays open and the scan is not told; signal_closeWidget leaves
    // the next step to whoever is connected to it.
    if (m_closeGuard) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    emit signal_close();
    emit signal_closeWebPage();
    QWidget::closeEvent(event);
}

void ProgrammersDayWebPage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The offset from the frame's corner keeps the grabbed spot under the pointer while the
        // window moves.
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        m_dragging = true;
    }
    QWidget::mousePressEvent(event);
}

void ProgrammersDayWebPage::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves arrive with no button held as well; without this test the
    // window would run after the pointer.
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void ProgrammersDayWebPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
