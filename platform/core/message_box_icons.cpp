// The pictures of the message box icons, 32 x 32 in the colours of a VGA
// screen, drawn for this platform in the manner of Windows 3.0's: a red
// stop sign with "STOP" in white, a yellow disc with a black "!", and
// white speech balloons holding a "?" and an "i".

#include "platform/message_box_geometry.h"

namespace platform {
namespace {

// A red octagon inside a black edge, a white ring and "STOP" in white.
const char* const kStopPicture[] = {
    "32 32 4 1",
    "  c None",
    ". c #000000",
    "w c #FFFFFF",
    "r c #FF0000",
    "                                ",
    "         ..............         ",
    "        .rrrrrrrrrrrrrr.        ",
    "       .rrrwwwwwwwwwwrrr.       ",
    "      .rrrwrrrrrrrrrrwrrr.      ",
    "     .rrrwrrrrrrrrrrrrwrrr.     ",
    "    .rrrwrrrrrrrrrrrrrrwrrr.    ",
    "   .rrrwrrrrrrrrrrrrrrrrwrrr.   ",
    "  .rrrwrrrrrrrrrrrrrrrrrrwrrr.  ",
    " .rrrwrrrrrrrrrrrrrrrrrrrrwrrr. ",
    " .rrwrrrrrrrrrrrrrrrrrrrrrrwrr. ",
    " .rwrrrrrrrrrrrrrrrrrrrrrrrrwr. ",
    " .rwrrrwwwrwwwwrrwwrrwwwrrrrwr. ",
    " .rwrrwrrrrrwwrrwrrwrwrrwrrrwr. ",
    " .rwrrwrrrrrwwrrwrrwrwrrwrrrwr. ",
    " .rwrrrwwrrrwwrrwrrwrwwwrrrrwr. ",
    " .rwrrrrrwrrwwrrwrrwrwrrrrrrwr. ",
    " .rwrrrrrwrrwwrrwrrwrwrrrrrrwr. ",
    " .rwrrwwwrrrwwrrrwwrrwrrrrrrwr. ",
    " .rwrrrrrrrrrrrrrrrrrrrrrrrrwr. ",
    " .rwrrrrrrrrrrrrrrrrrrrrrrrrwr. ",
    " .rrwrrrrrrrrrrrrrrrrrrrrrrwrr. ",
    " .rrrwrrrrrrrrrrrrrrrrrrrrwrrr. ",
    "  .rrrwrrrrrrrrrrrrrrrrrrwrrr.  ",
    "   .rrrwrrrrrrrrrrrrrrrrwrrr.   ",
    "    .rrrwrrrrrrrrrrrrrrwrrr.    ",
    "     .rrrwrrrrrrrrrrrrwrrr.     ",
    "      .rrrwrrrrrrrrrrwrrr.      ",
    "       .rrrwwwwwwwwwwrrr.       ",
    "        .rrrrrrrrrrrrrr.        ",
    "         ..............         ",
    "                                ",
};

// A yellow disc inside a black edge, a black exclamation mark.
const char* const kExclamationPicture[] = {
    "32 32 3 1",
    "  c None",
    ". c #000000",
    "y c #FFFF00",
    "                                ",
    "              ....              ",
    "          ....yyyy....          ",
    "        ..yyyyyyyyyyyy..        ",
    "       .yyyyyyyyyyyyyyyy.       ",
    "      .yyyyyyy....yyyyyyy.      ",
    "     .yyyyyyyy....yyyyyyyy.     ",
    "    .yyyyyyyyy....yyyyyyyyy.    ",
    "   .yyyyyyyyyy....yyyyyyyyyy.   ",
    "   .yyyyyyyyyy....yyyyyyyyyy.   ",
    "  .yyyyyyyyyyy....yyyyyyyyyyy.  ",
    "  .yyyyyyyyyyy....yyyyyyyyyyy.  ",
    "  .yyyyyyyyyyyy..yyyyyyyyyyyy.  ",
    "  .yyyyyyyyyyyy..yyyyyyyyyyyy.  ",
    " .yyyyyyyyyyyyy..yyyyyyyyyyyyy. ",
    " .yyyyyyyyyyyyy..yyyyyyyyyyyyy. ",
    " .yyyyyyyyyyyyy..yyyyyyyyyyyyy. ",
    " .yyyyyyyyyyyyyyyyyyyyyyyyyyyy. ",
    "  .yyyyyyyyyyyyyyyyyyyyyyyyyy.  ",
    "  .yyyyyyyyyyyyyyyyyyyyyyyyyy.  ",
    "  .yyyyyyyyyyyy..yyyyyyyyyyyy.  ",
    "  .yyyyyyyyyyy....yyyyyyyyyyy.  ",
    "   .yyyyyyyyyy....yyyyyyyyyy.   ",
    "   .yyyyyyyyyyy..yyyyyyyyyyy.   ",
    "    .yyyyyyyyyyyyyyyyyyyyyy.    ",
    "     .yyyyyyyyyyyyyyyyyyyy.     ",
    "      .yyyyyyyyyyyyyyyyyy.      ",
    "       .yyyyyyyyyyyyyyyy.       ",
    "        ..yyyyyyyyyyyy..        ",
    "          ....yyyy....          ",
    "              ....              ",
    "                                ",
};

// A white speech balloon inside a black edge, a dark blue question mark.
const char* const kQuestionPicture[] = {
    "32 32 4 1",
    "  c None",
    ". c #000000",
    "w c #FFFFFF",
    "n c #000080",
    "                                ",
    "                                ",
    "           ..........           ",
    "         ..wwwwwwwwww..         ",
    "       ..wwwwwwwwwwwwww..       ",
    "     ..wwwwwwwwwwwwwwwwww..     ",
    "    .wwwwwwwwwwwwwwwwwwwwww.    ",
    "    .wwwwwwwwwnnnnnwwwwwwww.    ",
    "   .wwwwwwwwwnnwwwnnwwwwwwww.   ",
    "  .wwwwwwwwwwnnwwwnnwwwwwwwww.  ",
    "  .wwwwwwwwwwwwwwwnnwwwwwwwww.  ",
    "  .wwwwwwwwwwwwwwnnwwwwwwwwww.  ",
    " .wwwwwwwwwwwwwwnnwwwwwwwwwwww. ",
    " .wwwwwwwwwwwwwnnwwwwwwwwwwwww. ",
    " .wwwwwwwwwwwwwnnwwwwwwwwwwwww. ",
    "  .wwwwwwwwwwwwwwwwwwwwwwwwww.  ",
    "  .wwwwwwwwwwwwnnwwwwwwwwwwww.  ",
    "  .wwwwwwwwwwwwnnwwwwwwwwwwww.  ",
    "   .wwwwwwwwwwwwwwwwwwwwwwww.   ",
    "    .wwwwwwwwwwwwwwwwwwwwww.    ",
    "    .wwwwwwwwwwwwwwwwwwwwww.    ",
    "     .wwwwwwwwwwwwwwwwwww..     ",
    "      .wwwwwwwwwwwwwwww..       ",
    "      .wwwwwwwwwwwwww..         ",
    "      .wwwww.........           ",
    "     .wwww..                    ",
    "     .www.                      ",
    "     .w..                       ",
    "     ..                         ",
    "    ..                          ",
    "                                ",
    "                                ",
};

// The same balloon, a blue "i".
const char* const kInformationPicture[] = {
    "32 32 4 1",
    "  c None",
    ". c #000000",
    "w c #FFFFFF",
    "b c #0000FF",
    "                                ",
    "                                ",
    "           ..........           ",
    "         ..wwwwwwwwww..         ",
    "       ..wwwwwwwwwwwwww..       ",
    "     ..wwwwwwwwwwwwwwwwww..     ",
    "    .wwwwwwwwwwbbwwwwwwwwww.    ",
    "    .wwwwwwwwwwbbwwwwwwwwww.    ",
    "   .wwwwwwwwwwwwwwwwwwwwwwww.   ",
    "  .wwwwwwwwwwwbbbwwwwwwwwwwww.  ",
    "  .wwwwwwwwwwwwbbwwwwwwwwwwww.  ",
    "  .wwwwwwwwwwwwbbwwwwwwwwwwww.  ",
    " .wwwwwwwwwwwwwbbwwwwwwwwwwwww. ",
    " .wwwwwwwwwwwwwbbwwwwwwwwwwwww. ",
    " .wwwwwwwwwwwwwbbwwwwwwwwwwwww. ",
    "  .wwwwwwwwwwwbbbbwwwwwwwwwww.  ",
    "  .wwwwwwwwwwwwwwwwwwwwwwwwww.  ",
    "  .wwwwwwwwwwwwwwwwwwwwwwwwww.  ",
    "   .wwwwwwwwwwwwwwwwwwwwwwww.   ",
    "    .wwwwwwwwwwwwwwwwwwwwww.    ",
    "    .wwwwwwwwwwwwwwwwwwwwww.    ",
    "     .wwwwwwwwwwwwwwwwwww..     ",
    "      .wwwwwwwwwwwwwwww..       ",
    "      .wwwwwwwwwwwwww..         ",
    "      .wwwww.........           ",
    "     .wwww..                    ",
    "     .www.                      ",
    "     .w..                       ",
    "     ..                         ",
    "    ..                          ",
    "                                ",
    "                                ",
};

}  // namespace

// Hands out a picture in XPM form, as an array of strings. The first string gives width, height,
// number of colours and characters per pixel; the colour lines follow, then the pixel rows from
// top to bottom. Neither a length nor a closing null comes with the pointer, so a reader has to
// work out the end from the first string: "32 32 4 1" means 1 + 4 + 32 = 37 strings. The arrays
// are constants with static storage, so the pointer stays good for the whole run, is the same on
// every call and must not be freed.
const char* const* message_box_icon_picture(MessageBoxIcon icon) {
    // There is no default label, so a compiler that checks switches over enums can point out an
    // icon added without a picture. Until it gets a case here, such an icon ends at the null
    // return below.
    switch (icon) {
        // Four colours, so the pixel rows begin at index 5. The space character stands for None,
        // which leaves the corners outside the octagon transparent, and whatever lies behind the
        // icon shows there.
        case MessageBoxIcon::Stop: return kStopPicture;
        // Shares its balloon shape with the information picture, but each array holds its own
        // copy, so a change to the outline has to be made in both. The marks differ in colour too:
        // #000080 here, #0000FF there.
        case MessageBoxIcon::Question: return kQuestionPicture;
        // The one picture with three colours: its rows begin at index 4 and it has 36 strings, so
        // code that reads these arrays can't assume a fixed offset. The edge and the exclamation
        // mark share the "." entry, and changing that colour changes both.
        case MessageBoxIcon::Exclamation: return kExclamationPicture;
        // The letter "b" names the blue here where the question picture uses "n", so pixel
        // characters have meaning only through the colour lines of their own array.
        case MessageBoxIcon::Information: return kInformationPicture;
        // None is an ordinary value, not an error: message_box_icon gives it for flags whose icon
        // bits match none of the four icons, and message_box_geometry then sets no icon_place.
        case MessageBoxIcon::None: break;
    }
    // Callers have to test for null before reading the first string. A value outside the
    // enumeration ends here as well.
    return nullptr;
}

}  // namespace platform
