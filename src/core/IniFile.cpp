/*
 * Reads, holds and writes an INI file whose sections and keys keep their order. load() reads the
 * bytes, and parse() turns them into a vector of sections, each holding a vector of entries.
 * Case-folded hash indexes map names to positions in those vectors. section() and Section::entry()
 * append a name when it is new and update its index, and removeSection() rebuilds the index
 * because erasing shifts positions. save() first lets copyAside() keep one copy of a damaged file,
 * then writes serialize()'s output through QSaveFile.
 */
#include "core/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace qm::core {

// Loads at once, so state() is meaningful straight after construction; the default constructor
// leaves the path empty and the state Missing.
IniFile::IniFile(const QString& path) : m_path(path) {
    load();
}

// Clears the sections first, so a file that is missing or unreadable leaves an empty model, and
// state() says why.
void IniFile::load() {
    clear();
    // Forgetting the old copy makes copyAside() look again at the file now on disk.
    m_backupPath.clear();
    QFile file(m_path);
    if (!file.exists()) {
        m_state = State::Missing;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_state = State::Unreadable;
        m_error = file.errorString();
        return;
    }
    parse(file.readAll());
}

// Clears on its own as well, because callers may use parse() without load().
void IniFile::parse(const QByteArray& raw) {
    clear();
    QByteArray data = raw;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // A file holding only whitespace, or only the byte order mark removed above, is Empty rather
    // than Ok.
    if (data.trimmed().isEmpty()) {
        m_state = State::Empty;
        return;
    }
    // A NUL byte already marks the data as binary, so the control count below is skipped.
    bool binary = data.contains('\0');
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    // Latin-1 maps every byte to one character, so this fallback always yields text.
    if (decoder.hasError()) {
        // Not UTF-8: older files may be Latin-1; still plain text unless control bytes abound.
        text = QString::fromLatin1(data);
    }
    if (!binary) {
        int controls = 0;
        for (QChar c : text)
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
                ++controls;
        // One stray control character, such as a form feed, is enough; parsing still goes on, so
        // whatever readable lines there are get kept.
        binary = controls > 0;
    }
    bool malformed = false;
    Section* current = nullptr;
    const QStringView all(text);
    // The <= also reads a last line that has no line break; a trailing break only adds one empty
    // pass, which is skipped.
    for (qsizetype start = 0; start <= all.size();) {
        // One line: up to CR LF, LF or CR.
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const QStringView line = all.mid(start, end - start).trimmed();
        // Steps over CR LF as one break: in "a\r\nb", end stops at 1 on the CR, the next character
        // is LF, so start becomes 3.
        start = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The last ']' closes the name, so "[a]b]" names section "a]b", and text after it is
            // ignored.
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0) {
                malformed = true;
                // Keys up to the next good header count as malformed instead of landing in the
                // previous section.
                current = nullptr;
                continue;
            }
            // A repeated header, in any letter case, returns the existing section, so its keys
            // merge into the first one.
            current = &section(line.mid(1, close - 1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq is -1 when there is no '=' and 0 when the key is empty; a key before any header is
        // malformed too.
        if (eq <= 0 || !current) {
            malformed = true;
            continue;
        }
        // Splits at the first '=', so "Key = a=b" gives key "Key" and value "a=b"; a repeated key
        // overwrites the earlier value.
        current->entry(line.left(eq).trimmed()).value = line.mid(eq + 1).trimmed().toString();
    }
    // Binary outranks Malformed when both apply.
    m_state = binary ? State::Binary : malformed ? State::Malformed : State::Ok;
}

// Comments and blank lines were dropped by parse(), so they are not written back; the output is
// always UTF-8, even when the file was read as Latin-1.
QByteArray IniFile::serialize() const {
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += e.key + u'=' + e.value + u'\n';
        // A section with no entries is still written as a bare header.
        out += u'\n';
    }
    return out.toUtf8();
}

// Returns true whenever no copy is needed (one was already made, the state is not damaged, or the
// file is gone), and false only when the copy fails.
bool IniFile::copyAside() {
    if (!m_backupPath.isEmpty())
        return true;
    if (m_state != State::Malformed && m_state != State::Binary && m_state != State::Unreadable)
        return true;
    if (!QFile::exists(m_path))
        return true;
    // The same damaged file seen again (a second start, a second reader) keeps its one copy.
    QFile current(m_path);
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = current.readAll();
        const QFileInfo info(m_path);
        const QStringList copies =
            info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name);
        for (const QString& name : copies) {
            QFile copy(info.dir().filePath(name));
            if (copy.size() == bytes.size() && copy.open(QIODevice::ReadOnly) && copy.readAll() == bytes) {
                m_backupPath = copy.fileName();
                return true;
            }
        }
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    // Copies made within the same second get "-1", "-2" and so on appended.
    for (int n = 1; QFile::exists(target); ++n)
        target = m_path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    if (!QFile::copy(m_path, target)) {
        m_error = QStringLiteral("Cannot copy %1 aside before writing it").arg(m_path);
        return false;
    }
    // The copy is restricted just as the file itself would be.
    if (m_private)
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_backupPath = target;
    return true;
}

