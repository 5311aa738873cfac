/*
 * Unfolds the stored left half of a boss into its full shape, one row at a time.
 */
#include "levels/BossDef.h"

namespace lumo {

std::vector<std::string> BossDef::Rows() const {
    std::vector<std::string> rows;
    rows.reserve(half.size());
    for (const std::string& h : half) {
        std::string row;
        row.reserve(h.size() * 2);
        for (char ch : h) row.push_back(ch == 'L' ? 'l' : ch);
        for (auto it = h.rbegin(); it != h.rend(); ++it) {
            const char ch = *it;
            // Walking backwards gives the mirror image: "#Lg" becomes "#lghr#".
            row.push_back(ch == 'L' ? 'r' : (ch == 'g' ? 'h' : ch));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace lumo
