/*
 * Registers the workbench's artwork under the names by which icons are looked up. Two constant
 * tables pair a name with SVG text: Glyphs holds only the inner shapes, which pass through
 * LineGlyphSvg first, while Flags holds whole documents with their own colours, handed over as
 * they are. RegisterWorkbenchIcons registers the shared icons, then Glyphs, then Flags, and a call
 * after a completed one does nothing.
 */
#include "WorkbenchIcons.h"

#include "DPzXActionResourcesVCL.h"
#include "ImgList.h"

#include <QString>
#include <mutex>

namespace {

// The shapes a database glyph starts from: a drum on the left, room for a
// sign at the bottom right.
#define DRUM "<ellipse cx=\"10\" cy=\"5\" rx=\"7\" ry=\"3\"/><path d=\"M3 5v13c0 1.7 3.1 3 7 3M17 5v5M3 11.5c0 1.7 3.1 3 7 3\"/>"
// These shapes are macros because the preprocessor pastes them next to other literals, which the
// compiler then joins into one string; a const char* could not be joined that way. The file-move
// body is SHEET followed directly by an arrow, with no comma between.
#define SHEET "<path d=\"M6 2h8l4 4v16H6zM14 2v4h4\"/>"
#define KEY "<circle cx=\"7\" cy=\"12\" r=\"4\"/><path d=\"M11 12h10M17 12v3M20 12v2\"/>"

// Both members point at string literals, which live as long as the program, so nothing here is
// copied or freed.
struct TGlyph
{
    const char* Name;
    // In Glyphs this is a fragment without an svg element, in Flags a complete document; the two
    // tables must not be mixed in one loop.
    const char* Body;
};

// Coordinates stay inside a square of 24 by 24. The two skip glyphs give their triangle its own
// fill, and a segment such as h.01 in the palette is almost zero long, so that it shows as a dot.
const TGlyph Glyphs[] = {
    {"filter", "<path d=\"M3 4h18l-7 8v7l-4 2v-9z\"/>"},
    {"filter-variant", "<path d=\"M4 6h16M7 12h10M10 18h4\"/>"},
    {"format-font", "<path d=\"M5 20L12 4l7 16M8 14h8\"/>"},
    {"PZ_RBFIND", "<circle cx=\"10\" cy=\"10\" r=\"6\"/><path d=\"M15 15l6 6\"/>"},
    {"DBN_INSERT", "<path d=\"M12 5v14M5 12h14\"/>"},
    {"DBN_DELETE", "<path d=\"M5 12h14\"/>"},
    {"DBN_EDIT", "<path d=\"M4 20l1-5L16 4l4 4L9 19zM14 6l4 4\"/>"},
    {"DBN_POST", "<path d=\"M4 12l5 5L20 6\"/>"},
    {"DBN_CANCEL", "<path d=\"M6 6l12 12M18 6L6 18\"/>"},
    {"DBN_FIRST", "<path d=\"M6 5v14M18 5l-8 7 8 7\"/>"},
    {"DBN_PRIOR", "<path d=\"M15 5l-8 7 8 7\"/>"},
    {"DBN_NEXT", "<path d=\"M9 5l8 7-8 7\"/>"},
    {"DBN_LAST", "<path d=\"M18 5v14M6 5l8 7-8 7\"/>"},
    {"DBN_REFRESH", "<path d=\"M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5\"/>"},
    {"text-box-outline", "<rect x=\"4\" y=\"3\" width=\"16\" height=\"18\" rx=\"2\"/><path d=\"M8 8h8M8 12h8M8 16h5\"/>"},
    {"cogs", "<circle cx=\"8\" cy=\"15\" r=\"4\"/><circle cx=\"17\" cy=\"7\" r=\"3\"/>"
             "<path d=\"M8 9v2M8 19v2M2 15h2M12 15h2M17 2v2M17 10v2M12 7h2M20 7h2\"/>"},
    {"key", "<circle cx=\"7\" cy=\"15\" r=\"4\"/><path d=\"M10 12l9-9M15 7l3 3M13 9l2 2\"/>"},
    {"key-link", KEY},
    {"key-plus", "<circle cx=\"7\" cy=\"9\" r=\"4\"/><path d=\"M11 9h10M17 9v3M18 15v6M15 18h6\"/>"},
    {"key-change", "<circle cx=\"7\" cy=\"9\" r=\"4\"/><path d=\"M11 9h10M17 9v3M13 18h8M18 15l3 3-3 3\"/>"},
    {"arrow-down", "<path d=\"M12 4v16M6 14l6 6 6-6\"/>"},
    {"arrow-up", "<path d=\"M12 20V4M6 10l6-6 6 6\"/>"},
    {"arrow-left", "<path d=\"M20 12H4M10 6l-6 6 6 6\"/>"},
    {"arrow-right", "<path d=\"M4 12h16M14 6l6 6-6 6\"/>"},
    {"link", "<path d=\"M10 14a4 4 0 0 1 0-5.6l3-3a4 4 0 0 1 5.6 5.6l-1.5 1.5\"/>"
             "<path d=\"M14 10a4 4 0 0 1 0 5.6l-3 3a4 4 0 0 1-5.6-5.6l1.5-1.5\"/>"},
    {"file-move", SHEET "<path d=\"M9 14h6M13 11l3 3-3 3\"/>"},
    {"database-cog", DRUM "<circle cx=\"17.5\" cy=\"17.5\" r=\"2.5\"/>"
                     "<path d=\"M17.5 12.5v2M17.5 20.5v2M12.5 17.5h2M20.5 17.5h2\"/>"},
    {"database-sync", DRUM "<path d=\"M13 16a4.5 4.5 0 0 1 8-1.5M21 13v2h-2M22 19a4.5 4.5 0 0 1-8 1.5M14 23v-2h2\"/>"},
    {"database-search", DRUM "<circle cx=\"16.5\" cy=\"16.5\" r=\"3\"/><path d=\"M19 19l3 3\"/>"},
    {"database-edit", DRUM "<path d=\"M13 22l1-3.5 6-6 2.5 2.5-6 6z\"/>"},
    {"skip-previous", "<path d=\"M6 5v14\"/><path d=\"M19 5L9 12l10 7z\" fill=\"#404040\"/>"},
    {"skip-next", "<path d=\"M18 5v14\"/><path d=\"M5 5l10 7-10 7z\" fill=\"#404040\"/>"},
    {"translate", "<path d=\"M3 5h9M7.5 3v2M5 5c.5 3.5 2.5 6.5 6 8M10 5c-.8 3.5-2.8 6.5-6.5 8\"/>"
                  "<path d=\"M13 21l4-9 4 9M14.3 18h5.4\"/>"},
    {"palette", "<path d=\"M12 3a9 9 0 1 0 0 18c1 0 1.6-.8 1.2-1.7-.5-1.1.2-2.3 1.5-2.3H17a4 4 0 0 0 4-4c0-5.5-4-10-9-10z\"/>"
                "<path d=\"M7.5 11h.01M10 7h.01M15 7h.01\"/>"},
    {"shape", "<circle cx=\"7\" cy=\"7\" r=\"4\"/><rect x=\"13\" y=\"13\" width=\"8\" height=\"8\"/>"
              "<path d=\"M7 14l4 7H3z\"/>"},
    {"table-edit", "<path d=\"M11 20H3V4h18v7M3 9h18M3 14.5h8M9 4v16M15 4v5\"/><path d=\"M13 22l1-3.5 6-6 2.5 2.5-6 6z\"/>"},
    {"monitor-cellphone-star", "<rect x=\"2\" y=\"4\" width=\"13\" height=\"10\" rx=\"1\"/><path d=\"M5 19h7M8.5 14v5\"/>"
                               "<rect x=\"17\" y=\"8\" width=\"5\" height=\"12\" rx=\"1\"/>"},
    {"flash-alert", "<path d=\"M13 2L4 14h7l-1 8 9-12h-7z\"/>"},
};

// A flag fills the middle of the square: 24 wide, 16 high.
#define FLAG_OPEN "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
// The frame comes last, so it lies over the stripes. Its one-unit stroke is centred on the edge:
// the top at 4.5 covers 4 to 5 and the bottom at 19.5 covers 19 to 20, just inside the coloured
// area.
#define FLAG_CLOSE "<rect x=\"0.5\" y=\"4.5\" width=\"23\" height=\"15\" fill=\"none\" stroke=\"#808080\"/></svg>"

// Later shapes cover earlier ones, so their order is part of the drawing: the Spanish flag is a
// red field whose rows 8 to 16 are painted yellow. The German stripes overlap by a hundredth (4 +
// 5.34 = 9.34, the next starts at 9.33), which leaves no gap between them.
const TGlyph Flags[] = {
    {"it", FLAG_OPEN "<rect y=\"4\" width=\"8\" height=\"16\" fill=\"#009246\"/>"
                     "<rect x=\"8\" y=\"4\" width=\"8\" height=\"16\" fill=\"#ffffff\"/>"
                     "<rect x=\"16\" y=\"4\" width=\"8\" height=\"16\" fill=\"#ce2b37\"/>" FLAG_CLOSE},
    {"gb", FLAG_OPEN "<rect y=\"4\" width=\"24\" height=\"16\" fill=\"#012169\"/>"
                     "<path d=\"M0 4l24 16M24 4L0 20\" stroke=\"#ffffff\" stroke-width=\"3\"/>"
                     "<path d=\"M0 4l24 16M24 4L0 20\" stroke=\"#c8102e\" stroke-width=\"1\"/>"
                     "<path d=\"M12 4v16M0 12h24\" stroke=\"#ffffff\" stroke-width=\"5\"/>"
                     "<path d=\"M12 4v16M0 12h24\" stroke=\"#c8102e\" stroke-width=\"3\"/>" FLAG_CLOSE},
    {"de", FLAG_OPEN "<rect y=\"4\" width=\"24\" height=\"5.34\" fill=\"#000000\"/>"
                     "<rect y=\"9.33\" width=\"24\" height=\"5.34\" fill=\"#dd0000\"/>"
                     "<rect y=\"14.66\" width=\"24\" height=\"5.34\" fill=\"#ffce00\"/>" FLAG_CLOSE},
    {"es", FLAG_OPEN "<rect y=\"4\" width=\"24\" height=\"16\" fill=\"#aa151b\"/>"
                     "<rect y=\"8\" width=\"24\" height=\"8\" fill=\"#f1bf00\"/>" FLAG_CLOSE},
    {"fr", FLAG_OPEN "<rect y=\"4\" width=\"8\" height=\"16\" fill=\"#0055a4\"/>"
                     "<rect x=\"8\" y=\"4\" width=\"8\" height=\"16\" fill=\"#ffffff\"/>"
                     "<rect x=\"16\" y=\"4\" width=\"8\" height=\"16\" fill=\"#ef4135\"/>" FLAG_CLOSE},
    {"pt", FLAG_OPEN "<rect y=\"4\" width=\"24\" height=\"16\" fill=\"#ff0000\"/>"
                     "<rect y=\"4\" width=\"9.6\" height=\"16\" fill=\"#006600\"/>"
                     "<circle cx=\"9.6\" cy=\"12\" r=\"3\" fill=\"#ffcc00\"/>" FLAG_CLOSE},
};

} // namespace

void RegisterWorkbenchIcons()
{
    static std::once_flag once;
    // Callers on other threads wait here until the first one has finished. If the registration
    // throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        // The shared action icons first: the workbench's names come on top.
        RegisterActionResourceIcons();
        for (const TGlyph& glyph : Glyphs)
            RegisterSvgIcon(QString::fromLatin1(glyph.Name), LineGlyphSvg(glyph.Body));
        // The flags skip LineGlyphSvg, since they already have an svg element and several colours.
        for (const TGlyph& flag : Flags)
            RegisterSvgIcon(QString::fromLatin1(flag.Name), QByteArray(flag.Body));
    });
}
