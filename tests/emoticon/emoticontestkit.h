#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class AppContext;
class QWidget;
struct LoginUserInfo;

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

// Clicks the window's control of that name as the pointer does: a glyph
// button (which answers a mouse release only), a styled push button or a
// plain one. The hidden title-bar group's buttons of the same names are
// passed over. False when there is no such control.
bool clickControl(QWidget *window, const char *name);

} // namespace EmoticonTestKit
