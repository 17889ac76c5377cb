#include <QObject>
#include <QtPlugin>

// A valid Qt plug-in whose root object is no IPlugin: the plug-in manager must
// refuse it and go on.
class NotIPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.tovane.im.NotIPlugin/1.0")
};

#include "notiplugin.moc"
