/*
 * Keeps a table of named SVG fragments and registers each one as an icon. The fragments are string
 * literals, many of them joined from the shape macros when the code is compiled, so no drawing is
 * assembled from parts at run time beyond the outer element. RegisterActionResourceIcons walks the
 * table, LineGlyphSvg wraps each fragment in the common root element, and RegisterSvgIcon receives
 * the name with the finished bytes. Nothing in the table is registered until
 * RegisterActionResourceIcons is called. The table is private to this source file, while
 * LineGlyphSvg has external linkage.
 */
#include "DPzXActionResourcesVCL.h"

#include "ImgList.h"

#include <QString>
#include <mutex>

// The artwork of the action icons: line glyphs on a 24 x 24 grid, drawn in
// one colour (an image list with a fixed colour tints every drawn pixel),
// strokes 2 wide with round ends; a shape that sets its own fill is filled.

QByteArray LineGlyphSvg(const char* body)
{
    // The attributes on the root element are inherited, so a fragment states only what differs
    // from them. Width, height and view box are all 24, which makes one grid unit one pixel at the
    // natural size. The body is inserted as it is, without escaping, so it must be well-formed SVG
    // content with every element closed; a stray quote or bracket would spoil the whole document.
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                             "viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#404040\" stroke-width=\"2\" "
                             "stroke-linecap=\"round\" stroke-linejoin=\"round\">")
           + QByteArray(body) + QByteArrayLiteral("</svg>");
}

