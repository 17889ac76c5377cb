#pragma once

#include <QString>
#include <QThread>

// Assembles, once per run and off the GUI thread, the two lists every skin
// choice is made from and hands each to the application context in one
// replacement: the themes (the three colour themes, then the personality
// themes of the theme file of the user's language) and the chat-bubble packs
// of the bubble file. A theme file that is missing publishes no theme at all;
// one that is not JSON publishes the colour themes only; a bubble file that is
// missing or not XML publishes no pack. The thread deletes itself after its
// end.
class CLoadDefaultDataThread : public QThread
{
    Q_OBJECT

public:
    explicit CLoadDefaultDataThread(QObject *parent = nullptr);

    // For tests: the folders the theme files and the bubble files are read
    // from instead of the compiled-in theme root and "Resources/NewBubbles".
    // Set before start().
    void setDataFolders(const QString &themeFolder, const QString &bubbleFolder);

public slots:
    void slot_threadFinished();

protected:
    void run() override;

private:
    void loadSkinThemes();
    void loadBubblePacks();

    QString m_themeFolder;
    QString m_bubbleFolder;
};
