#pragma once

#include <QObject>
#include <QString>

// Texts every source file shares. They are inline variables, so any unit that
// includes this header sees them initialised before its own static objects:
// registry tables and other file-level data may read them during static
// initialisation.

// Separators of the monitoring records and uploads.
inline const QString RECORD_SEPARATOR = QStringLiteral("#@#");     // between record lines of one upload
inline const QString FIELD_SEPARATOR = QStringLiteral("|");        // between fields of one record line
inline const QString FORM_FIELD_SEPARATOR = QStringLiteral("&");   // between name=value fields of a body
inline const QString LIST_SEPARATOR = QStringLiteral("#$#");       // between items of one list field

// Log level names, levels 1 to 6.
inline const QString LOG_LEVEL_TRACE = QStringLiteral("TRACE");
inline const QString LOG_LEVEL_DEBUG = QStringLiteral("DEBUG");
inline const QString LOG_LEVEL_INFO = QStringLiteral("INFO");
inline const QString LOG_LEVEL_WARN = QStringLiteral("WARN");
inline const QString LOG_LEVEL_ERROR = QStringLiteral("ERROR");
inline const QString LOG_LEVEL_FATAL = QStringLiteral("FATAL");

// The name written for a log level: "TRACE" for 1 up to "FATAL" for 6, an
// empty text for any other number.
QString logLevelName(int level);

// Status words.
inline const QString STATUS_ERROR = QStringLiteral("error");
inline const QString STATUS_EMPTY = QStringLiteral("empty");
inline const QString STATUS_INFO = QStringLiteral("info");
inline const QString STATUS_SUCCESS = QStringLiteral("success");
inline const QString STATUS_WARNING = QStringLiteral("warning");

// Translation-key constants. They are made during static initialisation, when
// no translator exists, so each holds its key text whatever language is
// installed later.
inline const QString GROUP_NAME_NEW_FRIEND = QObject::tr("groupNameNewFriend");
inline const QString GROUP_NAME_FREQUENCE_CONTACTERS = QObject::tr("groupNameFrequenceContacters");
inline const QString FREQUENCE_CONTACTERS_GROUP_NAME = QObject::tr("groupNameFrequenceContacters");
inline const QString GROUP_NAME_SERVICE = QObject::tr("service");
inline const QString GROUP_NAME_LIVE_CONF_NOTICE = QObject::tr("liveConfNotice");
inline const QString GROUP_NAME_ROOM_NOTICE = QObject::tr("groupNameRoomNotice");
inline const QString GROUP_NAME_CONF_NOTICE = QObject::tr("groupNameconfNotice");
inline const QString GROUP_NAME_MUC_NOTICE = QObject::tr("mucnotice");
inline const QString GROUP_NAME_MUC_DEALT_WITH = QObject::tr("mucDealtWith");
inline const QString GROUP_NAME_SYSTEM_NOTICE = QObject::tr("systemNotice");

// The palette, the scroll-bar sheets and the menu templates are in
// constants/shareddefinitions.h.
