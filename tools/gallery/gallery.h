#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class EmojiPacketDetail;
class QPixmap;
class QTranslator;
class QWidget;
class SysUIData;

// One area of the gallery: builds its widgets in their states and saves each
// as "<name>.png" through the writer.
class GalleryWriter
{
public:
    GalleryWriter(const QString &folder, const QString &suffix);
    // What sizes a picture. Only the program's own sizes follow the DPI; the
    // others are not held to the factor-2 check:
    // - Program: the program, with the DPI;
    // - Desktop: the tray host's panel (a part of the screen it sizes);
    // - Screen: the gallery's 1280 x 800 screen, which bounds a window that
    //   would be larger at factor 2 (a maximised window, the mail container);
    // - Video: a video shown at its own pixel size.
    enum class SizedBy { Program, Desktop, Screen, Video };
    // Shows the widget, lets it lay out and saves its picture. A visible text
    // that is a bare translation key is named and counted (bareKeys).
    bool save(QWidget *widget, const QString &name, SizedBy sizedBy = SizedBy::Program);
    // As save, and counts a failure for each of the texts the picture does
    // not show: a page must show what it was given, not only its frame.
    bool saveShowing(QWidget *widget, const QString &name, const QStringList &texts);
    // Saves a picture taken otherwise (a part of the screen).
    bool savePicture(const QPixmap &picture, const QString &name,
                     SizedBy sizedBy = SizedBy::Program);
    int failures() const { return m_failures; }
    int bareKeys() const { return m_bareKeys; }
    // Pictures of factor 1, sized by the program, whose factor-2 twin,
    // written before them, is less than kLeastFactorTwoGrowth times as wide:
    // a window that keeps (part of) its width in pixels.
    int unscaled() const { return m_unscaled; }
    static constexpr double kLeastFactorTwoGrowth = 1.5;
    // The keys a window must never show as they stand: those the catalogue
    // gives another zh_CN text.
    void setTranslationKeys(const QSet<QString> &keys) { m_keys = keys; }

private:
    // The translation key a visible text shows, alone or inside it; empty
    // when it shows none.
    QString shownKey(const QString &text) const;

    QString m_folder;
    QString m_suffix;
    QSet<QString> m_keys;
    int m_failures = 0;
    int m_bareKeys = 0;
    int m_unscaled = 0;
};

// The program's Chinese catalogue, installed for every area as the program
// installs it at start; an area showing another language removes it meanwhile.
QTranslator *galleryChineseCatalogue();

// The blue colour theme, which areas shoot beside the default one.
SysUIData galleryBlueTheme();

// The areas; each returns the number of pictures it could not write.
int galleryBases(GalleryWriter &writer);
int gallerySkins(GalleryWriter &writer);
int galleryDialogs(GalleryWriter &writer);
int galleryTray(GalleryWriter &writer);
int galleryWebControls(GalleryWriter &writer);
int galleryMainWindow(GalleryWriter &writer);
// 1 when its stand-ins could not be prepared.
int galleryPopups(GalleryWriter &writer);
// A part ("options", "voters", "cards", "demo") writes its pictures alone; an
// empty one writes them all.
int galleryVotes(GalleryWriter &writer, const QString &part);
// Part of the votes area: the voters window of an option.
int galleryVoters(GalleryWriter &writer);
// Part of the votes area: the vote card, the detail window and the vote centre.
int galleryVoteCards(GalleryWriter &writer);
// Part of the votes area: the demo's votes as the dev service answers them.
int galleryVoteDemo(GalleryWriter &writer);
// Part of the votes area: the vote creation form in one skin.
void galleryVoteForm(GalleryWriter &writer, const QString &skin);
int galleryEmoticon(GalleryWriter &writer);
// The small prompt windows, the first-run guide and the avatar label.
int galleryPrompts(GalleryWriter &writer);
// Part of the emoticon area: the picker's cloud, promotion and pack pages.
int galleryEmoticonServicePages(GalleryWriter &writer);
int galleryEmojiPack(GalleryWriter &writer);
// A pack with its cover, diagram, background and emoji pictures drawn into its
// pack folder.
EmojiPacketDetail galleryMakeEmojiPack(const QString &id, const QString &name,
                                       const QString &introduction, int hue, int emojis);
// A part ("browser", "mail", "video") writes its pictures alone; an empty one
// writes them all.
int galleryWebWindows(GalleryWriter &writer, const QString &part);
// The favourites' link page: loading, showing a page, failed.
int galleryFavoritePages(GalleryWriter &writer);
// The account windows: enterprise list, agreements, face tip, password dialog.
int galleryAccount(GalleryWriter &writer);
// Part of the account area: the add-members wizard and the switch-enterprise dialog.
int galleryAccountWizard(GalleryWriter &writer);
// Part of the tray area; 1 when its stand-ins could not be prepared.
int galleryUnreadBox(GalleryWriter &writer);
int galleryTrayIcon(GalleryWriter &writer);
// Part of the prompts area: the later box, the booking tips, the system notice
// and the mobile-app download window.
int galleryPromptsCorner(GalleryWriter &writer);
// The reminder window, the blessings window and the prompts' item views.
int galleryReminders(GalleryWriter &writer);
int galleryFavorites(GalleryWriter &writer);
// The version check's dialog, search popup and boxes.
int galleryUpgrade(GalleryWriter &writer);
// The face scan window.
int galleryFace(GalleryWriter &writer);
// The mail, calendar and document container with its notices.
int galleryMailContainer(GalleryWriter &writer);
// Part of the favourite pages: the post page with each card kind and failed;
// the user's folder is made under userDir.
int galleryFavoritePostPage(GalleryWriter &writer, const QString &userDir);
// The festival button and the campaign page, loaded and failed.
int galleryCampaign(GalleryWriter &writer);
