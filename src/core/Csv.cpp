/*
 * A field holding none of comma, quote, CR or LF goes out unchanged; otherwise it is quoted, so 5"
 * pipe becomes "5"" pipe".
 */
#include "core/Csv.h"

namespace qm::core {

void appendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

} // namespace qm::core
