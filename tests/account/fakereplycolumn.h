#pragma once

#include "fakereply.h"

#include <QMetaType>

// Replies of the service stand-in as a data column, declared once for the
// programs of this folder.
Q_DECLARE_METATYPE(FakeReply)
