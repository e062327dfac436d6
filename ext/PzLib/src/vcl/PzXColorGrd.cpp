/*
 * Builds the colour grid's class description once, on the first ClassInfo call; in it the bound
 * caption can be read and written by name, but the bound label only read.
 */
#include "PzXColorGrd.h"

#include "Reflection.h"

const TClassInfo& TPzXColorGrid::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXColorGrid>("TPzXColorGrid")
            .Parent<TColorGrid>()
            .Factory<TComponent*>()
            .Property("BoundCaption", [](const TPzXColorGrid& c) { return c.BoundCaption(); },
                      [](TPzXColorGrid& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXColorGrid& c) { return c.BoundLabel(); }));
    return info;
}

TPzXColorGrid::TPzXColorGrid(TComponent* owner) : TPzXBoundWinHost(owner) {}