namespace {

// Shapes that several glyphs start from.
#define FILLED(d) "<path d=\"" d "\" fill=\"#404040\" stroke-width=\"1\"/>"
// Like FILLED, this needs a string literal as its argument, because the pieces are joined by
// literal concatenation. Both give a complete element that sets its own stroke width over the
// inherited 2: THICK uses 3 for heavier lines, and FILLED uses 1, so its outline adds only half a
// unit around the filled area. FILLED repeats the stroke colour of LineGlyphSvg; change the two
// together.
#define THICK(d) "<path d=\"" d "\" stroke-width=\"3\"/>"
// Half of the stroke lies outside the radius, so the ring reaches 9 + 1 = 10 units from the centre
// and covers 2 to 22 on both axes, inside the grid.
#define RING "<circle cx=\"12\" cy=\"12\" r=\"9\"/>"
// The sides run from 3 to 21, and with half the stroke outside they cover 2 to 22, the same extent
// as RING. Glyphs with either frame therefore come out equally large. The box has no fill, so it
// can come before or after the mark inside it.
#define BOX "<rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" rx=\"2\"/>"
// The outline runs from (6,2) to (18,22) with a cut corner, and the second subpath draws the fold
// from (14,2) down to y 6 and across to x 18. Marks added to the sheet belong below that fold: the
// tick in file-check goes through (9,15), (11,17) and (15,13).
#define SHEET "<path d=\"M6 2h8l4 4v16H6zM14 2v4h4\"/>"
// The tab ends at (11,8), and the body below spans x 3 to 21 and y 8 to 20. An added mark has to
// fit between those edges, as the arrow in folder-download does with y from 10 to 17.
#define FOLDER "<path d=\"M3 6h6l2 2h10v12H3z\"/>"
// The handle starts about 7.07 units from the centre (10,10), while the ring's stroke ends at 6 +
// 1 = 7. The round line end reaches one unit back and closes that gap. Signs inside the lens are
// centred on (10,10), not on the grid's centre: the minus runs from x 7.5 to 12.5.
#define LENS "<circle cx=\"10\" cy=\"10\" r=\"6\"/><path d=\"M15 15l6 6\"/>"
// The lower edge stays open between x 6 and x 18, leaving room for the entry to draw what comes
// out there. The printer entry fills it with a sheet from y 14 to 21, and printer-eye puts an eye
// over its right part.
#define PRINTER "<path d=\"M6 9V3h12v6M6 17H3V9h18v8h-3\"/>"
// Two table entries use this macro unchanged, so both names give the same picture. A line of
// length .01 with round ends shows as a dot as wide as the stroke, which makes the bullets. The
// four short ticks lie 3 to 3.5 units from the small circle's centre at (18,19); move them
// together with it.
#define CARD_GEAR                                                                                                  \
    "<rect x=\"2\" y=\"3\" width=\"20\" height=\"11\" rx=\"2\"/><path d=\"M6 7h.01M9 7h9M6 10.5h.01M9 10.5h5\"/>"   \
    "<circle cx=\"18\" cy=\"19\" r=\"2\"/><path d=\"M18 15.5v.5M18 22v.5M14.5 19h.5M21 19h.5\"/>"
// The connecting lines are tied to the boxes by their coordinates. The top box is centred on x 12
// and ends at y 7, where the trunk starts; the lower boxes are centred on 2.5 + 2.5 = 5 and 16.5 +
// 2.5 = 19, where the branches come down to y 16. Moving a box means changing its line as well.
#define NETWORK                                                                                                    \
    "<rect x=\"9\" y=\"2\" width=\"6\" height=\"5\"/><path d=\"M12 7v5M5 12h14M5 12v4M19 12v4\"/>"                 \
    "<rect x=\"2.5\" y=\"16\" width=\"5\" height=\"5\"/><rect x=\"16.5\" y=\"16\" width=\"5\" height=\"5\"/>"
// Draws only the mark, so each entry supplies its own frame. It sets no stroke width and stays at
// the inherited 2, even in help-circle-outline, where the 1.5 belongs to the circle alone. The dot
// at (12,17) is again a line of length .01 with round ends.
#define QUESTION "<path d=\"M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.8.4-1 1-1 1.7v.5M12 17h.01\"/>"
// Unlike the other shapes, this is bare path data and not an element, so the entry using it must
// put it inside a d attribute. The smaller stars in star-circle and folder-star have their own
// coordinates and do not follow a change here.
#define STAR_PATH "M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2-5.5-2.9-5.5 2.9 1-6.2L3 9.6l6.2-.9z"
// The inner parts are left open where they meet the outline, at y 4 and y 20, because the outline
// already draws those edges.
#define FLOPPY "<path d=\"M4 4h13l3 3v13H4z\"/><path d=\"M8 4v5h8V4M8 20v-6h8v6\"/>"

// Both pointers refer to string literals, which live as long as the program, so nothing here is
// owned or freed.
struct TIconArt
{
    // The key passed to RegisterSvgIcon. It is converted with fromLatin1, so keep it to Latin-1
    // characters.
    const char* Name;
    // One or more complete SVG elements without the root, which LineGlyphSvg adds. Later elements
    // are painted over earlier ones.
    const char* Body;
};

// A new row is enough to add an icon, since the loop takes its length from the array and needs no
// count or end marker. Take care where a path is split over several literals, because they join
// without a space. In hand-back-left-off the piece ending in "0 0 1 " needs its last space:
// without it, the 1 and the following 3 would read as 13. In arrow-expand-all no space is needed,
// because the next piece starts with the command letter M.
const TIconArt Icons[] = {
    {"alarm", "<circle cx=\"12\" cy=\"13\" r=\"7\"/><path d=\"M12 9v4l2.5 2.5M4 5l3-2.5M20 5l-3-2.5\"/>"},
    {"alpha", "<path d=\"M18 7l-2 6c-1 3 0 4 2 4M16 13c-1-3.5-2.5-6-5.5-6S6 9.5 6 12s1.5 5 4.5 5 4.5-2.5 5.5-4\"/>"},
    {"alphabetical", "<path d=\"M3 17l3.5-10L10 17M4.3 13.5h4.4M13 7h7l-7 10h7\"/>"},
    {"arrow-down-bold", FILLED("M12 21l-8-9h5V3h6v9h5z")},
    {"arrow-down-thick", THICK("M12 4v16M5 13l7 7 7-7")},
    {"arrow-expand-all", "<path d=\"M4 4l5 5M4 4v5M4 4h5M20 4l-5 5M20 4v5M20 4h-5M4 20l5-5M4 20v-5M4 20h5"
                         "M20 20l-5-5M20 20v-5M20 20h-5\"/>"},
    {"arrow-expand-horizontal", "<path d=\"M3 12h6M15 12h6M6 9l-3 3 3 3M18 9l3 3-3 3M12 5v14\"/>"},
    {"arrow-left-bold", FILLED("M3 12l9-8v5h9v6h-9v5z")},
    {"arrow-left-bold-box", BOX FILLED("M6 12l6-5v3h6v4h-6v3z")},
    {"arrow-left-bold-box-outline", BOX "<path d=\"M6 12l6-5v3h6v4h-6v3z\"/>"},
    {"arrow-left-bold-circle", RING FILLED("M6.5 12l5.5-4.5V10h5v4h-5v2.5z")},
    {"arrow-left-drop-circle-outline", RING "<path d=\"M14 8l-5 4 5 4z\"/>"},
    {"arrow-left-thick", THICK("M20 12H4M11 5l-7 7 7 7")},
    {"arrow-right-bold", FILLED("M21 12l-9-8v5H3v6h9v5z")},
    {"arrow-right-bold-box-outline", BOX "<path d=\"M18 12l-6-5v3H6v4h6v3z\"/>"},
    {"arrow-right-drop-circle-outline", RING "<path d=\"M10 8l5 4-5 4z\"/>"},
    {"arrow-right-thick", THICK("M4 12h16M13 5l7 7-7 7")},
    {"arrow-up-bold", FILLED("M12 3l8 9h-5v9H9v-9H4z")},
    {"arrow-up-thick", THICK("M12 20V4M5 11l7-7 7 7")},
    {"arrow-left-circle", RING "<path d=\"M17 12H7M11 8l-4 4 4 4\"/>"},
    {"arrow-right-circle", RING "<path d=\"M7 12h10M13 8l4 4-4 4\"/>"},
    {"book", "<path d=\"M3 5h6a3 3 0 0 1 3 3v12a2 2 0 0 0-2-2H3zM21 5h-6a3 3 0 0 0-3 3v12a2 2 0 0 1 2-2h7z\"/>"},
    {"broom", "<path d=\"M15 2l-3 9M6 11h10l2 10H4zM8 15v6M12 15v6\"/>"},
    {"calendar", "<rect x=\"3\" y=\"5\" width=\"18\" height=\"16\" rx=\"1\"/><path d=\"M3 10h18M8 3v4M16 3v4\"/>"},
    {"calendar-month", "<rect x=\"3\" y=\"5\" width=\"18\" height=\"16\" rx=\"1\"/>"
                       "<path d=\"M3 10h18M8 3v4M16 3v4M7 14h2M11 14h2M15 14h2M7 17.5h2M11 17.5h2\"/>"},
    {"cancel", RING "<path d=\"M5.6 5.6l12.8 12.8\"/>"},
    {"card-bulleted", "<rect x=\"2\" y=\"5\" width=\"20\" height=\"14\" rx=\"2\"/>"
                      "<path d=\"M6 10h.01M9 10h9M6 14h.01M9 14h9\"/>"},
    {"card-bulleted-settings", CARD_GEAR},
    {"card-bulleted-settings-outline", CARD_GEAR},
    {"card-text", "<rect x=\"2\" y=\"4\" width=\"20\" height=\"16\" rx=\"2\"/><path d=\"M6 9h12M6 13h12M6 17h7\"/>"},
    {"case-sensitive-alt", "<path d=\"M2 18l4-12 4 12M3.3 14h5.4\"/><circle cx=\"16\" cy=\"15\" r=\"3\"/>"
                           "<path d=\"M19 11v7\"/>"},
    {"cellphone", "<rect x=\"6\" y=\"2\" width=\"12\" height=\"20\" rx=\"2\"/><path d=\"M11 18h2\"/>"},
    {"check", "<path d=\"M4 12l5 5L20 6\"/>"},
    {"checkbox-marked-outline", BOX "<path d=\"M7 12l3.5 3.5L17 9\"/>"},
    {"close", "<path d=\"M6 6l12 12M18 6L6 18\"/>"},
    {"close-box-outline", BOX "<path d=\"M8 8l8 8M16 8l-8 8\"/>"},
    {"close-octagon", "<path d=\"M8 3h8l5 5v8l-5 5H8l-5-5V8zM9 9l6 6M15 9l-6 6\"/>"},
    {"cog", "<circle cx=\"12\" cy=\"12\" r=\"3\"/><circle cx=\"12\" cy=\"12\" r=\"7\"/>"
            "<path d=\"M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1\"/>"},
    {"cog-box", BOX "<circle cx=\"12\" cy=\"12\" r=\"3\"/><path d=\"M12 6v2M12 16v2M6 12h2M16 12h2\"/>"},
    {"content-copy", "<rect x=\"8\" y=\"8\" width=\"12\" height=\"13\" rx=\"1\"/><path d=\"M4 16V4h11\"/>"},
    {"content-cut", "<circle cx=\"6\" cy=\"18\" r=\"3\"/><circle cx=\"18\" cy=\"18\" r=\"3\"/>"
                    "<path d=\"M8 15.5L18 3M16 15.5L6 3\"/>"},
    {"content-duplicate", "<rect x=\"8\" y=\"8\" width=\"13\" height=\"13\" rx=\"1\"/>"
                          "<path d=\"M4 16V4h12M14.5 11.5v6M11.5 14.5h6\"/>"},
    {"content-paste", "<path d=\"M9 4H5v17h14V4h-4\"/><rect x=\"9\" y=\"2\" width=\"6\" height=\"4\" rx=\"1\"/>"},
    {"content-save", FLOPPY},
    {"content-save-all-outline", "<path d=\"M7 3h11l3 3v11H7zM10 3v4h6V3M3 8v13h13\"/>"},
    {"desktop-tower", "<rect x=\"7\" y=\"2\" width=\"10\" height=\"20\" rx=\"1\"/><path d=\"M10 6h4M10 9h4M12 17h.01\"/>"},
    {"disc", RING "<circle cx=\"12\" cy=\"12\" r=\"2.5\"/>"},
    {"door", "<path d=\"M4 21h16M6 21V3h12v18M14 12h.01\"/>"},
    {"door-open", "<path d=\"M3 21h18M6 21V3h9v18M15 5l4 1v15M12 12h.01\"/>"},
    {"email", "<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"1\"/><path d=\"M3 6l9 7 9-7\"/>"},
    {"file", SHEET},
    {"file-check", SHEET "<path d=\"M9 15l2 2 4-4\"/>"},
    {"file-code", SHEET "<path d=\"M10 12l-2 2.5 2 2.5M14 12l2 2.5-2 2.5\"/>"},
    {"file-delimited", SHEET "<path d=\"M9 11v8M12 11v8M15 11v8\"/>"},
    {"file-document", SHEET "<path d=\"M9 12h6M9 15h6M9 18h4\"/>"},
    {"file-excel", SHEET "<path d=\"M9 11l6 7M15 11l-6 7\"/>"},
    {"file-export", "<path d=\"M15 22H5V2h8l4 4v5M13 2v4h4M10 16h12M19 13l3 3-3 3\"/>"},
    {"file-find", SHEET "<circle cx=\"11.5\" cy=\"14\" r=\"2.5\"/><path d=\"M13.5 16l2 2\"/>"},
    {"file-import", "<path d=\"M9 2h7l4 4v16H9v-4M9 10V2M16 2v4h4M2 14h10M9 11l3 3-3 3\"/>"},
    {"file-multiple", "<path d=\"M8 2h8l4 4v12H8zM16 2v4h4M4 6v16h12\"/>"},
    {"file-pdf", SHEET "<path d=\"M10 19v-7h2a2 2 0 0 1 0 4h-2\"/>"},
    {"file-remove", SHEET "<path d=\"M9.5 12.5l5 5M14.5 12.5l-5 5\"/>"},
    {"file-replace", "<path d=\"M2 3h7l2 2v6H2zM13 13h7l2 2v6h-9z\"/>"
                     "<path d=\"M14 4h4a2 2 0 0 1 2 2v3M18 7l2 2 2-2M10 20H6a2 2 0 0 1-2-2v-3M2 17l2-2 2 2\"/>"},
    {"file-table", SHEET "<path d=\"M9 11h6v7H9zM9 14.5h6M12 11v7\"/>"},
    {"file-undo", SHEET "<path d=\"M9 16h4a2 2 0 0 0 0-4h-3M11 10l-2 2 2 2\"/>"},
    {"file-word", SHEET "<path d=\"M8.5 11l1.5 7 2-5 2 5 1.5-7\"/>"},
    {"flash", "<path d=\"M13 2L4 14h7l-1 8 9-12h-7z\"/>"},
    {"folder-download", FOLDER "<path d=\"M12 10v7M9 14l3 3 3-3\"/>"},
    {"folder-move", FOLDER "<path d=\"M8 14h8M13 11l3 3-3 3\"/>"},
    {"folder-multiple", "<path d=\"M6 4h5l2 2h9v10H6zM2 8v12h16\"/>"},
    {"folder-open", "<path d=\"M3 19V5h6l2 2h8v3M3 19l3-8h16l-3 8z\"/>"},
    {"folder-star", FOLDER "<path d=\"M12 10l1.2 2.4 2.6.4-1.9 1.8.5 2.6-2.4-1.3-2.4 1.3.5-2.6-1.9-1.8 2.6-.4z\"/>"},
    {"folder-upload", FOLDER "<path d=\"M12 17v-7M9 13l3-3 3 3\"/>"},
    {"format-align-center", "<path d=\"M4 5h16M7 10h10M4 15h16M7 20h10\"/>"},
    {"format-align-left", "<path d=\"M4 5h16M4 10h10M4 15h16M4 20h10\"/>"},
    {"format-align-right", "<path d=\"M4 5h16M10 10h10M4 15h16M10 20h10\"/>"},
    {"format-annotation-minus", "<path d=\"M4 4h16v12h-8l-4 4v-4H4zM9 10h6\"/>"},
    {"format-annotation-plus", "<path d=\"M4 4h16v12h-8l-4 4v-4H4zM9 10h6M12 7v6\"/>"},
    {"format-bold", "<path d=\"M7 4h6a4 4 0 0 1 0 8H7zM7 12h7a4 4 0 0 1 0 8H7z\" stroke-width=\"2.5\"/>"},
    {"format-italic", "<path d=\"M10 4h8M6 20h8M14 4l-4 16\"/>"},
    {"format-list-bulleted-square", FILLED("M4 5h3v3H4zM4 10.5h3v3H4zM4 16h3v3H4z")
                                        "<path d=\"M10 6.5h10M10 12h10M10 17.5h10\"/>"},
    {"format-underline", "<path d=\"M7 4v7a5 5 0 0 0 10 0V4M5 21h14\"/>"},
    {"grid", "<rect x=\"3\" y=\"3\" width=\"18\" height=\"18\"/><path d=\"M3 9h18M3 15h18M9 3v18M15 3v18\"/>"},
    {"hand-back-left-off", "<path d=\"M7 11V6a1.5 1.5 0 0 1 3 0v4M10 10V4.5a1.5 1.5 0 0 1 3 0V10M13 10V5.5a1.5 1.5 0 0 1 "
                           "3 0V12M16 9a1.5 1.5 0 0 1 3 0v5a7 7 0 0 1-7 7c-3 0-4.5-1.5-6-4l-2-4a1.5 1.5 0 0 1 "
                           "2.5-1.5L7 14M3 3l18 18\"/>"},
    {"help-box", BOX QUESTION},
    {"help-circle", RING QUESTION},
    {"help-circle-outline", "<circle cx=\"12\" cy=\"12\" r=\"9.5\" stroke-width=\"1.5\"/>" QUESTION},
    {"home", "<path d=\"M3 11l9-8 9 8M5 9.5V21h5v-6h4v6h5V9.5\"/>"},
    {"image", "<rect x=\"3\" y=\"4\" width=\"18\" height=\"16\" rx=\"1\"/><circle cx=\"8.5\" cy=\"9.5\" r=\"1.5\"/>"
              "<path d=\"M21 16l-5-5-9 9\"/>"},
    {"key-variant", "<circle cx=\"8\" cy=\"8\" r=\"5\"/><path d=\"M11.5 11.5L21 21M17 17l2-2M19.5 19.5l1.5-1.5\"/>"},
    {"magnify", LENS},
    {"magnify-minus-outline", LENS "<path d=\"M7.5 10h5\"/>"},
    {"magnify-plus-outline", LENS "<path d=\"M7.5 10h5M10 7.5v5\"/>"},
    {"magnify-plus-cursor", "<circle cx=\"9\" cy=\"9\" r=\"6\"/><path d=\"M13.5 13.5l2 2M6.5 9h5M9 6.5v5\"/>"
                            "<path d=\"M15 15l7 2.5-3 1.5-1.5 3z\"/>"},
    {"move-resize-variant", "<path d=\"M4 4h7M4 4v7M4 4l16 16M20 20h-7M20 20v-7\"/>"},
    {"newspaper", "<path d=\"M3 5h14v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2zM17 9h4v10a2 2 0 0 1-4 0M6 9h8M6 13h8M6 17h5\"/>"},
    {"newspaper-variant", "<rect x=\"3\" y=\"4\" width=\"18\" height=\"16\" rx=\"1\"/>"
                          "<path d=\"M6 8h5v5H6zM14 8h4M14 11h4M6 16h12\"/>"},
    {"note-outline", "<path d=\"M4 4h16v11l-5 5H4zM20 15h-5v5\"/>"},
    {"note-text", "<path d=\"M4 4h16v11l-5 5H4zM20 15h-5v5M8 9h8M8 12.5h5\"/>"},
    {"open-in-new", "<path d=\"M19 14v6H4V5h6M14 4h6v6M20 4l-9 9\"/>"},
    {"plus-circle", RING "<path d=\"M12 7v10M7 12h10\"/>"},
    {"power", "<path d=\"M12 3v9M7 5.5a8 8 0 1 0 10 0\"/>"},
    {"power-cycle", "<path d=\"M12 3v5M17 6a8 8 0 1 1-10 0\"/><circle cx=\"12\" cy=\"14\" r=\"2\"/>"},
    {"printer", PRINTER "<path d=\"M6 14h12v7H6z\"/>"},
    {"printer-eye", PRINTER "<path d=\"M9.5 18.5c1.5-2.5 3-3.5 5.5-3.5s4 1 5.5 3.5c-1.5 2.5-3 3.5-5.5 3.5s-4-1-5.5-3.5z\"/>"
                            "<circle cx=\"15\" cy=\"18.5\" r=\"1\"/>"},
    {"printer-settings", "<path d=\"M6 9V3h12v6M6 15H3V9h18v6h-3M6 12h12\"/><circle cx=\"12\" cy=\"19.5\" r=\"1.5\"/>"
                         "<path d=\"M12 16.5v.5M12 22v.5M9 19.5h.5M14.5 19.5h.5\"/>"},
    {"redo", "<path d=\"M20 9H9a5 5 0 0 0 0 10h4M16 5l4 4-4 4\"/>"},
    {"redo-variant", "<path d=\"M15 5l5 5-5 5M20 10H10a6 6 0 0 0-6 6v3\"/>"},
    {"refresh", "<path d=\"M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5\"/>"},
    {"reload", "<path d=\"M4 12a8 8 0 0 1 14-5.3M20 4v5h-5M20 12a8 8 0 0 1-14 5.3M4 20v-5h5\"/>"},
    {"reply", "<path d=\"M10 5l-6 6 6 6M4 11h9a7 7 0 0 1 7 7v1\"/>"},
    {"skip-next-circle-outline", RING "<path d=\"M9.5 8l5 4-5 4zM15.5 8v8\"/>"},
    {"skip-previous-circle-outline", RING "<path d=\"M14.5 8l-5 4 5 4zM8.5 8v8\"/>"},
    {"sort-alphabetical-ascending", "<path d=\"M6 4v16M3 17l3 3 3-3M13 11l2.5-7 2.5 7M13.8 9h3.4M13 14h5l-5 6h5\"/>"},
    {"sort-alphabetical-variant", "<path d=\"M3 11l3-7 3 7M4 9h4M3 14h6l-6 6h6M16 4v16M13 17l3 3 3-3\"/>"},
    {"sort-descending", "<path d=\"M6 4v16M3 17l3 3 3-3M12 5h9M12 10h7M12 15h5M12 20h3\"/>"},
    {"sort-numeric-ascending", "<path d=\"M6 4v16M3 17l3 3 3-3M15 4h2v7M14.5 11h5\"/><circle cx=\"17\" cy=\"16\" r=\"2.5\"/>"
                               "<path d=\"M19.5 16v4h-3\"/>"},
    {"star", "<path d=\"" STAR_PATH "\"/>"},
    {"star-circle", "<circle cx=\"12\" cy=\"12\" r=\"10\"/>"
                    "<path d=\"M12 6.5l1.6 3.2 3.5.5-2.5 2.5.6 3.5-3.2-1.7-3.2 1.7.6-3.5-2.5-2.5 3.5-.5z\"/>"},
    {"table-large", "<rect x=\"3\" y=\"4\" width=\"18\" height=\"16\" rx=\"1\"/>"
                    "<path d=\"M3 9h18M3 14.5h18M9 4v16M15 4v16\"/>"},
    {"undo", "<path d=\"M4 9h11a5 5 0 0 1 0 10h-4M8 5L4 9l4 4\"/>"},
    {"undo-variant", "<path d=\"M9 5L4 10l5 5M4 10h10a6 6 0 0 1 6 6v3\"/>"},
    {"view-comfy", "<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\"/><path d=\"M3 12h18M9 5v14M15 5v14\"/>"},
    {"view-grid", "<rect x=\"3\" y=\"3\" width=\"7.5\" height=\"7.5\"/><rect x=\"13.5\" y=\"3\" width=\"7.5\" height=\"7.5\"/>"
                  "<rect x=\"3\" y=\"13.5\" width=\"7.5\" height=\"7.5\"/>"
                  "<rect x=\"13.5\" y=\"13.5\" width=\"7.5\" height=\"7.5\"/>"},
    {"web", RING "<path d=\"M3 12h18M12 3c2.5 2.5 3.5 5.5 3.5 9s-1 6.5-3.5 9M12 3c-2.5 2.5-3.5 5.5-3.5 9s1 6.5 3.5 9\"/>"},
    {"web-box", "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" rx=\"2\"/><circle cx=\"12\" cy=\"12\" r=\"6\"/>"
                "<path d=\"M6 12h12M12 6c1.5 1.5 2 3.5 2 6s-.5 4.5-2 6M12 6c-1.5 1.5-2 3.5-2 6s.5 4.5 2 6\"/>"},
    {"window-close", "<rect x=\"3\" y=\"4\" width=\"18\" height=\"16\" rx=\"1\"/>"
                     "<path d=\"M3 8h18M9.5 11.5l5 5M14.5 11.5l-5 5\"/>"},
    {"wrench", "<path d=\"M21 7a5 5 0 0 1-6.6 4.7L5.5 20.6a2 2 0 0 1-2.8-2.8l8.9-8.9A5 5 0 0 1 17 3l-3 3 1 3 3 1z\"/>"},
    {"network-outline", NETWORK},
    {"network-off-outline", NETWORK "<path d=\"M3 3l18 18\"/>"},
};

} // namespace

// May be called repeatedly and from several threads: the first call fills the registry, calls
// arriving meanwhile wait for it to finish, and later ones return at once.
void RegisterActionResourceIcons()
{
    static std::once_flag once;
    // The lambda captures nothing, because the table has static storage. If it throws, the flag
    // stays unset and the next call starts again from the first row.
    std::call_once(once, [] {
        // For "check", the name becomes a QString and the body, a tick through (4,12), (9,17) and
        // (20,6), is wrapped into a full document before both are handed over.
        for (const TIconArt& icon : Icons)
            RegisterSvgIcon(QString::fromLatin1(icon.Name), LineGlyphSvg(icon.Body));
    });
}
