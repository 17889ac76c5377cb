/*
 * Gives the page interface its virtual destructor, defined once, out of line.
 */
#include "feed/favoritedynamicpage.h"

FavoriteDynamicPage::~FavoriteDynamicPage() = default;