bool IniFile::save() {
    // The damaged original must be copied before QSaveFile replaces it.
    if (!copyAside())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    if (m_private)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(serialize());
    // When commit() fails, the file at m_path is left as it was.
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    // Set again on the committed path once the write is done.
    if (m_private)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file now matches the model, so any damaged state is cleared.
    m_state = m_sections.empty() ? State::Empty : State::Ok;
    return true;
}

namespace {

// ASCII letters are folded by arithmetic; other UTF-16 units go through QChar::toCaseFolded one
// unit at a time.
char16_t folded(char16_t c) {
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(c));
}

// A section with more keys than this gets an index of them.
constexpr size_t IndexedKeys = 16;

} // namespace

// Hashes the folded units (xor, then multiply, for each unit), so "Main" and "MAIN" hash alike;
// this must fold the same way as FoldedEqual.
size_t IniFile::FoldedHash::operator()(QStringView name) const noexcept {
    size_t h = 1469598103934665603ull;
    for (QChar c : name)
        h = (h ^ folded(c.unicode())) * 1099511628211ull;
    return h;
}

// Units that are already identical skip folding.
bool IniFile::FoldedEqual::operator()(QStringView a, QStringView b) const noexcept {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && folded(a[i].unicode()) != folded(b[i].unicode()))
            return false;
    return true;
}

// A section of up to 16 keys has no index and is scanned in order.
const IniFile::Entry* IniFile::Section::find(QStringView key) const {
    if (keyIndex.empty()) {
        for (const Entry& e : entries)
            if (FoldedEqual()(e.key, key))
                return &e;
        return nullptr;
    }
    const auto it = keyIndex.find(key);
    // The index holds positions in entries, not pointers, so growth of the vector does not
    // invalidate it.
    return it == keyIndex.end() ? nullptr : &entries[it->second];
}

IniFile::Entry& IniFile::Section::entry(QStringView key) {
    if (const Entry* e = find(key))
        return const_cast<Entry&>(*e);
    entries.push_back({key.toString(), {}});
    // When the 17th key is added, the index is filled for positions 0 to 15 and then 16; each
    // later key is simply added to it.
    if (entries.size() > IndexedKeys) {
        if (keyIndex.empty())
            for (size_t i = 0; i + 1 < entries.size(); ++i)
                keyIndex.emplace(entries[i].key, i);
        keyIndex.emplace(entries.back().key, entries.size() - 1);
    }
    return entries.back();
}

IniFile::Section* IniFile::find(QStringView name) {
    const auto it = m_sectionIndex.find(name);
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

// Delegates to the non-const lookup, which only reads.
const IniFile::Section* IniFile::find(QStringView name) const {
    return const_cast<IniFile*>(this)->find(name);
}

IniFile::Section& IniFile::section(QStringView name) {
    if (Section* s = find(name))
        return *s;
    m_sections.push_back({name.toString(), {}, {}});
    // Stores a copy of the name with its position, so later lookups compare against that stored
    // text.
    m_sectionIndex.emplace(m_sections.back().name, m_sections.size() - 1);
    return m_sections.back();
}

// Rebuilt after erasing, because the sections that follow a removed one move down one position.
void IniFile::reindex() {
    m_sectionIndex.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.emplace(m_sections[i].name, i);
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

bool IniFile::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

// The fallback applies only when the section or key is absent; a key present with an empty value
// returns an empty string.
QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    if (const Section* s = find(section))
        if (const Entry* e = s->find(key))
            return e->value;
    return fallback;
}

std::vector<std::pair<QString, QString>> IniFile::entries(const QString& section) const {
    std::vector<std::pair<QString, QString>> list;
    if (const Section* s = find(section)) {
        list.reserve(s->entries.size());
        for (const Entry& e : s->entries)
            list.emplace_back(e.key, e.value);
    }
    return list;
}

// Text that is not a whole number, such as "12abc" or "", gives 0, just as a missing key does.
int IniFile::intValue(const QString& section, const QString& key) const {
    bool ok = false;
    const int n = value(section, key).toInt(&ok);
    return ok ? n : 0;
}

// Creates the section and the key when they are absent.
void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // Values are one line each: line breaks would split them into keys of their own.
    QString clean = value;
    // "a\nb" is stored as "a b".
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    this->section(section).entry(key).value = clean;
}

void IniFile::removeSection(const QString& section) {
    const qsizetype before = qsizetype(m_sections.size());
    // Every section matching in any letter case is removed; with merged headers there is normally
    // at most one.
    std::erase_if(m_sections,
                  [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    // The index is rebuilt only when something was removed.
    if (qsizetype(m_sections.size()) != before)
        reindex();
}

// Leaves the path, state, backup path and error untouched.
void IniFile::clear() {
    m_sections.clear();
    m_sectionIndex.clear();
}

} // namespace qm::core
