// Feeds arbitrary text to the script loader and renders what it found: no crash, leak or hang, and every
// statement and error must point inside the script.
#include "comparer/TCustomSQLExec.h"
#include "comparer/TFBScriptParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Invalid UTF-8 in the input becomes replacement characters, so every byte string still gives text
// to parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::comparer;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TFBScriptParser parser(QStringLiteral("fuzz.sql"));
    parser.parse(text);
    // Both "\n" and "\r" count as breaks, so a "\r\n" pair counts twice and the bound is never too
    // small: "a\r\nb" gives 3.
    const int lines = int(text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'))) + 1;
    for (const auto& error : parser.errors())
        if (error.line < 1 || error.line > lines || error.pos < 1)
            std::abort();
    (void)parser.errorTexts();

    // A local subclass whose take copies each parsed statement into a new object handed to Add.
    struct Engine : TCustomSQLExec {
        void take(const TStatement& st) { Add(std::make_unique<TStatement>(st)); }
    } engine;
    // Odd and even input lengths render the same kind of script with and without COMMIT
    // generation.
    engine.IBServerOptions.CompareOptions.GenerateCOMMIT = size % 2 == 1;
    for (const TStatement& st : parser.statements()) {
        // Statement lines are checked as 0-based (0 to lines-1), while error lines above are
        // 1-based.
        if (st.firstLine < 0 || st.firstLine >= lines || st.lines.isEmpty() || st.lines.first().isEmpty())
            std::abort();
        if (st.type == StmtType::Connect || st.type == StmtType::CreateDatabase)
            (void)DatabaseClause::parse(st.text());
        (void)commentOnSql(st);
        (void)st.shortDescription();
        engine.take(st);
    }
    QStringList rendered;
    engine.Render(rendered, true);
    return 0;
}
