// Prints whether the values the reader unit copied during static
// initialisation equal the final ones; linked with the reader first and last.
#include "constants/shareddefinitions.h"
#include "constants/windowconstants.h"

#include <cstdio>

extern const QString g_readerSheet;
extern const QString g_readerColour;
extern const int g_readerCellSize;

int main()
{
    std::printf("sheet=%d\ncolour=%d\ncellSize=%d\nscaledCell=%d\n",
                int(!g_readerSheet.isEmpty() && g_readerSheet == SCROLLBAR_STYLE_LEAVE),
                int(!g_readerColour.isEmpty() && g_readerColour == PALETTE_GREEN),
                int(g_readerCellSize == CImageTableConstants::CELL_SIZE), g_readerCellSize);
    return 0;
}
