// Writes pictures of the program's controls in their states, one folder per
// area ("gallery/<area>/" in the build tree), at DPI factor 1 and 2, for
// looking at them. Usage: gallery <area> <output folder> [part]; the parts of
// a large area write into the same folder, each in a run of its own.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "platform.h"
#include "pointfontdoubler.h"
#include "privatedisplay.h"
#include "qcefview/ccefmanager.h"
#include "skinchange/colourthemes.h"
#include "startuphelpers.h"
#include "testpaths.h"
#include "trayhost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextStream>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

namespace {

// The catalogue's keys with a zh_CN text of their own.
QSet<QString> translationKeys()
{
    QSet<QString> keys;
    QFile table(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/data/translations/translations.tsv"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream lines(&table);
    lines.setCodec("UTF-8");
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() >= 3 && !cells.at(2).isEmpty() && cells.at(2) != cells.at(1))
            keys.insert(cells.at(1));
    }
    return keys;
}

// The texts a picture of the widget shows: labels, buttons, menu entries,
// combo boxes and empty edits' placeholders.
QStringList visibleTexts(QWidget *widget)
{
    QStringList texts;
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    for (QWidget *shown : qAsConst(widgets)) {
        if (shown != widget && !shown->isVisibleTo(widget))
            continue;
        if (auto *label = qobject_cast<QLabel *>(shown))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(shown))
            texts << button->text();
        else if (auto *combo = qobject_cast<QComboBox *>(shown))
            texts << combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(shown); edit && edit->text().isEmpty())
            texts << edit->placeholderText();
        if (auto *menu = qobject_cast<QMenu *>(shown)) {
            for (const QAction *action : menu->actions()) {
                if (action->isVisible())
                    texts << action->text();
            }
        }
    }
    return texts;
}

} // namespace

SysUIData galleryBlueTheme()
{
    for (const SysUIData &theme : ColourThemes::build()) {
        if (theme.themeName == QLatin1String("ThemeBlue"))
            return theme;
    }
    return SysUIData();
}

QTranslator *galleryChineseCatalogue()
{
    static QTranslator catalogue;
    return &catalogue;
}

GalleryWriter::GalleryWriter(const QString &folder, const QString &suffix)
    : m_folder(folder)
    , m_suffix(suffix)
{
}

bool GalleryWriter::save(QWidget *widget, const QString &name, SizedBy sizedBy)
{
    widget->show();
    QApplication::processEvents();
    for (const QString &text : visibleTexts(widget)) {
        const QString key = shownKey(text);
        if (!key.isEmpty()) {
            std::fprintf(stderr, "gallery: %s shows the key \"%s\" instead of its text\n",
                         qPrintable(name), qPrintable(key));
            ++m_bareKeys;
        }
    }
    return savePicture(widget->grab(), name, sizedBy);
}

