#pragma once

#include <Qsci/qscilexercustom.h>

#include <QSet>
#include <QStringList>

namespace qm::widgets {

// Highlighting for Firebird SQL: keywords of Firebird 3, comments, string literals, numbers, and the
// names of a given object list drawn as table names (bare words compared in upper case, double-quoted
// names exactly). A block comment or quoted text may run over lines: each line remembers the state it
// ends in.
class FirebirdSqlLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { Default = 0, Comment, String, Number, Keyword, TableName, QuotedIdentifier, Operator };

    explicit FirebirdSqlLexer(QObject* parent = nullptr);

    const char* language() const override { return "Firebird SQL"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool caseSensitive() const override { return false; }
    const char* wordCharacters() const override;
    void styleText(int start, int end) override;

    void setObjectNames(const QStringList& names);
    bool isObjectName(const QString& name, bool quoted) const;
    void setTableNamesUnderlined(bool underlined);
    bool tableNamesUnderlined() const { return m_underlined; }

    // The words drawn as keywords, upper case.
    static const QSet<QString>& keywords();
    // The font of every style: monospaced, 13 pixels high.
    static QFont editorFont();

private:
    QSet<QString> m_names;      // as written
    QSet<QString> m_upperNames; // upper case, for bare words
    bool m_underlined = true;
};

} // namespace qm::widgets
