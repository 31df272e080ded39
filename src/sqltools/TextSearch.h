#pragma once

#include <QString>

#include <optional>

namespace qm::sqltools {

// A found occurrence: 0-based start in the whole text and its length.
struct TextMatch {
    int start = 0;
    int length = 0;
};

// The search state of the find and replace components, independent of any control: the search and
// replacement texts, the case rule and the 1-based position at which the next search starts.
class TextSearch {
public:
    void setSearchText(const QString& text) { m_searchText = text; }
    const QString& searchText() const { return m_searchText; }
    void setReplaceText(const QString& text) { m_replaceText = text; }
    const QString& replaceText() const { return m_replaceText; }
    void setCaseSensitive(bool on) { m_caseSensitive = on; }
    bool caseSensitive() const { return m_caseSensitive; }
    int position() const { return m_position; }

    // The first occurrence in the whole text; the next search starts right after it.
    std::optional<TextMatch> findFirst(const QString& text);
    // The next occurrence from the stored position; past the last one it starts again at the top.
    std::optional<TextMatch> findNext(const QString& text);
    // The text with the selection replaced by the replacement text; the inserted text becomes the
    // selection and the next search starts after it.
    QString replaceSelection(const QString& text, TextMatch& selection);
    // Replaces every occurrence in one pass from the top (text a replacement inserted is not searched
    // again, so a replacement holding the search text ends too). Returns the count.
    int replaceAll(QString& text);

private:
    std::optional<TextMatch> findFrom(const QString& text, int from);

    QString m_searchText;
    QString m_replaceText;
    bool m_caseSensitive = false;
    int m_position = 1;
};

} // namespace qm::sqltools