QString GalleryWriter::shownKey(const QString &text) const
{
    const QString plain = Qt::mightBeRichText(text)
        ? QTextDocumentFragment::fromHtml(text).toPlainText().trimmed()
        : text.trimmed();
    if (m_keys.contains(plain))
        return plain;
    // A key inside a longer text: a camel-case word that starts in lower case
    // ("12人参与 | votePublic"; a capital one is a name, as "TovaneLumex"), or
    // a key with nothing but figures and marks around it ("votetheoption(40)").
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_]*"));
    static const QRegularExpression camel(QStringLiteral("[a-z][A-Z]"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    for (auto match = word.globalMatch(plain); match.hasNext();) {
        const QString token = match.next().captured();
        if (!m_keys.contains(token))
            continue;
        if ((token.at(0).isLower() && token.contains(camel))
            || !QString(plain).remove(token).contains(letter))
            return token;
    }
    return QString();
}

bool GalleryWriter::saveShowing(QWidget *widget, const QString &name, const QStringList &texts)
{
    const bool saved = save(widget, name);
    const QStringList shown = visibleTexts(widget);
    bool complete = true;
    for (const QString &text : texts) {
        if (shown.contains(text))
            continue;
        std::fprintf(stderr, "gallery: %s does not show \"%s\"\n", qPrintable(name),
                     qPrintable(text));
        complete = false;
    }
    if (!complete)
        ++m_failures;
    return saved && complete;
}

bool GalleryWriter::savePicture(const QPixmap &picture, const QString &name, SizedBy sizedBy)
{
    const QString path = m_folder + QLatin1Char('/') + name + m_suffix + QStringLiteral(".png");
    if (!picture.save(path)) {
        std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
        ++m_failures;
        return false;
    }
    // The factor-2 pass ran first: its picture of the same thing must be
    // wider by most of the factor. A height may stay (a collapsed card, an
    // empty list keep theirs).
    if (m_suffix == QLatin1String("@1x") && sizedBy == SizedBy::Program) {
        const QString twin = m_folder + QLatin1Char('/') + name + QStringLiteral("@2x.png");
        const QSize twinSize = QImageReader(twin).size();
        if (twinSize.isValid() && twinSize.width() < kLeastFactorTwoGrowth * picture.width()) {
            std::fprintf(stderr, "gallery: %s@2x (%dx%d) is less than %.1f times as wide as "
                                 "%s@1x (%dx%d): it does not scale with the DPI\n",
                         qPrintable(name), twinSize.width(), twinSize.height(),
                         kLeastFactorTwoGrowth, qPrintable(name), picture.width(),
                         picture.height());
            ++m_unscaled;
        }
    }
    return true;
}

int main(int argc, char *argv[])
{
    // The controls read "Resources/..." relative to the program folder.
    Platform::useProgramFontConfig(Platform::programDirectory() + QStringLiteral("/Resources"));
    // The tray's pictures show the icon in a real notification area; the main
    // window makes the tray icon too.
    if (argc > 1 && (qstrcmp(argv[1], "tray") == 0 || qstrcmp(argv[1], "mainwindow") == 0)
        && !TestSupport::TrayHost::start())
        return 1;
    // The player's pictures are taken from the screen: on a display of the
    // gallery's own, where no other program's window can be over it.
    if (argc > 1 && qstrcmp(argv[1], "webwindows") == 0 && !PrivateDisplay::start())
        return 1;
    // The page windows show real pages: the engine's preparation comes first.
    if (argc > 1
        && (qstrcmp(argv[1], "webwindows") == 0 || qstrcmp(argv[1], "reminders") == 0
            || qstrcmp(argv[1], "favoritepages") == 0 || qstrcmp(argv[1], "mailcontainer") == 0
            || qstrcmp(argv[1], "campaign") == 0))
        CCefManager::prepareApplication();
    QApplication app(argc, argv);
    Platform::keepGraphicsDriversLoaded();
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: gallery <area> <output folder> [part]\n");
        return 2;
    }
    const QString area = args.at(1);
    const QString part = args.value(3);
    const QString folder = QDir(args.at(2)).absoluteFilePath(area);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    // Factor 2 runs in a second process: the factor is fixed once per process.
    const bool child = qEnvironmentVariable("TOVANE_GALLERY_FACTOR") == QLatin1String("2");
    if (!child) {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TOVANE_GALLERY_FACTOR"), QStringLiteral("2"));
        environment.insert(QStringLiteral("TOVANE_DPI"), QStringLiteral("192"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QCoreApplication::applicationFilePath(), args.mid(1));
        if (!second.waitForFinished(300000) || second.exitStatus() != QProcess::NormalExit
            || second.exitCode() != 0) {
            std::fprintf(stderr, "gallery: the factor-2 pass failed\n");
            return 1;
        }
    }

    // The program's own fonts, not the platform's default.
    QFont menuFont;
    StartupHelpers::setApplicationFonts(QCoreApplication::applicationDirPath(), &menuFont);
    // On a screen of 192 DPI Qt draws every size in points twice as large;
    // without a screen of that DPI the factor-2 pass doubles the fonts given
    // in points itself: the default font here, a widget's own as it is set.
    // (A screen's DPI would double the style's own metrics too, which the
    // program scales again.)
    PointFontDoubler pointFonts;
    if (child) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * 2);
        QApplication::setFont(font);
        app.installEventFilter(&pointFonts);
    }

    AppContext context;
    CommonFun::setAppContext(&context);
    // The windows' words as a user of the default language reads them.
    if (galleryChineseCatalogue()->load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
        QCoreApplication::installTranslator(galleryChineseCatalogue());
    GalleryWriter writer(folder, child ? QStringLiteral("@2x") : QStringLiteral("@1x"));
    writer.setTranslationKeys(translationKeys());
    int failures = 0;
    if (area == QLatin1String("bases")) {
        failures = galleryBases(writer);
    } else if (area == QLatin1String("skins")) {
        failures = gallerySkins(writer);
    } else if (area == QLatin1String("dialogs")) {
        failures = galleryDialogs(writer);
    } else if (area == QLatin1String("tray")) {
        failures = galleryTray(writer);
    } else if (area == QLatin1String("popups")) {
        failures = galleryPopups(writer) + writer.failures();
    } else if (area == QLatin1String("mainwindow")) {
        failures = galleryMainWindow(writer);
    } else if (area == QLatin1String("votes")) {
        failures = galleryVotes(writer, part);
    } else if (area == QLatin1String("prompts")) {
        // Both parts count their failures in the writer.
        galleryPromptsCorner(writer);
        failures = galleryPrompts(writer);
    } else if (area == QLatin1String("account")) {
        failures = galleryAccount(writer);
    } else if (area == QLatin1String("upgrade")) {
        failures = galleryUpgrade(writer);
    } else if (area == QLatin1String("emoticon")) {
        failures = galleryEmoticon(writer);
    } else if (area == QLatin1String("emojipack")) {
        failures = galleryEmojiPack(writer);
    } else if (area == QLatin1String("webcontrols")) {
        failures = galleryWebControls(writer);
    } else if (area == QLatin1String("favorites")) {
        failures = galleryFavorites(writer);
    } else if (area == QLatin1String("webwindows")) {
        failures = galleryWebWindows(writer, part);
    } else if (area == QLatin1String("reminders")) {
        failures = galleryReminders(writer);
    } else if (area == QLatin1String("favoritepages")) {
        failures = galleryFavoritePages(writer);
    } else if (area == QLatin1String("face")) {
        failures = galleryFace(writer);
    } else if (area == QLatin1String("mailcontainer")) {
        failures = galleryMailContainer(writer);
    } else if (area == QLatin1String("campaign")) {
        failures = galleryCampaign(writer);
    } else {
        std::fprintf(stderr, "gallery: unknown area %s\n", qPrintable(area));
        failures = 1;
    }
    CommonFun::setAppContext(nullptr);
    return failures == 0 && writer.bareKeys() == 0 && writer.unscaled() == 0 ? 0 : 1;
}
