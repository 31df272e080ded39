// Feeds arbitrary bytes to the script splitter, read both as Latin-1 (every byte a character, NUL and
// control characters included) and as UTF-8, and checks that its lists agree. Once, before fuzzing, a
// 10 MB statement goes through it too.
#include "ddl/TSQLParser.h"

#include <cstdint>
#include <cstdlib>

namespace {

void split(const QString& script) {
    qm::ddl::TSQLParser parser;
    parser.setScript(script);
    parser.Parse();
    if (parser.Count() != parser.Statements().size() || parser.endline().isEmpty())
        std::abort();
    for (const auto& item : parser.Items()) {
        if (item.Text.isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QString big = QStringLiteral("SET TERM !! ;\nINSERT INTO T VALUES (");
    while (big.size() < 10 * 1024 * 1024)
        big += QStringLiteral("'a;b''c', \"x\" /* ; */ 1, -- z\n");
    big += QStringLiteral("0)!!\nSET TERM ; !!");
    split(big);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* chars = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    split(QString::fromLatin1(chars, length));
    split(QString::fromUtf8(chars, length));
    return 0;
}
