// A unit that reads the shared definitions during its own static
// initialisation, as window units do with their file-level constants.
#include "constants/shareddefinitions.h"
#include "constants/windowconstants.h"

#include <QString>

extern const QString g_readerSheet;
extern const QString g_readerColour;
extern const int g_readerCellSize;

const QString g_readerSheet = SCROLLBAR_STYLE_LEAVE;
const QString g_readerColour = PALETTE_GREEN;
const int g_readerCellSize = CImageTableConstants::CELL_SIZE;
