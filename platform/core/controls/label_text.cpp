// A label's text as it shows: "&&" is "&", a lone "&" marks the mnemonic
// and does not show.  Statics and the screen reader's lines read it alike.

#include "platform/controls/static_text.h"

namespace platform {

std::string shown_static_text(std::string_view text, bool mnemonics) {
    if (!mnemonics) return std::string(text);
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') shown += '&', ++i;
            continue;
        }
        shown += text[i];
    }
    return shown;
}

}  // namespace platform
