// The vote creation form: fresh; multiple choice with four options and the
// most-choices list open; an end time in the past; a launch that failed; and
// option editors uploading, uploaded (thumbnail and re-upload caption),
// failed and refused as too large. "Now" is fixed; the uploads' own
// transfers reach no service and are waited for before the form goes. The
// captions are the zh_CN ones.
#include "clineeditex.h"
#include "comboboxex.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "form/forcevotewidget.h"
#include "form/voteimgupload.h"
#include "gallery.h"
#include "records/messages/httpresponsedata.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

void fillOptions(ForceVoteWidget *form, const QStringList &texts)
{
    int index = 0;
    for (VoteImgUpLoad *editor : form->findChildren<VoteImgUpLoad *>()) {
        if (index < texts.size())
            editor->findChild<QLineEdit *>()->setText(texts.at(index++));
    }
}

void choose(ComboboxEx *combo, int row)
{
    combo->slot_clicked(combo->model()->index(row, 0));
}

QString writePicture(const QString &path, int hue)
{
    QImage picture(120, 90, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 90);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv(hue, 30, 255));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 120) % 360, 140, 170));
    painter.drawEllipse(QPointF(40, 100), 70, 40);
    painter.end();
    picture.save(path);
    return path;
}

// Grabbed at once, before the event loop could deliver a transfer's result.
void saveNow(GalleryWriter &writer, QWidget *widget, const QString &name)
{
    // Only the layouts' requests: a transfer's answer stays queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    writer.savePicture(widget->grab(), name);
}

void editors(GalleryWriter &writer, const QString &skin, const QString &folder)
{
    const QString picture = writePicture(folder + QStringLiteral("/lake.png"), 200);
    const QString large = folder + QStringLiteral("/large.png");
    QFile file(large);
    if (file.open(QIODevice::WriteOnly))
        file.resize(VoteImgUpLoad::kMaxPictureBytes);
    file.close();

    struct Look
    {
        const char *name;
        const char *text;
    };
    const Look looks[] = { { "uploading", "Lake" },
                           { "uploaded", "Lake" },
                           { "failed", "Lake" },
                           { "too-large", "Mountains" } };
    for (const Look &look : looks) {
        VoteImgUpLoad editor;
        // Scaled as the form scales each option editor it adds.
        CommonFun::scaleWidgetByDpi(&editor);
        editor.setOptionNumber(1);
        editor.findChild<QLineEdit *>()->setText(QLatin1String(look.text));
        editor.show();
        QApplication::processEvents();
        const QString state = QLatin1String(look.name);
        int ended = 0;
        QObject::connect(&editor, &VoteImgUpLoad::signal_textChange, [&ended] { ++ended; });
        if (state == QLatin1String("too-large")) {
            editor.uploadPicture(large);
        } else {
            editor.uploadPicture(picture);
            const qint64 size = QFileInfo(picture).size();
            editor.slot_httpProgress(VoteImgUpLoad::taskKeyOf(picture, DisplayClock::now()),
                                     size * 2 / 5, size);
            if (state == QLatin1String("uploaded")) {
                HttpResponseData done;
                done.fileId = QStringLiteral("gallery-object");
                editor.slot_uploadPictureDone(done);
            } else if (state == QLatin1String("failed")) {
                HttpResponseData failed;
                failed.errorMsg = QStringLiteral("gallery");
                editor.slot_uploadPictureDone(failed);
            }
        }
        saveNow(writer, &editor, QStringLiteral("form-option-%1-%2").arg(state, skin));
        // The transfer started above ends on its own (after the end set by
        // hand, if any): wait for it.
        const int awaited = state == QLatin1String("too-large") ? 0
            : state == QLatin1String("uploading")               ? 1
                                                                : 2;
        QElapsedTimer waited;
        waited.start();
        while (ended < awaited && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

void forms(GalleryWriter &writer, const QString &skin)
{
    {
        auto *form = new ForceVoteWidget;
        writer.save(form, QStringLiteral("form-fresh-%1").arg(skin));
        delete form;
    }
    {
        auto *form = new ForceVoteWidget;
        form->slot_addChoice();
        form->slot_addChoice();
        fillOptions(form, { "Noodles", "Dumplings", "Rice and curry", "Salad" });
        form->findChild<CLineEditEx *>(QStringLiteral("lineEdit"))
            ->lineEdit()
            ->setText(QStringLiteral("Team lunch on Friday"));
        form->findChild<QRadioButton *>(QStringLiteral("multiSelectRadio"))->click();
        auto *combo = form->findChild<ComboboxEx *>(QStringLiteral("selectNumCombo"));
        choose(combo, 1);
        writer.save(form, QStringLiteral("form-multiple-%1").arg(skin));
        // The open list is a popup of its own: drawn under the combo.
        combo->slot_listViewShow();
        QApplication::processEvents();
        QPixmap picture = form->grab();
        QPainter painter(&picture);
        painter.drawPixmap(combo->mapTo(form, QPoint(0, combo->height())), combo->view()->grab());
        painter.end();
        combo->view()->hide();
        writer.savePicture(picture, QStringLiteral("form-multiple-list-open-%1").arg(skin));
        delete form;
    }
    {
        auto *form = new ForceVoteWidget;
        form->findChild<QDateEdit *>(QStringLiteral("dateEditnext_2"))
            ->setDate(DisplayClock::now().date());
        choose(form->findChild<ComboboxEx *>(QStringLiteral("hourCombo")), 9);
        writer.save(form, QStringLiteral("form-end-time-invalid-%1").arg(skin));
        delete form;
    }
    {
        auto *form = new ForceVoteWidget;
        fillOptions(form, { "Yes", "No" });
        form->findChild<CLineEditEx *>(QStringLiteral("lineEdit"))
            ->lineEdit()
            ->setText(QStringLiteral("Move the meeting?"));
        form->slot_createVoteFinished(false, QString(), 500);
        writer.save(form, QStringLiteral("form-launch-failed-%1").arg(skin));
        delete form;
    }
}

} // namespace

void galleryVoteForm(GalleryWriter &writer, const QString &skin)
{
    QTemporaryDir folder;
    DisplayClock::setFixedNow(QDateTime(QDate(2026, 3, 10), QTime(14, 35, 25)));
    forms(writer, skin);
    editors(writer, skin, folder.path());
    DisplayClock::useSystemTime();
}
