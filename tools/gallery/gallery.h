#pragma once

#include <QString>

class QPixmap;
class QWidget;

// One area of the gallery: builds its widgets in their states and saves each
// as "<name>.png" through the writer.
class GalleryWriter
{
public:
    GalleryWriter(const QString &folder, const QString &suffix);
    // Shows the widget, lets it lay out and saves its picture.
    bool save(QWidget *widget, const QString &name);
    // Saves a picture taken otherwise (a part of the screen).
    bool savePicture(const QPixmap &picture, const QString &name);
    int failures() const { return m_failures; }

private:
    QString m_folder;
    QString m_suffix;
    int m_failures = 0;
};

// The areas; each returns the number of pictures it could not write.
int galleryBases(GalleryWriter &writer);
int gallerySkins(GalleryWriter &writer);
int galleryDialogs(GalleryWriter &writer);
int galleryTray(GalleryWriter &writer);
int galleryWebControls(GalleryWriter &writer);
int galleryMainWindow(GalleryWriter &writer);
// 1 when its stand-ins could not be prepared.
int galleryPopups(GalleryWriter &writer);
int galleryVotes(GalleryWriter &writer);
// Part of the votes area: the voters window of an option.
int galleryVoters(GalleryWriter &writer);
// Part of the votes area: the vote creation form in one skin.
void galleryVoteForm(GalleryWriter &writer, const QString &skin);
int galleryEmoticon(GalleryWriter &writer);
// The small prompt windows, the first-run guide and the avatar label.
int galleryPrompts(GalleryWriter &writer);
int galleryWebWindows(GalleryWriter &writer);
// The account windows: enterprise list, agreements, face tip, password dialog.
int galleryAccount(GalleryWriter &writer);
// Part of the tray area; 1 when its stand-ins could not be prepared.
int galleryUnreadBox(GalleryWriter &writer);
int galleryTrayIcon(GalleryWriter &writer);
