/*
 * Finds and replaces text in a plain string. Each call leaves a 1-based position just after the
 * last match or the inserted text, so successive calls walk forward through the text.
 */
#include "sqltools/TextSearch.h"

namespace qm::sqltools {

std::optional<TextMatch> TextSearch::findFrom(const QString& text, int from) {
    if (m_searchText.isEmpty())
        return std::nullopt;
    if (!m_caseSensitive)
        m_searchText = m_searchText.toUpper();
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The stored position is 1-based and indexOf is 0-based. For "abcabc" and "bc", the first
    // search finds index 1 and stores 4, so the next search starts at index 3 and finds index 4.
    const qsizetype at = text.indexOf(m_searchText, from - 1, cs);
    if (at < 0)
        return std::nullopt;
    m_position = int(at + m_searchText.size()) + 1;
    return TextMatch{int(at), int(m_searchText.size())};
}

std::optional<TextMatch> TextSearch::findFirst(const QString& text) {
    m_position = 1;
    return findFrom(text, 1);
}

std::optional<TextMatch> TextSearch::findNext(const QString& text) {
    if (auto m = findFrom(text, m_position))
        return m;
    // Nothing was found after the position, so the search starts again once from the top.
    m_position = 1;
    return findFrom(text, 1);
}

QString TextSearch::replaceSelection(const QString& text, TextMatch& selection) {
    QString result = text;
    result.replace(selection.start, selection.length, m_replaceText);
    selection.length = int(m_replaceText.size());
    m_position = selection.start + selection.length + 1;
    return result;
}

int TextSearch::replaceAll(QString& text) {
    int count = 0;
    m_position = 1;
    // An empty search text finds nothing, so the loop ends with a count of 0.
    while (auto m = findFrom(text, m_position)) {
        text = replaceSelection(text, *m);
        ++count;
    }
    return count;
}

} // namespace qm::sqltools
