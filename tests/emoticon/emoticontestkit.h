#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class AppContext;
class QWidget;
struct LoginUserInfo;

// Waits for what the services bring about; only a failing case waits it out.
#define EMOTICON_WAIT_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 30000)
#define EMOTICON_WAIT_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 30000)

namespace EmoticonTestKit {

// A signed-in user with an application context registered with CommonFun;
// the user's emoticon folder lies in the program's temporary data folder.
class Environment
{
public:
    explicit Environment(const QString &userId = QStringLiteral("u1001"));
    ~Environment();

    AppContext *context() const { return m_context.get(); }
    QString userFolder() const;

private:
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<LoginUserInfo> m_account;
};

// A small PNG whose bytes differ for every seed.
QByteArray pngBytes(int seed);
// Writes bytes to a file, making its folder; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// A PNG of `seed` at path.
bool writePicture(const QString &path, int seed);
// A zip of the given entries (name, bytes), deflated.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries);

// The emoticon worker's text for `key` (CImageThread's translation context).
QString workerText(const char *key);

// Clicks the window's control of that name as the pointer does: a glyph
// button (which answers a mouse release only), a styled push button or a
// plain one. The hidden title-bar group's buttons of the same names are
// passed over. False when there is no such control.
bool clickControl(QWidget *window, const char *name);

} // namespace EmoticonTestKit
